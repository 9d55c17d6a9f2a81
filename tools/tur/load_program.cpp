#include "tools/tur/load_program.h"

#include "tools/tur/exit_status.h"

namespace orv::tur {
namespace {

LoadProblem Unreadable(std::string message) {
  LoadProblem problem;
  problem.failure = LoadFailure::kUnreadable;
  problem.message = std::move(message);
  return problem;
}

}  // namespace

LoadProblem LoadProgram(const std::string& name, Context& context, LoadedProgram& loaded,
                        InputRule rule) {
  Input input;
  if (auto failed = ReadInput(name, context, input, rule)) {
    return Unreadable(*failed);
  }
  // A picture or an archive named by mistake would load as records of unknown kinds and run.
  if (const std::string_view content = KnownContent(input.bytes); !content.empty()) {
    return Unreadable(DisplayName(name) + ": holds " + std::string(content) + ", not a program");
  }
  // More than a program file can hold is the loader's to refuse; a source that large is not
  // assembled at all.
  if (input.truncated && GuessForm(name, input.bytes).form == ProgramForm::kTextSource) {
    return Unreadable(TooLarge(name));
  }
  return LoadProgramBytes(name, input.bytes, loaded);
}

void ReportLoaded(const std::string& name, const LoadedProgram& loaded, Reporter& report) {
  if (!loaded.note.empty()) report.Note(loaded.note);
  for (const SourceNote& w : loaded.warnings)
    report.stream() << NoteLine(name, w, "warning") << '\n';
}

int ReportProblem(const std::string& name, const LoadProblem& problem, Reporter& report,
                  std::string_view consequence) {
  if (!problem.note.empty()) report.Note(problem.note);
  if (problem.failure != LoadFailure::kSourceErrors)
    return report.Fail(problem.message, kExitUsage);
  for (const SourceNote& e : problem.errors) report.stream() << NoteLine(name, e, "error") << '\n';
  std::string last = DisplayName(name) + ": " + Plural(problem.errors.size(), "error") + ", ";
  last += consequence;
  if (problem.stoppedAtLine != 0) {
    last += " (stopped reading at line " + std::to_string(problem.stoppedAtLine) + ")";
  }
  return report.Fail(last, kExitNotHalted);
}

}  // namespace orv::tur
