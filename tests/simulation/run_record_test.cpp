// Going back over the last run: the machine put at a step of it must be the machine a fresh run
// of that many steps leaves, drawn as a stopped run, and a run from there must go on as the
// first one did.
#include "simulation/run_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "console/screen.h"
#include "console/scripted_device.h"
#include "editor/listing.h"
#include "machine/core/step_core.h"
#include "machine/tape_view.h"
#include "shell/startup.h"
#include "simulation/run.h"
#include "support/instructions.h"

namespace orv {
namespace {

using test::Goto;
using test::If;
using test::kHalt;
using test::kLeft;
using test::kRight;
using test::Write;

// A device that lets the run take `stepsPerPoll` steps between polls: above 1 the run goes in
// batches on the threaded core, as in the page.
class PollingDevice : public ScriptedDevice {
 public:
  explicit PollingDevice(long stepsPerPoll) : stepsPerPoll_(stepsPerPoll) {}
  long StepsPerPoll() override { return stepsPerPoll_; }

 private:
  long stepsPerPoll_;
};

struct Rig {
  explicit Rig(long stepsPerPoll) : dev(stepsPerPoll) {}
  PollingDevice dev;
  MachineState m{dev};
  RunRecord record;
};

struct Program {
  const char* name;
  std::vector<Instruction> code;
};

// Each halts; between them they pass the listing's first page and scroll the tape view.
const Program kPrograms[] = {
    // The four-state busy beaver.
    {"BusyBeaver",
     {If('1', 5), Write('1'), kRight,     Goto(7),    kLeft,    Goto(7),     If('1', 11),
      Write('1'), kLeft,      Goto(1),    Write(' '), kLeft,    Goto(14),    If('1', 18),
      Write('1'), kRight,     kHalt,      kLeft,      Goto(20), If('1', 24), Write('1'),
      kRight,     Goto(20),   Write(' '), kRight,     Goto(1)}},
    // Writes 60 cells to the right, so that the view scrolls, then goes back over them on the
    // listing's second page and halts.
    {"PastThePage",
     [] {
       std::vector<Instruction> c;
       for (int i = 0; i < 60; ++i) {
         c.push_back(Write('a'));
         c.push_back(kRight);
       }
       c.push_back(kLeft);         // 121
       c.push_back(If('a', 121));  // 122
       c.push_back(kHalt);
       return c;
     }()},
};

std::unique_ptr<Rig> RigWith(const Program& p, long stepsPerPoll) {
  auto r = std::make_unique<Rig>(stepsPerPoll);
  Startup(r->m);
  r->m.speed = 4;
  for (std::size_t i = 0; i < p.code.size(); ++i) r->m.program[i + 1] = p.code[i];
  r->m.count = static_cast<int16_t>(p.code.size());
  return r;
}

// A run to its end, the HALT box answered.
void RunToTheEnd(Rig& r) {
  r.dev.KeyAfterPolls(Plain(key::kEnter), 1L << 40);
  RunProgram(r.m, &r.record);
}

// A fresh run of `steps` steps from the start-up machine with StepCore (a stop counts as a step
// and changes nothing).
MachineAt Fresh(const Rig& start, uint64_t steps) {
  MachineAt m{1, start.m.head, start.m.tape};
  for (uint64_t i = 0; i < steps; ++i) {
    if (StepCore(start.m.program, m.tape, m.head, m.pc)) break;
  }
  return m;
}

int RunMarkerCount(const Screen& s) {
  int n = 0;
  for (int y = 4; y <= 19; ++y)
    for (int x = 2; x <= 79; ++x) n += s.CharAt(x, y) == kRunMarker;
  return n;
}

TEST(RunRecordTest, BackAndForwardEqualAFreshRunAndAreDrawnAsAStoppedRun) {
  for (const Program& p : kPrograms) {
    for (long stepsPerPoll : {1L, 64L}) {
      SCOPED_TRACE(testing::Message() << p.name << " polls every " << stepsPerPoll);
      auto r = RigWith(p, stepsPerPoll);
      auto start = RigWith(p, 1);
      RunToTheEnd(*r);
      const uint64_t last = r->record.last();
      ASSERT_GT(last, 100u);
      ASSERT_TRUE(r->record.Usable(r->m));
      // Back from the end, forward, and far jumps both ways.
      for (uint64_t step :
           {last - 1, last - 2, last - 1, uint64_t{0}, last / 2, uint64_t{1}, last - 3, last}) {
        SCOPED_TRACE(step);
        // The bar waits with its highlighted label's colours current.
        HighlightColors(r->m.con);
        ASSERT_TRUE(r->record.GoTo(r->m, step));
        EXPECT_EQ(r->m.con.Attribute(), kHighlightAttr) << "the bar's colours put back";
        EXPECT_EQ(r->record.position(), step);
        const MachineAt want = Fresh(*start, step);
        EXPECT_EQ(r->m.tape, want.tape);
        EXPECT_EQ(r->m.head, want.head);
        // The next run starts on the instruction the run would have taken next; after its last
        // step, from the top, as after any run's end.
        EXPECT_EQ(r->m.pc, step == last ? 1 : want.pc);
        // The screen: the marker on that instruction's slot only, the head's cell in view with
        // the head marker under it, and the tape cells as the tape holds them.
        const Screen& s = r->m.con.screen();
        EXPECT_EQ(RunMarkerCount(s), 1);
        ASSERT_GE(want.pc, r->m.listTop);
        const auto place = listing_layout::PlaceOf(want.pc - r->m.listTop);
        EXPECT_EQ(s.CharAt(place.column - 1, place.row), kRunMarker);
        // Everything in the run's colours, the marker's old place too.
        for (int y = 4; y <= 19; ++y) {
          EXPECT_EQ(s.page[CellOffset(2, y) + 1], kNormalAttr) << "marker column, row " << y;
        }
        EXPECT_EQ(s.page[CellOffset(r->m.headColumn, kHeadRow) + 1], kNormalAttr);
        EXPECT_EQ(r->m.headColumn, HeadColumnOf(r->m.head, r->m.tapeLeft));
        ASSERT_GE(r->m.headColumn, 1);
        ASSERT_LE(r->m.headColumn, 79);
        EXPECT_EQ(s.CharAt(r->m.headColumn, kHeadRow), kHeadMarker);
        for (int c = 0; c < kTapeViewCells; ++c) {
          EXPECT_EQ(s.CharAt(1 + 2 * c, kTapeRow), r->m.tape[r->m.tapeLeft + c]) << "cell " << c;
          EXPECT_EQ(s.page[CellOffset(1 + 2 * c, kTapeRow) + 1], kNormalAttr) << "cell " << c;
        }
      }
    }
  }
}

TEST(RunRecordTest, ARunFromAnEarlierStepGoesOnAndDropsTheStepsAfterIt) {
  for (const Program& p : kPrograms) {
    for (long stepsPerPoll : {1L, 64L}) {
      SCOPED_TRACE(testing::Message() << p.name << " polls every " << stepsPerPoll);
      auto r = RigWith(p, stepsPerPoll);
      auto start = RigWith(p, 1);
      RunToTheEnd(*r);
      const uint64_t last = r->record.last();
      const MachineAt end = Fresh(*start, last);
      // From the run's very start (step 0, where the record keeps nothing but the start), from
      // the first step, and from one in the middle.
      for (const uint64_t from : {uint64_t{0}, uint64_t{1}, last / 3}) {
        SCOPED_TRACE(testing::Message() << "on from step " << from);
        ASSERT_TRUE(r->record.GoTo(r->m, from));
        // The record goes on from there: the same run, to the same end, with the same steps.
        RunToTheEnd(*r);
        EXPECT_EQ(r->record.last(), last);
        EXPECT_EQ(r->m.tape, end.tape);
        EXPECT_EQ(r->m.head, end.head);
        for (const uint64_t step : {uint64_t{0}, from, last / 4, last - 1}) {
          ASSERT_TRUE(r->record.GoTo(r->m, step));
          EXPECT_EQ(r->m.tape, Fresh(*start, step).tape) << "step " << step;
          EXPECT_EQ(r->m.head, Fresh(*start, step).head) << "step " << step;
        }
        ASSERT_TRUE(r->record.GoTo(r->m, last));
        // GoTo(last) leaves the program counter at the top: go back to `from` for the next.
      }
      ASSERT_TRUE(r->record.GoTo(r->m, last / 4));
      EXPECT_EQ(r->m.tape, Fresh(*start, last / 4).tape);
      // After the end the next run starts from the top on the halted tape: a new run, whose
      // step 0 is that tape.
      ASSERT_TRUE(r->record.GoTo(r->m, last));
      RunToTheEnd(*r);
      ASSERT_TRUE(r->record.GoTo(r->m, 0));
      EXPECT_EQ(r->m.tape, end.tape);
      EXPECT_EQ(r->m.head, end.head);
    }
  }
}

TEST(RunRecordTest, RefusesOnceTheMachineChangedOrACommandRuns) {
  auto r = RigWith(kPrograms[0], 64);
  RunToTheEnd(*r);
  r->record.CommandStarts(r->m);
  EXPECT_FALSE(r->record.GoTo(r->m, 1));
  r->record.CommandEnded();
  EXPECT_TRUE(r->record.GoTo(r->m, 1));
  r->m.tape[r->m.head] = 'z';  // the tape editor
  EXPECT_FALSE(r->record.Usable(r->m));
  r->m.tape[r->m.head] = ' ';
  ASSERT_TRUE(r->record.Usable(r->m));
  r->m.program[2] = Write('0');  // the editor
  EXPECT_FALSE(r->record.GoTo(r->m, 2));
}

}  // namespace
}  // namespace orv
