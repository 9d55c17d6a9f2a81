// tur asm: a text source into a program file.
#include <memory>
#include <ostream>

#include "files/store/program_file.h"
#include "tools/tur/command.h"
#include "tools/tur/exit_status.h"
#include "tools/tur/input.h"
#include "tools/tur/load_program.h"

namespace orv::tur {
namespace {

// The output file beside the source: FILE.txt becomes FILE.tur, any other name gains ".tur";
// standard input goes to standard output.
std::string DefaultOutput(std::string_view source) {
  if (source == kStandardStream) return std::string(source);
  std::string name(source);
  // "notes.txt" is cut to "notes" and becomes "notes.tur"; the match is case-sensitive, so
  // "notes.TXT" becomes "notes.TXT.tur".
  if (name.ends_with(".txt")) name.resize(name.size() - 4);
  return name + ".tur";
}

// Returns the exit status of the command. Standard output gets the encoded records as bytes, while
// a named file is written from a program table.
int WriteRecords(const std::string& output, const std::vector<Instruction>& program,
                 Context& context, Reporter& report) {
  if (output == kStandardStream) {
    // Records are control codes: on a terminal they would only garble it.
    if (context.outIsTerminal) {
      return report.Fail(
          "standard output is a terminal: give -o FILE, or send the records to a file or a pipe",
          kExitUsage);
    }
    // All records are gathered first and handed over in a single write.
    std::string bytes;
    for (const Instruction& ins : program) {
      const Record r = EncodeRecord(ins);
      bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
    }
    if (auto failed = WriteOutput(output, bytes, context)) return report.Fail(*failed, kExitUsage);
    return kExitOk;
  }
  auto table = std::make_unique<ProgramTable>();
  int16_t count = 0;
  // The count is raised before it is used as an index, so instruction 1 lands in slot 1 and slot 0
  // is not filled. Three instructions fill slots 1 to 3 and leave `count` at 3, the last slot
  // used. The program must fit the table.
  for (const Instruction& ins : program) (*table)[++count] = ins;
  // The save runs through this recorder, and SaveFailure must be given the same one together with
  // the outcome.
  ErrorRecorder recorder(context.fs);
  const SaveOutcome saved = WriteProgramFile(recorder, output, *table, count);
  if (auto failed = SaveFailure(output, saved, recorder)) return report.Fail(*failed, kExitUsage);
  return kExitOk;
}

// Each check returns at once, and WriteRecords comes last, so a refusal at an earlier step leaves
// the output untouched.
int Asm(const Arguments& args, Context& context) {
  Reporter report(context.err);
  if (args.operands.empty()) return report.Usage("asm", "asm needs a source file");
  if (args.operands.size() > 1) return report.Usage("asm", "asm takes one source file");
  const std::string& source = args.operands[0];
  if (args.wrongValue) return report.Usage("asm", *args.wrongValue);
  // Must follow the `wrongValue` check, which is what rules out an empty name after -o. With "-o
  // -" a source file also goes to standard output.
  const std::string output = args.Value("-o").value_or(DefaultOutput(source));
  if (auto refused = WouldOverwrite(output, "the output", "the source", args.operands)) {
    return report.Fail(*refused, kExitUsage);
  }

  Input input;
  if (auto failed = ReadInput(source, context, input)) return report.Fail(*failed, kExitUsage);
  // ReadInput can succeed and still have cut the input short; going on would assemble only part of
  // the source.
  if (input.truncated) return report.Fail(TooLarge(source), kExitUsage);
  // Both content checks come before Assemble, so that a file of the wrong kind gets one message
  // about what it is. Records are tested first because they have a hint of their own.
  if (LooksLikeRecords(input.bytes)) {
    return report.Fail(DisplayName(source) +
                           ": holds program records, not a text source; nothing to assemble "
                           "(tur list shows it as text)",
                       kExitUsage);
  }
  if (const std::string_view content = KnownContent(input.bytes); !content.empty()) {
    return report.Fail(DisplayName(source) + ": holds " + std::string(content) +
                           ", not a text source; nothing to assemble",
                       kExitUsage);
  }

  const AsmResult r = Assemble(input.bytes);
  if (!r.ok()) {
    // Source errors are put in the form of a load problem, so that ReportProblem words them and
    // picks the exit status. The warnings are not passed along.
    LoadProblem problem;
    problem.failure = LoadFailure::kSourceErrors;
    problem.errors = r.errors;
    problem.stoppedAtLine = r.stoppedAtLine;
    return ReportProblem(source, problem, report, "nothing written");
  }
  // Warnings do not change the exit status, and they are printed before the write, so they appear
  // even if it then fails.
  for (const SourceNote& w : r.warnings) report.stream() << NoteLine(source, w, "warning") << '\n';
  return WriteRecords(output, r.program, context, report);
}

constexpr OptionSpec kOptions[] = {{"-o", ValueKind::kFileName}};

}  // namespace

// The help text describes the naming done by DefaultOutput and the entries of `kOptions` by hand,
// so a change to either needs a change here.
const Command kAsmCommand{
    "asm",
    "SOURCE [-o FILE]",
    "  Reads a program written as text and writes it as a program file: FILE.txt\n"
    "  becomes FILE.tur beside it, and a source from standard input goes to standard\n"
    "  output. Errors are reported as FILE:LINE:COLUMN; with any error nothing is\n"
    "  written.\n"
    "    -o FILE             write the program file there (\"-o -\": standard output)\n",
    kOptions,
    Asm,
};

}  // namespace orv::tur
