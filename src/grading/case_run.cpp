#include "grading/case_run.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "grading/runner.h"
#include "grading/tape_text.h"
#include "grading/words.h"
#include "text/cp437.h"

namespace orv::grading {
namespace {

// What a run ended in, in the words of the cases file, if it is one of the endings a case can
// expect.
std::optional<Ending> EndingOf(RunEnd end) {
  switch (end) {
    case RunEnd::kHalt: return Ending::kHalt;
    case RunEnd::kOffTape: return Ending::kOffTape;
    case RunEnd::kPastEnd: return Ending::kNoHalt;
    case RunEnd::kJumpError: return Ending::kBadJump;
    case RunEnd::kLoop: return Ending::kNeverHalts;
    default: return std::nullopt;
  }
}

std::string CellsText(std::string_view cells) { return Quoted(Cp437ToUtf8(cells)); }

// The cells that a check from `from` on with `n` cells looks at: just those `n` for a window;
// otherwise on to the last cell that is not blank, where it lies further, so that anything left
// behind the expected text shows.
std::string CellsFrom(const Tape& tape, int from, std::size_t n, bool window) {
  int last = std::min(TapeCapacity, from + static_cast<int>(n) - 1);
  if (!window) {
    for (int cell = TapeCapacity; cell > last; --cell) {
      if (tape[cell] != ' ') {
        last = cell;
        break;
      }
    }
  }
  std::string cells;
  for (int cell = from; cell <= last; ++cell) cells += static_cast<char>(tape[cell]);
  return cells;
}

// What happened to the things the case looks at, and whether each was as expected.
struct Seen {
  std::string text;
  bool asExpected = true;
};

Seen Look(const TestCase& c, const MachineRun& s, bool showPlace, CaseResult& result) {
  Seen seen;
  if (c.tapeCheck) {
    std::string cells;
    int from = 0;
    if (c.tapeCheck->from) {
      from = *c.tapeCheck->from;
      cells = CellsFrom(s.tape, from, c.tapeCheck->cells.size(), c.tapeCheck->window);
      seen.text += ", " + TapeCheck{from, c.tapeCheck->window, cells}.Words();
    } else {
      const WrittenPart written = WrittenPartOf(s.tape);
      cells = written.cells;
      from = written.first != 0 ? written.first : c.at;
      seen.text += ", tape " + CellsText(cells);
    }
    if (cells != c.tapeCheck->cells) {
      seen.asExpected = false;
      const std::string& want = c.tapeCheck->cells;
      // Past the end of either text, its cells are blank: a `tape from` check looks on beyond it.
      const auto cell = [](const std::string& t, std::size_t i) {
        return i < t.size() ? t[i] : ' ';
      };
      std::size_t i = 0;
      while (i < std::max(cells.size(), want.size()) && cell(cells, i) == cell(want, i)) ++i;
      result.tape = TapeDifference{from, want, cells, from + static_cast<int>(i)};
    }
  } else {
    const WrittenPart written = WrittenPartOf(s.tape);
    result.written = written.cells;
    result.writtenFrom = written.first;
  }
  if (c.head || showPlace) {
    seen.text += ", head " + std::to_string(s.head);
    seen.asExpected = seen.asExpected && (!c.head || *c.head == s.head);
  }
  if (c.pc || showPlace) {
    seen.text += ", pc " + std::to_string(s.pc);
    seen.asExpected = seen.asExpected && (!c.pc || *c.pc == s.pc);
  }
  return seen;
}

// The simulator's words for the endings it reports, quoted as its screen shows them.
std::string ScreenWords(RunEnd end) {
  // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about a literal put in front of
  // a temporary string.
  std::string words = "\"";
  words += Cp437ToUtf8(EndingWords(end));
  words += '"';
  return words;
}

// The instructions a cycle passes through, lowest and highest: one more lap of it from the state
// where it starts, a step at a time. The lap is at most as long as the run that found it, though
// each of its steps costs a few times more.
std::pair<int16_t, int16_t> InstructionsOfCycle(const ProgramTable& program, int16_t count,
                                                const MachineRun& start, uint64_t period) {
  auto state = std::make_unique<MachineRun>(start);
  int16_t lowest = start.pc, highest = start.pc;
  RunOptions options;
  options.maxSteps = period;
  options.trace = [&](uint64_t, const MachineRun& s) {
    lowest = std::min(lowest, s.pc);
    highest = std::max(highest, s.pc);
  };
  RunMachine(program, count, *state, options);
  return {lowest, highest};
}

// `start` is the state the cycle starts from, after that many steps; the trace of `tur run` numbers
// the step that leaves it start + 1.
std::string CycleWords(int16_t lowest, int16_t highest, uint64_t period, uint64_t start) {
  std::string words = "never halts: ";
  words += lowest == highest ? "instruction " + std::to_string(lowest) + " repeats"
                             : "instructions " + std::to_string(lowest) + "\u2013" +
                                   std::to_string(highest) + " repeat";
  return words + " every " + Plural(period, "step") + " from step " + std::to_string(start + 1);
}

// Where a label's text begins in the lines of the feedback.
constexpr std::size_t kLabelWidth = 16;

std::string Labelled(std::string_view label, std::string_view text) {
  std::string line(label);
  line.resize(std::max(kLabelWidth, line.size() + 1), ' ');
  return line + std::string(text);
}

// "head 500 (expected 504), pc 12".
std::string PlaceLine(const TestCase& c, const CaseResult& r) {
  std::string line = "head " + std::to_string(r.head);
  if (c.head && *c.head != r.head) line += " (expected " + std::to_string(*c.head) + ")";
  line += ", pc " + std::to_string(r.pc);
  if (c.pc && *c.pc != r.pc) line += " (expected " + std::to_string(*c.pc) + ")";
  return line;
}

// Steps a case runs before the loop watch starts: most cases end sooner, and then the watch, whose
// setting up costs about as much as a few thousand steps, is never set up.
constexpr uint64_t kUnwatchedSteps = 4096;

// The run of case `c` from its tape, watched for a loop when `watched`, leaving `state` as
// RunMachine does. The watch starts after the first kUnwatchedSteps, and a loop is told exactly
// all the same: a cycle that starts later is found from there, and one that the watch finds
// already under way is found again from the start, to learn its first step. A limit within the
// unwatched stretch is watched from the start: such a run is short anyway.
RunResult RunWatched(const ProgramTable& program, int16_t count, const TestCase& c, uint64_t limit,
                     bool watched, MachineRun& state) {
  PutOnTape(c.tape, c.at, state);
  const bool late = watched && limit > kUnwatchedSteps;
  RunOptions first;
  first.maxSteps = late ? kUnwatchedSteps : limit;
  first.detectLoops = watched && !late;
  const RunResult r1 = RunMachine(program, count, state, first);
  if (!late || r1.end != RunEnd::kStepLimit) return r1;
  RunOptions rest;
  rest.maxSteps = limit - r1.steps;
  rest.detectLoops = true;
  RunResult r = RunMachine(program, count, state, rest);
  r.steps += r1.steps;
  if (r.end != RunEnd::kLoop) return r;
  if (r.loopStart > 0) {
    r.loopStart += r1.steps;
    return r;
  }
  state = MachineRun();
  PutOnTape(c.tape, c.at, state);
  RunOptions whole;
  whole.maxSteps = limit;
  whole.detectLoops = true;
  return RunMachine(program, count, state, whole);
}

}  // namespace

CaseResult RunCase(const ProgramTable& program, int16_t count, const TestCase& c,
                   const GradeOptions& grade) {
  auto state = std::make_unique<MachineRun>();
  const RunResult r = RunWatched(program, count, c, c.limit.value_or(grade.defaultLimit),
                                 grade.detectLoops || c.ending == Ending::kNeverHalts, *state);

  CaseResult result;
  result.steps = r.steps;
  result.end = r.end;
  result.head = state->head;
  result.pc = state->pc;
  const std::optional<Ending> ending = EndingOf(r.end);
  // A program that runs to the limit of a case that expects it never to halt has done what it
  // should as far as anyone can tell.
  if (r.end == RunEnd::kStepLimit && c.ending == Ending::kNeverHalts) {
    result.passed = true;
    return result;
  }
  const bool endedRight = ending == c.ending;
  switch (r.end) {
    case RunEnd::kEmpty: result.ending = result.got = "the program is empty: nothing ran"; break;
    case RunEnd::kJumpError: {
      const Instruction& bad = program[r.faulty];
      result.ending = result.got =
          ScreenWords(r.end) + ": instruction " + std::to_string(r.faulty) + " jumps to " +
          std::to_string(bad.target) + ", outside 1.." + std::to_string(count);
      break;
    }
    case RunEnd::kLoop: {
      if (endedRight) break;
      const auto [lowest, highest] = InstructionsOfCycle(program, count, *state, r.loopPeriod);
      result.ending = result.got = CycleWords(lowest, highest, r.loopPeriod, r.loopStart);
      Look(c, *state, false, result);
      break;
    }
    case RunEnd::kStepLimit: {
      result.ending = "step limit: no end after " + Plural(r.steps, "step");
      result.got = result.ending + Look(c, *state, true, result).text;
      break;
    }
    default: {
      const Seen seen = Look(c, *state, !endedRight && !c.tapeCheck && !c.head && !c.pc, result);
      result.passed = endedRight && seen.asExpected;
      result.ending = ScreenWords(r.end) + " after " + Plural(r.steps, "step");
      result.got = result.ending + seen.text;
      break;
    }
  }
  if (r.end == RunEnd::kJumpError || r.end == RunEnd::kLoop) result.passed = endedRight;
  if (result.passed) {
    result.got.clear();
    result.ending.clear();
    result.tape.reset();
  }
  return result;
}

std::vector<std::string> Explanation(const TestCase& c, const CaseResult& r) {
  std::vector<std::string> lines;
  if (r.passed || r.error) return lines;
  lines.push_back(Labelled("expected:", c.Expected()));
  lines.push_back(Labelled("got:", r.ending));
  // Nothing ran: there is no tape or place to show.
  if (r.end == RunEnd::kEmpty || r.end == RunEnd::kJumpError) return lines;
  if (r.tape) {
    const TapeDifference& d = *r.tape;
    const std::string from = "  from cell " + std::to_string(d.from);
    const std::string expected = CellsText(d.expected), got = CellsText(d.got);
    lines.push_back(Labelled("expected tape:", expected + from));
    lines.push_back(Labelled("got tape:", got + from));
    // The caret goes under the first cell that differs: past the opening quote, and past as many
    // columns as the cells before it take once shown.
    const std::size_t same = static_cast<std::size_t>(d.firstCell - d.from);
    const std::string before = CellsText(d.got.substr(0, std::min(same, d.got.size())));
    const std::size_t column = kLabelWidth + Columns(before) - 1;
    lines.push_back(std::string(column, ' ') + "^ cell " + std::to_string(d.firstCell));
  } else if (!c.tapeCheck) {
    lines.push_back(Labelled("tape:", r.writtenFrom == 0 ? "blank"
                                                         : CellsText(r.written) + "  from cell " +
                                                               std::to_string(r.writtenFrom)));
  }
  std::string place = PlaceLine(c, r);
  if (r.end == RunEnd::kLoop) place += ", at the first step of the cycle";
  lines.push_back(place);
  return lines;
}

}  // namespace orv::grading
