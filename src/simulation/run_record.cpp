#include "simulation/run_record.h"

#include <algorithm>
#include <cstring>

#include "console/screen.h"
#include "editor/listing.h"
#include "machine/tape_view.h"

namespace orv {

namespace {

// Draws in the colours a run draws in for as long as it lives; then the bar that waits gets its
// own colours and its cursor back.
class InRunColors {
 public:
  explicit InRunColors(Console& con)
      : con_(con),
        attribute_(con.Attribute()),
        cursorX_(con.screen().cursorX),
        cursorY_(con.screen().cursorY) {
    NormalColors(con);
  }
  ~InRunColors() {
    con_.TextColor(attribute_ & 0x0F);
    con_.TextBackground(attribute_ >> 4);
    con_.GoTo(cursorX_, cursorY_);
  }
  InRunColors(const InRunColors&) = delete;
  InRunColors& operator=(const InRunColors&) = delete;

 private:
  Console& con_;
  const uint8_t attribute_;
  const int cursorX_, cursorY_;
};

}  // namespace

bool RunRecord::Unchanged(const MachineState& m) const {
  return ended_ && m.checked && m.count == count_ && Now(m) == left_ &&
         std::memcmp(&m.program[1], &program_[1], sizeof(Instruction) * count_) == 0;
}

void RunRecord::Begin(const MachineState& m) {
  // Going on from a step of the last run: the same run, without the steps after that one. A run
  // that starts anywhere else (after the run's end the program counter is back at the top) is a
  // new one.
  if (Unchanged(m) && m.pc == positionPc_) {
    history_.GoOnFrom(position_, Now(m));
    steps_ = position_;
  } else {
    history_.Start(m.program, m.count, Now(m));
    steps_ = 0;
    program_ = m.program;
    count_ = m.count;
  }
  pending_ = 0;
  ended_ = false;
  marked_ = 0;
}

void RunRecord::Flush(const MachineState& m) {
  steps_ += pending_;
  pending_ = 0;
  history_.Reached(steps_, Now(m));
}

void RunRecord::End(const MachineState& m) {
  if (!history_.started()) return;
  endPc_ = m.pc;
  position_ = history_.last();
  positionPc_ = history_.LastState().pc;
  left_ = Now(m);
  ended_ = true;
}

bool RunRecord::Usable(const MachineState& m) const { return !inCommand_ && Unchanged(m); }

bool RunRecord::GoTo(MachineState& m, uint64_t step) {
  if (!Usable(m)) return false;
  step = std::min(step, last());
  const MachineAt at = history_.At(step);

  const InRunColors colors(m.con);

  if (marked_ != 0) MarkEntry(m, marked_, Mark::kErase, kRunMarker);
  if (m.headColumn >= 1 && m.headColumn <= 80) WriteAt(m.con, m.headColumn, kHeadRow, " ");
  m.tape = at.tape;
  m.head = at.head;
  // At the last step the next run starts where the run's end put the program counter (the top,
  // after a halt); at any other, on the instruction the run would have taken next.
  m.pc = step == last() ? endPc_ : at.pc;

  // The view moves as little as it can to keep the head in sight, as a run scrolls it.
  if (m.head < m.tapeLeft) m.tapeLeft = m.head;
  if (m.head > m.tapeLeft + kTapeViewCells - 1) {
    m.tapeLeft = static_cast<int16_t>(m.head - (kTapeViewCells - 1));
  }
  m.headColumn = HeadColumnOf(m.head, m.tapeLeft);
  RedrawTape(m);
  UpdateTapeView(m);

  if (at.pc < m.listTop || at.pc > m.listTop + (kListingSlots - 1)) {
    m.listTop = PageTopOf(at.pc);
    DrawListing(m);
  }
  MarkEntry(m, at.pc, Mark::kDraw, kRunMarker);
  marked_ = at.pc;

  position_ = step;
  positionPc_ = at.pc;
  left_ = Now(m);
  return true;
}

void RunRecord::CommandStarts(MachineState& m) {
  inCommand_ = true;
  if (marked_ == 0 || !ended_) return;
  const InRunColors colors(m.con);
  MarkEntry(m, marked_, Mark::kErase, kRunMarker);
}

}  // namespace orv
