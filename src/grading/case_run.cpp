#include "grading/case_run.h"

#include <memory>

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

// What happened to the things the case looks at, and whether each was as expected.
struct Seen {
  std::string text;
  bool asExpected = true;
};

Seen Look(const TestCase& c, const MachineRun& s, bool showPlace) {
  Seen seen;
  if (c.tapeCheck) {
    std::string cells;
    if (c.tapeCheck->from) {
      const int from = *c.tapeCheck->from;
      cells.assign(reinterpret_cast<const char*>(&s.tape[from]), c.tapeCheck->cells.size());
      seen.text += ", tape from " + std::to_string(from) + " " + CellsText(cells);
    } else {
      cells = WrittenPartOf(s.tape).cells;
      seen.text += ", tape " + CellsText(cells);
    }
    seen.asExpected = seen.asExpected && cells == c.tapeCheck->cells;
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

}  // namespace

CaseResult RunCase(const ProgramTable& program, int16_t count, const TestCase& c,
                   uint64_t defaultLimit) {
  auto state = std::make_unique<MachineRun>();
  PutOnTape(c.tape, c.at, *state);
  RunOptions options;
  options.maxSteps = c.limit.value_or(defaultLimit);
  options.detectLoops = c.ending == Ending::kNeverHalts;
  const RunResult r = RunMachine(program, count, *state, options);

  CaseResult result;
  result.steps = r.steps;
  const std::optional<Ending> ending = EndingOf(r.end);
  // A program that runs to the limit of a case that expects it never to halt has done what it
  // should as far as anyone can tell.
  if (r.end == RunEnd::kStepLimit && c.ending == Ending::kNeverHalts) {
    result.passed = true;
    return result;
  }
  const bool endedRight = ending == c.ending;
  switch (r.end) {
    case RunEnd::kEmpty: result.got = "the program is empty: nothing ran"; break;
    case RunEnd::kJumpError: {
      const Instruction& bad = program[r.faulty];
      result.got = ScreenWords(r.end) + ": instruction " + std::to_string(r.faulty) + " jumps to " +
                   std::to_string(bad.target) + ", outside 1.." + std::to_string(count);
      break;
    }
    case RunEnd::kLoop:
      result.got = "never halts: the state at step " + std::to_string(r.loopStart) +
                   " repeats every " + Plural(r.loopPeriod, "step");
      break;
    case RunEnd::kStepLimit: {
      result.got =
          "step limit: no end after " + Plural(r.steps, "step") + Look(c, *state, true).text;
      break;
    }
    default: {
      const Seen seen = Look(c, *state, !endedRight && !c.tapeCheck && !c.head && !c.pc);
      result.passed = endedRight && seen.asExpected;
      result.got = ScreenWords(r.end) + " after " + Plural(r.steps, "step") + seen.text;
      break;
    }
  }
  if (r.end == RunEnd::kJumpError || r.end == RunEnd::kLoop) result.passed = endedRight;
  if (result.passed) result.got.clear();
  return result;
}

}  // namespace orv::grading
