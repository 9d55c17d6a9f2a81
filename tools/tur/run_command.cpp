// tur run: a program run on a tape, how the run ended, and the run's picture if wanted.
#include <memory>
#include <ostream>

#include "text/cp437.h"
#include "tools/tur/attended_run.h"
#include "tools/tur/command.h"
#include "tools/tur/exit_status.h"
#include "tools/tur/grading.h"
#include "tools/tur/input.h"
#include "tools/tur/lister.h"
#include "tools/tur/load_program.h"
#include "tools/tur/picture_file.h"
#include "tools/tur/source.h"

namespace orv::tur {
namespace {

struct RunArgs {
  std::string file;
  std::string tape;  // CP437
  int at = kStartHead;
  std::optional<uint64_t> maxSteps;
  std::optional<BreakPoint> breakAt;
  bool trace = false;
  bool detectLoops = false;
  std::optional<std::string> picture;  // "-": standard output
  std::optional<int> rows;
};

std::optional<int> ReadRunArgs(const Arguments& args, RunArgs& ra, Reporter& report) {
  if (args.operands.empty()) return report.Usage("run", "run needs a program file");
  if (args.operands.size() > 1) return report.Usage("run", "run takes one program file");
  ra.file = args.operands[0];
  if (args.wrongValue) return report.Usage("run", *args.wrongValue);
  ra.trace = args.Has("--trace");
  ra.detectLoops = args.Has("--detect-loops");
  ra.tape = args.Value("--tape").value_or("");
  if (auto at = args.Number("--at")) ra.at = static_cast<int>(*at);
  ra.maxSteps = args.Number("--max-steps");
  if (const GivenOption* stop = args.Last("--break")) {
    ra.breakAt = BreakPoint{static_cast<int16_t>(stop->number), stop->times};
  }
  ra.picture = args.Value("--picture");
  if (auto rows = args.Number("--rows")) ra.rows = static_cast<int>(*rows);
  if (ra.rows && !ra.picture) return report.Usage("run", "--rows goes with --picture");
  if (ra.picture == kStandardStream && ra.trace) {
    return report.Usage("run", "--trace and --picture - both want standard output");
  }
  if (ra.at + static_cast<int>(ra.tape.size()) - 1 > TapeCapacity) {
    return report.Usage("run", "--tape: the text runs past cell " + std::to_string(TapeCapacity));
  }
  return std::nullopt;
}

// "break at N," or "break at N:K,", as the option was given.
std::string BreakWords(const BreakPoint& at) {
  std::string words = "break at " + std::to_string(at.pc);
  if (at.times > 1) words += ":" + std::to_string(at.times);
  return words + ",";
}

std::string StateLine(const MachineRun& s) {
  return "head " + std::to_string(s.head) + ", pc " + std::to_string(s.pc);
}

// The simulator's message for each way a run ends, as the screen shows it. Its texts end in a comma
// or in a comma and a space, and the rest of the line follows them.
std::string EndWords(RunEnd end) {
  if (end == RunEnd::kStepLimit) return "step limit,";
  return Cp437ToUtf8(EndingWords(end));
}

std::string WithRest(std::string_view words, std::string_view rest) {
  std::string line(words);
  if (!line.ends_with(' ')) line += ' ';
  return line + std::string(rest);
}

// The cells on either side of the head, and a mark under the head's cell.
std::string NearHead(const MachineRun& s) {
  constexpr int kSide = 20;
  const int first = std::max(1, s.head - kSide);
  const int last = std::min(TapeCapacity, s.head + kSide);
  const std::string label = "tape " + std::to_string(first) + ".." + std::to_string(last) + ": ";
  const std::string_view cells(reinterpret_cast<const char*>(&s.tape[first]),
                               static_cast<std::size_t>(last - first + 1));
  if (cells.find_first_not_of(' ') == std::string_view::npos) return label + "blank\n";
  return label + Cp437ToUtf8(cells) + "\n" +
         std::string(label.size() + static_cast<std::size_t>(s.head - first), ' ') + "^ head\n";
}

// How the run ended, for the picture's text: the words the run's result begins with, without the
// comma that leads on to the rest of the line.
std::string PictureEnding(const AttendedRun& run, const RunArgs& ra) {
  if (run.interrupted) return "interrupted";
  if (run.result.end == RunEnd::kEmpty) return "the program is empty";
  if (run.result.end == RunEnd::kLoop) return "never halts";
  std::string words =
      run.result.end == RunEnd::kBreak ? BreakWords(*ra.breakAt) : EndWords(run.result.end);
  while (words.ends_with(' ') || words.ends_with(',')) words.pop_back();
  return words;
}

// What keeps the picture from being written where it is asked for, learnt before the run, which
// may be long, rather than after it.
std::optional<int> CheckPicture(const RunArgs& ra, const Context& context, Reporter& report) {
  if (!ra.picture) return std::nullopt;
  const std::string& picture = *ra.picture;
  if (picture == kStandardStream) {
    // A PNG's bytes would only garble a terminal.
    if (!context.outIsTerminal) return std::nullopt;
    return report.Fail(
        "standard output is a terminal: give --picture FILE.png, or send the picture to a file "
        "or a pipe",
        kExitUsage);
  }
  if (auto refused =
          WouldOverwrite(picture, "the picture", "the program", std::span(&ra.file, 1))) {
    return report.Fail(*refused, kExitUsage);
  }
  if (auto refused = CheckOutput(picture, context)) return report.Fail(*refused, kExitUsage);
  return std::nullopt;
}

void PrintEnd(const RunResult& r, const RunArgs& ra, const MachineRun& state,
              const ProgramTable& program, int16_t count, std::ostream& out) {
  switch (r.end) {
    case RunEnd::kEmpty: out << "the program is empty: nothing to run\n"; break;
    case RunEnd::kJumpError: {
      const Instruction& bad = program[r.faulty];
      out << WithRest(EndWords(r.end), "instruction " + std::to_string(r.faulty) + " jumps to " +
                                           std::to_string(bad.target) + ", outside 1.." +
                                           std::to_string(count))
          << '\n';
      break;
    }
    case RunEnd::kLoop:
      out << "never halts: the state at step " << r.loopStart << " repeats every "
          << Plural(r.loopPeriod, "step") << '\n'
          << StateLine(state) << '\n'
          << WrittenPartLine(state.tape) << '\n';
      break;
    default: {
      const std::string words = r.end == RunEnd::kBreak ? BreakWords(*ra.breakAt) : EndWords(r.end);
      out << WithRest(words, Plural(r.steps, "step") + ", " + StateLine(state)) << '\n'
          << WrittenPartLine(state.tape) << '\n';
      break;
    }
  }
}

int Run(const Arguments& args, Context& context) {
  Reporter report(context.err);
  RunArgs ra;
  if (auto status = ReadRunArgs(args, ra, report)) return *status;
  auto loaded = std::make_unique<LoadedProgram>();
  const LoadProblem problem = LoadProgram(ra.file, context, *loaded);
  if (problem.failure != LoadFailure::kNone) {
    return ReportProblem(ra.file, problem, report, "nothing run");
  }
  ReportLoaded(ra.file, *loaded, report);
  if (auto status = CheckPicture(ra, context, report)) return *status;
  const ProgramTable& program = loaded->program;
  const int16_t count = loaded->count;
  if (ra.breakAt && ra.breakAt->pc > count) {
    return report.Fail("--break " + std::to_string(ra.breakAt->pc) + ": the program has " +
                           Plural(count, "instruction"),
                       kExitUsage);
  }

  auto state = std::make_unique<MachineRun>();
  PutOnTape(ra.tape, ra.at, *state);

  RunOptions options;
  options.maxSteps = ra.maxSteps;
  options.breakAt = ra.breakAt;
  options.detectLoops = ra.detectLoops;
  // The picture takes standard output when it is sent there, and the result then goes to standard
  // error, where it is still seen.
  std::ostream& out = ra.picture == kStandardStream ? context.err : context.out;
  if (ra.trace) {
    // A table: the step, the instruction as the listing shows it, the head and what it reads.
    options.trace = [&](uint64_t step, const MachineRun& s) {
      std::string line = std::to_string(step);
      if (line.size() < 8) line.insert(0, 8 - line.size(), ' ');
      line += "  " + ListLine(s.pc, program[s.pc]);
      if (line.size() < 26) line.resize(26, ' ');
      line += "  head " + std::to_string(s.head);
      line += ' ' + SymbolText(s.tape[s.head]) + '\n';
      out << line;
    };
  }
  std::unique_ptr<SpaceTime> picture;
  if (ra.picture) picture = std::make_unique<SpaceTime>(ra.rows.value_or(kDefaultPictureRows));
  const AttendedRun run = RunAttended(program, count, *state, options, context, picture.get());
  if (run.interrupted) {
    out << "interrupted, " << Plural(run.result.steps, "step") << ", " << StateLine(*state) << '\n'
        << NearHead(*state);
  } else {
    PrintEnd(run.result, ra, *state, program, count, out);
  }
  // The result goes to standard error when the picture takes standard output.
  out.flush();
  if (&out == &context.out) {
    if (auto failed = OutputFailure(context)) return report.Fail(*failed, kExitUsage);
  }
  // Drawn after the result is printed, so that a long run's result is not kept waiting; a run
  // stopped by Ctrl-C is drawn as far as it went.
  if (picture) {
    const PictureFacts facts{DisplayName(ra.file), PictureEnding(run, ra)};
    if (auto failed = WritePicture(*ra.picture, *picture, facts, context)) {
      return report.Fail(*failed, kExitUsage);
    }
  }
  if (run.interrupted) return kExitInterrupted;
  if (run.result.end == RunEnd::kHalt) return kExitOk;
  return run.result.end == RunEnd::kLoop ? kExitNeverHalts : kExitNotHalted;
}

constexpr OptionSpec kOptions[] = {
    {"--tape", ValueKind::kTape},
    {"--at", ValueKind::kNumber, {"a cell", 1, TapeCapacity}},
    {"--max-steps", ValueKind::kNumber, UpToLimit("a whole number", 0, kMostSteps)},
    {"--break", ValueKind::kNumberTimes, {"an instruction", 1, ProgramCapacity}},
    {"--trace"},
    {"--detect-loops"},
    {"--picture", ValueKind::kFileName},
    {"--rows", ValueKind::kNumber, {"a number", kMinPictureRows, kMaxPictureRows}},
};

}  // namespace

const Command kRunCommand{
    "run",
    "PROGRAM [--tape TEXT] [--at CELL] [--max-steps N]\n"
    "[--break N[:K]] [--trace] [--detect-loops]\n"
    "[--picture FILE.png [--rows N]]",
    "  Runs the program on a blank tape and says how it ended, in the simulator's\n"
    "  words, with the steps, the head and the program counter, and the written part\n"
    "  of the tape. On a terminal a long run shows its progress, and Ctrl-C stops it\n"
    "  and shows where it got to (and a picture asked for is drawn of the run up to\n"
    "  there).\n"
    "    --tape TEXT         write TEXT on the tape first, from the head's cell on\n"
    "    --at CELL           the cell where the head starts (1 to 1000, default 500)\n"
    "    --max-steps N       stop after N steps\n"
    "    --break N[:K]       stop when a step takes the program counter to\n"
    "                        instruction N (the K-th time), before it runs\n"
    "    --trace             print every step before it runs\n"
    "    --detect-loops      stop as soon as a state repeats: the program never halts\n"
    "    --picture FILE.png  draw the run as a space-time diagram, a row for each\n"
    "                        step, once the result is printed (\"-\": standard output,\n"
    "                        and the result on standard error)\n"
    "    --rows N            at most N rows, evenly sampled from a longer run\n"
    "                        (default 2000)\n",
    kOptions,
    Run,
};

}  // namespace orv::tur
