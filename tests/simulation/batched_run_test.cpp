// The top speed on a device that polls only every so many steps: the run goes in batches on the
// threaded core, and the screen at every poll (where a real device may show it) and at every wait
// for a key must be the one the run step by step shows after the same number of steps.
#include "simulation/batched_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machine/core/tape_hash.h"
#include "machine/tape_view.h"
#include "shell/startup.h"
#include "simulation/run.h"
#include "support/instructions.h"
#include "support/screen_text.h"

namespace orv {
namespace {

// The whole machine as the screen depends on it.
struct ViewState {
  int16_t pc, head, listTop, tapeLeft;
  uint64_t tapeHash;
  bool operator==(const ViewState&) const = default;
};

uint64_t ScreenHash(const Screen& s) {
  uint64_t h = 1469598103934665603ULL;
  for (uint8_t b : s.page) h = (h ^ b) * 1099511628211ULL;
  for (int v : {s.cursorX, s.cursorY, s.cursorVisible ? 1 : 0}) h = (h ^ v) * 1099511628211ULL;
  return h;
}

// A scripted device that lets the run take `stepsPerPoll` steps between polls, and keeps what the
// screen shows at each poll and at each read of a key.
class RecordingDevice : public ScriptedDevice {
 public:
  explicit RecordingDevice(long stepsPerPoll) : stepsPerPoll_(stepsPerPoll) {}

  struct Seen {
    ViewState state;
    uint64_t screenHash;
  };
  const MachineState* machine = nullptr;
  bool keepScreens = false;  // the screens themselves, not only their hashes
  std::vector<Seen> polls, reads;
  std::vector<Screen> pollScreens, readScreens;  // the first ones, to show what went wrong
  static constexpr std::size_t kScreensKept = 300;

  // Takes what the script still holds, unseen.
  void Drain() {
    while (KeysLeft() > 0) ScriptedDevice::ReadKey();
  }

  long StepsPerPoll() override { return stepsPerPoll_; }
  bool KeyWaiting() override {
    Keep(polls, pollScreens);
    return ScriptedDevice::KeyWaiting();
  }
  KeyEvent ReadKey() override {
    Keep(reads, readScreens);
    return ScriptedDevice::ReadKey();
  }

