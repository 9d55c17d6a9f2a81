#include "simulation/batched_run.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "editor/listing.h"
#include "machine/tape_view.h"
#include "text/ascii.h"

namespace orv {

namespace {

constexpr int kTopSpeed = 4;

// The core follows the listing page and the tape window as the run moves them one step at a time.
constexpr CoreMode kOnScreen{
    .budget = true, .pageSlots = kListingSlots, .windowCells = kTapeViewCells};
// A program on one page (the end slot past it included) never moves the page: the core follows
// the window alone, on the program translated with every superinstruction.
constexpr CoreMode kOnOnePage{.budget = true, .windowCells = kTapeViewCells};

// Whether the program's entries in the listing are drawn alike whatever the screen showed before:
// none holds a control byte, which the console does not draw, so that the cell keeps whatever stood
// there before (every target of a checked program fits the 14 columns of a slot).
bool ListingDrawsAlike(const MachineState& m) {
  for (int i = 1; i <= m.count; ++i) {
    const Instruction& ins = m.program[i];
    if ((ins.op == OpIf || ins.op == OpWrite) && IsControlByte(ins.symbol)) return false;
  }
  return true;
}

bool TapeHoldsControlByte(const Tape& tape) {
  return std::any_of(tape.begin() + 1, tape.end(), IsControlByte);
}

}  // namespace

BatchedRun::BatchedRun(MachineState& m) {
  if (m.speed != kTopSpeed || m.traceOn) return;
  steps_ = m.con.device().StepsPerPoll();
  if (steps_ <= 1 || !ListingDrawsAlike(m)) return;
  onePage_ = m.count + 1 <= kListingSlots;
  program_.emplace(m.program, m.count, onePage_ ? Fusion::kFull : Fusion::kUnfolded);
}

bool BatchedRun::Turn(MachineState& m) {
  if (!program_) return false;
  if (stepwise_ > 0) {
    --stepwise_;
    return false;
  }
  if (TapeHoldsControlByte(m.tape)) {
    inStep_ = false;
    stepwise_ = steps_;
    return false;
  }
  if (!inStep_ && !ScreenShowsState(m)) {
    stepwise_ = steps_;
    return false;
  }
  inStep_ = true;
  RunBatch(m);
  return true;
}

// The state drawn afresh as the run's turns draw it (with the entry marker erased, as at the start
// of a turn), compared with what the screen shows; the screen is put back as it was.
bool BatchedRun::ScreenShowsState(MachineState& m) {
  const Screen before = m.con.screen();
  for (int16_t x = 1; x < 2 * kTapeViewCells; x += 2) WriteAt(m.con, x, kHeadRow, " ");
  WriteAt(m.con, m.headColumn, kHeadRow, OneChar(kHeadMarker));
  RedrawTape(m);
  DrawListing(m);
  for (int k = 0; k < kListingSlots; ++k) {
    MarkEntry(m, static_cast<int16_t>(m.listTop + k), Mark::kErase, kRunMarker);
  }
  const bool same = m.con.screen().page == before.page;
  if (!same) std::memcpy(m.con.Page(), before.page.data(), before.page.size());
  m.con.GoTo(before.cursorX, before.cursorY);
  return same;
}

// The steps of a batch, and what they would have left on the screen by the end of the last one's
// Step: its head marker erased, the tape window as it stands and the listing page it is on. The
// turn then draws the head's cell, the head marker and the entry marker as after any step.
void BatchedRun::RunBatch(MachineState& m) {
  const int16_t shownColumn = m.headColumn;
  const int16_t shownTop = m.listTop;
  CoreRun run;
  run.pc = m.pc;
  run.head = m.head;
  run.budget = static_cast<uint64_t>(steps_);
  run.listTop = m.listTop;
  run.tapeLeft = m.tapeLeft;
  assert(!onePage_ || m.listTop == 1);  // the run starts on the first page and never leaves it
  const CoreStop stop = onePage_ ? RunThreaded<kOnOnePage>(*program_, m.tape, run)
                                 : RunThreaded<kOnScreen>(*program_, m.tape, run);
  batchSteps_ = run.steps;
  m.pc = run.pc;
  m.head = run.head;
  m.listTop = run.listTop;
  m.tapeLeft = run.tapeLeft;
  m.headColumn = HeadColumnOf(m.head, m.tapeLeft);
  if (stop == CoreStop::kStopped) m.stopRun = true;
  WriteAt(m.con, shownColumn, kHeadRow, " ");
  RedrawTape(m);
  if (m.listTop != shownTop) DrawListing(m);
}

}  // namespace orv
