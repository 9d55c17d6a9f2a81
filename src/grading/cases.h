// Test cases for `tur test`: a plain text file, one case a line, that says what to put on the
// tape and how a right program's run ends on it.
//
//   # unary addition
//   "111+11"            -> halt, tape "11111", head 504
//   zero plus zero: "+" -> halt, tape ""
//   "1+1" at 10         -> halt, tape from 10 "11"
//   "11" limit 5000     -> never halts
//
// A case is an optional name and a colon, the tape text in double quotes (or `blank`), then
// optionally `at CELL` (where the head starts and the text begins; 500 by default) and
// `limit N` (the step limit of this case), then `->` and the ending: `halt`, `off the tape`,
// `no halt instruction`, `bad jump` or `never halts`; and after a halt, off the tape or no halt
// instruction, what the run must leave, in any order, commas between them optional:
// `tape "TEXT"` (the written part, from the first to the last non-blank cell), `tape from CELL
// "TEXT"` (the cells from CELL on: TEXT, then blanks to the tape's end), `tape FIRST..LAST
// "TEXT"` (those cells alone, as many as TEXT has), `head CELL`, `pc N`. In a quoted text, a
// backslash and a quote are written with a backslash in front; the text is in the simulator's
// code page, a space is a blank cell. `#` outside quotes starts a comment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/core/program.h"
#include "source/source_text.h"

namespace orv::grading {

// The most steps a run or a case may be limited to, and how messages write it.
constexpr uint64_t kMostSteps = 1'000'000'000'000'000'000;
constexpr std::string_view kMostStepsText = "10^18";

enum class Ending { kHalt, kOffTape, kNoHalt, kBadJump, kNeverHalts };

// The cases file's words for an ending.
std::string_view EndingName(Ending ending);

struct TapeCheck {
  std::optional<int> from;  // none: the written part as a whole
  // Only the cells that `cells` covers from `from`; otherwise every cell after them is blank.
  bool window = false;
  std::string cells;  // CP437

  // How the cases file writes the check: `tape "11"`, `tape from 10 "11"`, `tape 10..11 "11"`.
  std::string Words() const;
};

struct TestCase {
  int line = 0;
  std::string name;           // UTF-8, may be empty
  std::string tape;           // CP437, written from `at` on
  std::string tapeAsWritten;  // UTF-8, for the reports
  int at = kStartHead;
  std::optional<uint64_t> limit;
  Ending ending = Ending::kHalt;
  std::optional<TapeCheck> tapeCheck;
  std::optional<int> head;
  std::optional<int> pc;

  // What the case expects, in the cases file's words: `halt, tape "11111", head 504`.
  std::string Expected() const;
  // How the reports name it: `LINE "111+11"` or `LINE zero plus zero`.
  std::string Label() const;
};

struct CasesFile {
  std::vector<TestCase> cases;
  std::vector<source::SourceNote> errors;  // in the order of the text, at most kMaxErrors
  int stoppedAtLine = 0;                   // where reading stopped after kMaxErrors errors
};

CasesFile ReadCases(std::string_view text);

}  // namespace orv::grading
