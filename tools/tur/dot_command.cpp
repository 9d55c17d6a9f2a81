// tur dot: a program as a Graphviz graph.
#include <filesystem>
#include <memory>
#include <ostream>

#include "tools/tur/command.h"
#include "tools/tur/dot.h"
#include "tools/tur/exit_status.h"
#include "tools/tur/input.h"
#include "tools/tur/load_program.h"

namespace orv::tur {
namespace {

// Messages go through `report`, built on context.err, so they stay out of the DOT text that a pipe
// reads from context.out.
int Dot(const Arguments& args, Context& context) {
  Reporter report(context.err);
  if (args.operands.empty()) return report.Usage("dot", "dot needs a program");
  if (args.operands.size() > 1) return report.Usage("dot", "dot takes one program");
  const std::string& name = args.operands[0];
  auto loaded = std::make_unique<LoadedProgram>();
  const LoadProblem problem = LoadProgram(name, context, *loaded);
  // A program that did not load ends the command here, before any of the graph is written.
  if (problem.failure != LoadFailure::kNone) {
    return ReportProblem(name, problem, report, "no graph");
  }
  ReportLoaded(name, *loaded, report);

  GraphOptions options;
  options.blocks = args.Has("--blocks");
  // Labels do not split blocks: with --blocks, one on the third of five moves shows as a line
  // inside that node.
  options.labels = loaded->labels;
  // The file's own name, with nothing in it that a viewer would take for anything but text.
  if (name != kStandardStream) {
    // Only the last path component is kept, so "work/prog.tur" gives "prog.tur"; for standard
    // input the title stays empty and ProgramGraph leaves out the graph's label.
    options.title = Shown(std::filesystem::path(name).filename().string());
  }
  context.out << ProgramGraph(loaded->program, loaded->count, options);
  // Asked after the write, so that a graph cut short does not end with kExitOk.
  if (auto failed = OutputFailure(context)) return report.Fail(*failed, kExitUsage);
  return kExitOk;
}

// Dot looks the option up by this same spelling, so change both together.
constexpr OptionSpec kOptions[] = {{"--blocks"}};

}  // namespace

const Command kDotCommand{
    "dot",
    "PROGRAM [--blocks]",
    "  Prints the program as a directed graph in Graphviz's DOT language, one node\n"
    "  for each instruction, labelled as tur list shows it; draw it with dot(1):\n"
    "      tur dot prog.tur | dot -Tsvg > prog.svg\n"
    "  An if has an edge labelled with its symbol; a halt has a double border; jumps\n"
    "  outside the program lead to a \"bad jump\" node, and going on past the last\n"
    "  instruction to a \"past the end\" node. A text source's labels (carry:) stand\n"
    "  above the instructions they name.\n"
    "    --blocks            one node for each straight run of moves and writes\n",
    kOptions,
    Dot,
};

}  // namespace orv::tur