 private:
  void Keep(std::vector<Seen>& seen, std::vector<Screen>& screens) {
    const MachineState& m = *machine;
    seen.push_back(
        {{m.pc, m.head, m.listTop, m.tapeLeft, TapeHash(m.tape)}, ScreenHash(*screen())});
    if (keepScreens && screens.size() < kScreensKept) screens.push_back(*screen());
  }
  long stepsPerPoll_;
};

struct Rig {
  explicit Rig(long stepsPerPoll) : dev(stepsPerPoll), m(dev) { dev.machine = &m; }
  RecordingDevice dev;
  MachineState m;
};

std::string Page(const std::vector<Screen>& screens, std::size_t i) {
  if (i >= screens.size()) return "(not kept)";
  const Screen& s = screens[i];
  std::string text;
  for (int y = 1; y <= kScreenRows; ++y) text += test::RowText(s, y) + "\n";
  return text;
}

struct Case {
  const char* name;
  std::vector<Instruction> program;
  std::function<void(MachineState&)> prepare;  // after start-up: the tape, the head, the screen
  long escAfterSteps = 0;  // 0: no Esc; otherwise a multiple of every batch size tried
  int runs = 1;            // more runs go on where Esc left the last one
};

std::unique_ptr<Rig> Prepared(const Case& c, long stepsPerPoll) {
  auto r = std::make_unique<Rig>(stepsPerPoll);
  MachineState& m = r->m;
  Startup(m);
  for (std::size_t i = 0; i < c.program.size(); ++i) m.program[i + 1] = c.program[i];
  m.count = static_cast<int16_t>(c.program.size());
  m.speed = 4;
  if (c.prepare) c.prepare(m);
  return r;
}

// Enters for every message box, Escs as the case asks, and each run in turn.
void RunAll(const Case& c, Rig& r, long escAfterPolls) {
  r.dev.keepScreens = r.dev.StepsPerPoll() > 1;
  for (int run = 0; run < c.runs; ++run) {
    if (escAfterPolls > 0) r.dev.KeyAfterPolls(Plain(key::kEsc), escAfterPolls);
    r.dev.KeyAfterPolls(Plain(key::kEnter), 1L << 40);  // a message box takes it; no poll sees it
    RunProgram(r.m);
    r.dev.Drain();  // the Enter that no box took
  }
}

// Runs `c` step by step and in batches of `batch` steps, and compares every poll and every key
// read of the batched run with the step-by-step run after the same number of steps. The
// step-by-step run polls once a turn; between two polls of the batched run lie a whole batch of
// turns, or fewer when the program ended within the batch, or one turn when the run took a single
// step: the machine's state says which.
void ExpectSameScreens(const Case& c, long batch) {
  SCOPED_TRACE(std::string(c.name) + ", batches of " + std::to_string(batch));
  auto stepwise = Prepared(c, 1);
  RunAll(c, *stepwise, c.escAfterSteps);
  auto batched = Prepared(c, batch);
  RunAll(c, *batched, c.escAfterSteps / batch);

  const auto& want = stepwise->dev.polls;
  const auto& got = batched->dev.polls;
  ASSERT_FALSE(got.empty());
  ASSERT_EQ(got[0].state, want[0].state);
  EXPECT_EQ(got[0].screenHash, want[0].screenHash) << Page(batched->dev.pollScreens, 0);
  std::size_t at = 0;  // the step-by-step poll that the last batched poll matched
  for (std::size_t i = 1; i < got.size(); ++i) {
    const std::size_t last = std::min(want.size() - 1, at + static_cast<std::size_t>(batch));
    std::size_t next = last;
    if (want[last].state != got[i].state) {
      next = at + 1;
      while (next < last && want[next].state != got[i].state) ++next;
    }
    ASSERT_EQ(got[i].state, want[next].state) << "poll " << i << ": no step-by-step state matches";
    at = next;
    EXPECT_EQ(got[i].screenHash, want[at].screenHash) << "poll " << i << " (step " << at << "):\n"
                                                      << Page(batched->dev.pollScreens, i);
    if (testing::Test::HasFailure()) return;
  }
  ASSERT_EQ(batched->dev.reads.size(), stepwise->dev.reads.size());
  for (std::size_t i = 0; i < batched->dev.reads.size(); ++i) {
    EXPECT_EQ(batched->dev.reads[i].state, stepwise->dev.reads[i].state) << "read " << i;
    EXPECT_EQ(batched->dev.reads[i].screenHash, stepwise->dev.reads[i].screenHash)
        << "read " << i << ":\n"
        << Page(batched->dev.readScreens, i);
  }
  EXPECT_EQ(ScreenHash(batched->m.con.screen()), ScreenHash(stepwise->m.con.screen()))
      << "after the run";
  EXPECT_EQ(batched->m.pc, stepwise->m.pc);
  EXPECT_EQ(batched->m.head, stepwise->m.head);
  EXPECT_TRUE(batched->m.tape == stepwise->m.tape);
  EXPECT_EQ(batched->m.listTop, stepwise->m.listTop);
  EXPECT_EQ(batched->m.tapeLeft, stepwise->m.tapeLeft);
}

using test::Goto;
using test::If;
using test::kHalt;
using test::kLeft;
using test::kRight;
using test::Write;

// Puts the head on `cell` with the view as the tape editor would leave it.
std::function<void(MachineState&)> HeadOn(int cell,
                                          std::vector<std::pair<int, uint8_t>> marks = {}) {
  return [=](MachineState& m) {
    for (const auto& [at, symbol] : marks) m.tape[at] = symbol;
    WriteAt(m.con, m.headColumn, kHeadRow, " ");
    m.head = static_cast<int16_t>(cell);
    m.tapeLeft = static_cast<int16_t>(std::clamp(cell - 20, 1, TapeCapacity - 39));
    m.headColumn = HeadColumnOf(m.head, m.tapeLeft);
    RedrawTape(m);
    UpdateTapeView(m);
  };
}

// Writes x while it walks right to the mark at 570, walks back over the x's and on over the
// blanks to the mark at 430, and halts there: the window scrolls both ways.
const std::vector<Instruction> kSweep = {
    Write('x'), kRight,     If(' ', 1),  // 1-3
    kLeft,      If('x', 4),              // 4-5
    kLeft,      If(' ', 6),              // 6-7
    kHalt,                               // 8
};

// Sweeps the head between the marks | for ever, scrolling the tape window each way, without a
// write.
const std::vector<Instruction> kPingPong = {
    kRight, If('|', 4), Goto(1),  // 1-3
    kLeft,  If('|', 1), Goto(4),  // 4-6
};
// Walks right to the mark | at 570 and back left to the one at 430, and halts, without a write.
const std::vector<Instruction> kScan = {
    kRight, If('|', 4), Goto(1),  // 1-3
    kLeft,  If('|', 7), Goto(4),  // 4-6
    kHalt,                        // 7
};

constexpr long kBatches[] = {2, 8, 64, 1000};
constexpr long kLongRun = 8000;  // a multiple of every batch size

// 250 instructions that walk through the listing's pages: each lap writes and moves right one
// cell net, through chains of ifs and writes with their moves that lie across page ends, and
// jumps back from the last page to the first; it ends off the tape's right end.
std::vector<Instruction> Pager(uint8_t never = 'z') {
  std::vector<Instruction> p;
  while (p.size() < 249) {
    const int at = static_cast<int>(p.size()) + 1;
    switch (at % 5) {
      case 0: p.push_back(If('q', at + 3)); break;
      case 1: p.push_back(If(never, at + 2)); break;
      case 2: p.push_back(Write('1')); break;
      case 3: p.push_back(kRight); break;
      default: p.push_back(kLeft); break;
    }
  }
  p.push_back(kRight);  // 250: the lap's net step
  p.push_back(Goto(1));
  return p;
}

std::vector<Case> Cases() {
  std::vector<Instruction> eighty(79, Write('1'));
  eighty.push_back(kRight);
  // The most that fits on the first page with the end slot past it: the run follows the window
  // alone.
  std::vector<Instruction> seventyNine(eighty.begin() + 1, eighty.end());
  return {
      {"scrolls the tape window both ways and halts", kSweep,
       HeadOn(500, {{430, '|'}, {570, '|'}})},
      {"pages the listing and leaves the tape at its right end", Pager(), HeadOn(990)},
      {"leaves the tape at its left end", {kLeft, Write('a'), kLeft, Goto(1)}, HeadOn(30)},
      {"goes past its last instruction off the first page", eighty, HeadOn(500)},
      {"goes past its last instruction on the first page", seventyNine, HeadOn(500)},
      {"stopped by Esc mid-batch, and run on twice", kPingPong,
       HeadOn(500, {{430, '|'}, {570, '|'}}), kLongRun, 3},
      {"an unknown op repeats until Esc", {Write('1'), {9, 0, 0}}, HeadOn(500), kLongRun},
      // Bytes the write rules take as a line feed or a carriage return: such a cell is not
      // drawn, so what the screen shows depends on what was drawn before, and the run takes one
      // step a turn.
      {"a control byte on the tape while the window scrolls over it", kScan,
       HeadOn(
           500,
           {{430, '|'}, {570, '|'}, {503, 'A'}, {504, 'B'}, {505, '\n'}, {506, 'C'}, {507, 'D'}})},
      {"a control byte in the listing", Pager('\r'), HeadOn(990)},
      // What the steps would overwrite but the state does not say: the run takes one step a
      // turn until the screen shows the state.
      {"the editor's marker left beside an instruction the run reaches", kSweep,
       [](MachineState& m) {
         HeadOn(500, {{430, '|'}, {570, '|'}})(m);
         WriteAt(m.con, 2, 5, "\x1A");
       }},
      {"a cell of the tape window that shows another symbol", kSweep,
       [](MachineState& m) {
         HeadOn(500, {{430, '|'}, {570, '|'}})(m);
         WriteAt(m.con, 45, kTapeRow, "#");
       }},
      {"a second head marker", kSweep,
       [](MachineState& m) {
         HeadOn(500, {{430, '|'}, {570, '|'}})(m);
         WriteAt(m.con, 51, kHeadRow, OneChar(kHeadMarker));
       }},
  };
}

TEST(BatchedRunTest, EveryPollShowsWhatTheStepByStepRunShows) {
  for (const Case& c : Cases()) {
    for (const long batch : kBatches) ExpectSameScreens(c, batch);
  }
}

TEST(BatchedRunTest, ABadJumpIsReportedBeforeAnythingRuns) {
  const Case c{"a bad jump", {Write('1'), Goto(7)}, nullptr};
  auto r = Prepared(c, 64);
  r->dev.Key(key::kEnter).Key(key::kEsc);  // the message, then leave the editor
  RunProgram(r->m);
  EXPECT_EQ(r->dev.KeysLeft(), 0U);
  EXPECT_EQ(r->m.cursor, 2);
  EXPECT_EQ(r->m.tape[500], ' ');
  EXPECT_EQ(r->dev.polls.size(), 0U);
}

// The batches are what make the top speed fast: a run of a million steps polls about a million
// divided by the batch times, while the step-by-step run polls before every step.
TEST(BatchedRunTest, PollsOncePerBatch) {
  const Case c{"sweep", kSweep, HeadOn(500, {{430, '|'}, {570, '|'}})};
  auto r = Prepared(c, 100);
  RunAll(c, *r, 0);
  auto s = Prepared(c, 1);
  RunAll(c, *s, 0);
  EXPECT_EQ(r->dev.polls.size(), (s->dev.polls.size() + 99) / 100);
  // Trace mode and the lower speeds stay step by step.
  for (const int16_t speed : {1, 2, 3}) {
    auto slow = Prepared(c, 100);
    slow->m.speed = speed;
    RunAll(c, *slow, 0);
    EXPECT_EQ(slow->dev.polls.size(), s->dev.polls.size()) << "speed " << speed;
  }
}

}  // namespace
}  // namespace orv
