// tur test: test cases run on programs, for a teacher grading a class or a student checking a
// program before handing it in.
#include <algorithm>
#include <ostream>

#include "tools/tur/command.h"
#include "tools/tur/exit_status.h"
#include "tools/tur/grader.h"
#include "tools/tur/input.h"
#include "tools/tur/progress.h"
#include "tools/tur/source.h"
#include "tools/tur/test_report.h"

namespace orv::tur {
namespace {

// The command line once read: ReadTestArgs fills it and Test only reads it afterwards. Its
// `report.grade` serves twice, for the grading itself and for the command lines the reports print,
// so both use the same step limit and loop setting.
struct TestArgs {
  std::string cases;
  std::vector<std::string> programs;
  unsigned jobs = 1;
  ReportOptions report;
  bool tap = false;
  std::optional<std::string> junit;
};

// Returns the status to end with when the arguments are refused, or nothing once `ta` can be used.
// The checks need only the arguments, so a refusal comes before the cases are read.
std::optional<int> ReadTestArgs(const Arguments& args, const Context& context, TestArgs& ta,
                                Reporter& report) {
  if (args.operands.size() < 2) {
    return report.Usage("test", "test needs a cases file and at least one program");
  }
  ta.cases = args.operands[0];
  ta.programs.assign(args.operands.begin() + 1, args.operands.end());
  // A core count of 0 still gives one job. This default comes before -j is looked up, so that an
  // explicit number replaces it.
  ta.jobs = std::max(context.cores, 1u);
  if (args.wrongValue) return report.Usage("test", *args.wrongValue);
  if (auto jobs = args.Number("-j")) ta.jobs = static_cast<unsigned>(*jobs);
  if (auto limit = args.Number("--max-steps")) ta.report.grade.defaultLimit = *limit;
  ta.report.brief = args.Has("--brief");
  if (args.Has("--no-detect-loops")) ta.report.grade.detectLoops = false;
  ta.tap = args.Has("--tap");
  ta.junit = args.Value("--junit");
  // The count covers the cases file and the programs together: "tur test - a -" is refused, since
  // the first reader would leave nothing for the second.
  if (std::count(args.operands.begin(), args.operands.end(), std::string(kStandardStream)) > 1) {
    return report.Usage("test", "standard input (\"-\") can be read only once");
  }
  // Without --junit the optional is empty and compares unequal to the stream name, so --tap alone
  // passes.
  if (ta.junit == kStandardStream && ta.tap) {
    return report.Usage("test", "--tap and --junit - both want standard output");
  }
  // Checked before the run, so that a report name that clashes with an operand costs no grading
  // time.
  if (ta.junit) {
    if (auto refused = WouldOverwrite(*ta.junit, "the JUnit report", "it", args.operands)) {
      return report.Fail(*refused, kExitUsage);
    }
  }
  return std::nullopt;
}

// The cases, or the status to end with: a cases file with mistakes runs nothing at all.
std::optional<int> ReadCasesFile(const std::string& name, Context& context, CasesFile& cases,
                                 Reporter& report) {
  Input input;
  if (auto failed = ReadInput(name, context, input)) return report.Fail(*failed, kExitUsage);
  // A cut-off input is refused whole, since grading with only its first cases would give
  // misleading totals.
  if (input.truncated) return report.Fail(TooLarge(name), kExitUsage);
  // Tested before parsing, so that content recognised as something else gets one message instead
  // of a list of syntax errors.
  if (const std::string_view content = KnownContent(input.bytes); !content.empty()) {
    return report.Fail(
        DisplayName(name) + ": holds " + std::string(content) + ", not test cases; nothing run",
        kExitUsage);
  }
  cases = ReadCases(input.bytes);
  if (!cases.errors.empty()) {
    for (const SourceNote& e : cases.errors) {
      report.stream() << NoteLine(name, e, "error") << '\n';
    }
    std::string last =
        DisplayName(name) + ": " + Plural(cases.errors.size(), "error") + ", nothing run";
    if (cases.stoppedAtLine != 0) {
      last += " (stopped reading at line " + std::to_string(cases.stoppedAtLine) + ")";
    }
    return report.Fail(last, kExitUsage);
  }
  // With no cases there would be no failures either, and the run could end as a success without
  // having tested anything.
  if (cases.cases.empty()) {
    return report.Fail(DisplayName(name) + ": holds no cases; nothing run", kExitUsage);
  }
  return std::nullopt;
}

int Test(const Arguments& args, Context& context) {
  Reporter report(context.err);
  TestArgs ta;
  if (auto status = ReadTestArgs(args, context, ta, report)) return *status;
  CasesFile cases;
  if (auto status = ReadCasesFile(ta.cases, context, cases, report)) return *status;

  // Declared outside the block so that the results outlive the progress line and the interrupt
  // handling, both of which are destroyed before anything is reported.
  Grading g;
  {
    // On a terminal, Ctrl-C stops the grading once the cases under way are done.
    ArmedInterrupt interrupt(context.Attended() ? context.interrupt : nullptr);
    ProgressLine progress(context);
    g = Grade(
        ta.programs, cases.cases, ta.report.grade, ta.jobs, context,
        [&](std::size_t done, std::size_t total) {
          // Asked on each call, ahead of the drawing test, so that a Ctrl-C is noticed even when
          // no redraw is due. Returning false is what asks Grade to stop.
          if (interrupt.Requested()) return false;
          if (progress.Due()) {
            progress.Draw(Grouped(done) + " of " + Grouped(total) + " cases run (Ctrl-C stops)");
          }
          return true;
        });
  }
  // Results of a stopped grading are dropped whole, because totals over part of the cases would
  // look like real marks.
  if (!g.complete) return report.Fail("interrupted; nothing reported", kExitInterrupted);
  for (const ProgramUnderTest& p : g.programs) {
    if (p.loaded) ReportLoaded(p.name, *p.loaded, report);
  }

  const Totals totals = Count(g);
  // An unreadable program outranks failed cases: one such program beside another with three
  // failures gives kExitUsage, not kExitNotHalted.
  const int status = totals.unreadable ? kExitUsage : totals.failed != 0 ? kExitNotHalted : kExitOk;
  if (ta.junit) {
    // Written ahead of the table or TAP output, so a report that cannot be written ends the
    // command before either is printed.
    if (auto failed =
            WriteOutput(*ta.junit, JunitReport(ta.cases, cases.cases, g, ta.report), context)) {
      report.Fail(*failed, kExitUsage);
      return kExitUsage;
    }
    if (*ta.junit == kStandardStream) return status;
  }
  context.out << (ta.tap ? TapReport(ta.cases, cases.cases, g)
                         : TableReport(ta.cases, cases.cases, g, ta.report));
  // Asked after the last write, so that lost output is not hidden behind the status of the
  // grading.
  if (auto failed = OutputFailure(context)) return report.Fail(*failed, kExitUsage);
  return status;
}

// ReadTestArgs looks these names up by the same spelling, so a renamed option must change in both
// places. Entries without a value kind are the switches it reads with Has.
constexpr OptionSpec kOptions[] = {
    {"-j", ValueKind::kNumber, {"a number of jobs", 1, 1024}},
    {"--max-steps", ValueKind::kNumber, UpToLimit("a whole number", 1, kMostSteps)},
    {"--brief"},
    {"--tap"},
    {"--no-detect-loops"},
    {"--junit", ValueKind::kFileName},
};

}  // namespace

// The help text repeats defaults set elsewhere, such as the step limit and the number of jobs, so
// a change to one of them must be made here by hand too.
const Command kTestCommand{
    "test",
    "CASES PROGRAM... [-j N] [--max-steps N] [--brief]\n"
    "[--no-detect-loops] [--tap] [--junit FILE]",
    "  Runs every case of the cases file on every program and prints each case that\n"
    "  failed (what was expected, what happened: the tapes one above the other with\n"
    "  the first cell that differs marked, the head and the pc, and the tur run\n"
    "  command that shows it), a line for each program and, last, \"N passed, N\n"
    "  failed\". A case is a line such as\n"
    "      \"111+11\" -> halt, tape \"11111\", head 504\n"
    "  (see tur(1) for the whole format).\n"
    "    -j N                run N cases at a time (default: one per core)\n"
    "    --max-steps N       the step limit of a case that sets none (default\n"
    "                        100000000); a case that reaches it fails, unless it\n"
    "                        expects never halts\n"
    "    --brief             a failed case on one line: expected and got\n"
    "    --no-detect-loops   watch for a loop only in the cases that expect never\n"
    "                        halts\n"
    "    --tap               print TAP instead of the table\n"
    "    --junit FILE        also write the results as JUnit XML (\"-\": instead of the\n"
    "                        table)\n",
    kOptions,
    Test,
};

}  // namespace orv::tur
