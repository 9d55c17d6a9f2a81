#include "simulation/run.h"

#include "console/dialog_box.h"
#include "console/key_filter.h"
#include "console/menu_bar.h"
#include "editor/editor.h"
#include "editor/listing.h"
#include "machine/core/run_end.h"
#include "machine/step.h"
#include "machine/tape_view.h"
#include "simulation/batched_run.h"
#include "simulation/run_record.h"

namespace orv {

namespace {

// In trace mode each turn waits for one of these: Enter steps, Esc ends the run.
constexpr KeySet kTraceKeys = {key::kEnter, key::kEsc};

// Each speed below the top one adds this much pause after every step.
constexpr int kPausePerSpeedMs = 30;
constexpr int kTopSpeed = 4;

// Step stopped the machine on instruction pc (a halt, or a move off the tape): show where and why,
// then start the next run from the top.
void ReportStop(MachineState& m) {
  MarkEntry(m, m.pc, Mark::kDraw, kRunMarker);
  UpdateTapeView(m);
  const uint8_t op = m.program[m.pc].op;
  if (op == OpRight || op == OpLeft) {
    MessageBox(m.con, m.dialogSave, kOffTheTapeWords);
  } else if (op == OpHalt) {
    MessageBox(m.con, m.dialogSave, kHaltedWords);
  }
  MarkEntry(m, m.pc, Mark::kErase, kRunMarker);
  m.pc = 1;
}

// The key of this turn: one character that was already waiting (an extended key gives its two
// halves on two turns), or in trace mode a fresh Enter or Esc. 0 when there is none.
uint8_t TurnKey(MachineState& m) {
  uint8_t key = 0;
  if (m.con.KeyPressed()) {
    const bool scanHalf = m.con.ScanPending();
    key = m.con.ReadKey();
    // A run takes no Ctrl-Z: it suspends the program, which runs on after fg.
    if (!scanHalf && key == key::Ctrl('Z')) m.con.Suspend();
  }
  if (m.traceOn) key = ReadKeyIn(m.con, kTraceKeys, m.extendedKey, false);
  return key;
}

void RunLoop(MachineState& m, RunRecord* record) {
  // The speed cannot change while the program runs: no menu is open meanwhile.
  const int pauseMs = (kTopSpeed - m.speed) * kPausePerSpeedMs;
  BatchedRun batched(m);
  do {
    const uint8_t key = TurnKey(m);
    MarkEntry(m, m.pc, Mark::kErase, kRunMarker);
    m.stopRun = key == key::kEsc || m.pc > m.count;
    if (m.stopRun) {
      if (record) record->Flush(m);
      return;
    }
    uint64_t steps = 1;
    if (batched.Turn(m)) {
      steps = batched.batchSteps();
    } else {
      Step(m, m.pc);
    }
    if (record) record->Stepped(m, steps);
    if (m.stopRun) ReportStop(m);
    UpdateTapeView(m);
    if (m.pc < m.listTop || m.pc > m.listTop + (kListingSlots - 1)) {
      m.listTop = m.pc;
      DrawListing(m);
    }
    if (!m.stopRun) MarkEntry(m, m.pc, Mark::kDraw, kRunMarker);
    // No call at all at the top speed: a delay is a moment the terminal shows the screen.
    if (pauseMs > 0) m.con.Delay(pauseMs);
  } while (!m.stopRun);
}

}  // namespace

void RunProgram(MachineState& m, RunRecord* record) {
  if (m.count == 0) return;
  if (!m.checked) {
    CheckProgram(m);
    if (m.jumpError) {
      EditProgram(m);
      return;
    }
  }
  // The label stays highlighted while the program runs.
  HighlightBarLabel(m.con, BarItem::kRun);
  UpdateTapeView(m);
  m.listTop = PageTopOf(m.pc);
  DrawListing(m);
  MarkEntry(m, m.pc, Mark::kDraw, kRunMarker);

  if (record) record->Begin(m);
  RunLoop(m, record);

  if (m.pc > m.count) {
    MessageBox(m.con, m.dialogSave, kNoHaltWords);
    m.pc = 1;
  }
  DrawBarLabel(m.con, BarItem::kRun);
  DrawListing(m);
  if (record) record->End(m);
}

void RunProgram(MachineState& m) { RunProgram(m, nullptr); }

}  // namespace orv
