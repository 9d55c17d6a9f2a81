// tur list: a program as text.
#include <memory>
#include <ostream>

#include "tools/tur/command.h"
#include "tools/tur/exit_status.h"
#include "tools/tur/input.h"
#include "tools/tur/lister.h"
#include "tools/tur/load_program.h"

namespace orv::tur {
namespace {

int List(const Arguments& args, Context& context) {
  Reporter report(context.err);
  if (args.operands.size() != 1) return report.Usage("list", "list takes one program");
  const std::string& name = args.operands[0];
  auto loaded = std::make_unique<LoadedProgram>();
  const LoadProblem problem = LoadProgram(name, context, *loaded);
  if (problem.failure != LoadFailure::kNone) {
    // The status comes from the kind of failure: 1 for a source with errors, 2 for an input that
    // could not be read.
    return ReportProblem(name, problem, report, "nothing listed");
  }
  // Notes go to the error stream, which keeps standard output to the listing alone, so that it can
  // be piped back into tur asm.
  ReportLoaded(name, *loaded, report);
  context.out << ListProgram(loaded->program, loaded->count);
  // The listing may still sit in the buffer; without this flush and check a full disk would end in
  // kExitOk.
  if (auto failed = OutputFailure(context)) return report.Fail(*failed, kExitUsage);
  return kExitOk;
}

}  // namespace

const Command kListCommand{
    "list",
    "PROGRAM",
    "  Prints the program as text, one instruction per line in the words of the\n"
    "  simulator's listing (\"   3 write 1\"), which tur asm reads back. A source is\n"
    "  assembled first, so this also shows a source in the listing's words.\n",
    {},
    List,
};

}  // namespace orv::tur
