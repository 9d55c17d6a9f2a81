// What a run of the threaded core is given and gives back: the build it runs in (CoreMode), the
// registers it starts from and ends in (CoreRun), why it stopped (CoreStop), and the watch for a
// state that comes back (LoopWatch), which a run stepped with StepCore keeps the same way.
#pragma once

#include <cstdint>

#include "machine/core/program.h"
#include "machine/core/tape_hash.h"

namespace orv {

// What a build of the core watches besides the machine.
struct CoreMode {
  bool budget = false;  // stop after CoreRun::budget steps
  bool watch = false;   // stop when the machine comes back to a state (CoreRun::watch)
  // Above 0: follow the listing page of this many instructions and the tape window of this many
  // cells as a run on the screen moves them, one step at a time. The window needs a budget; the
  // page needs the window too and a program translated without folded gotos. A run that cannot
  // leave its page (the whole program is on it) follows the window alone, on any translation.
  int pageSlots = 0;
  int windowCells = 0;
};

// Brent's cycle finding over the whole state: a saved state (the tortoise) jumps to the running one
// whenever the steps since its last jump reach a power of two; the first time the running state
// equals it again, those steps are the period. The hash tells most states apart at once; the tapes
// decide.
struct LoopWatch {
  uint64_t hash = 0;  // the running tape's
  int16_t savedPc = 0;
  int16_t savedHead = 0;
  uint64_t savedHash = 0;
  uint64_t period = 0;  // steps since the last jump
  uint64_t power = 1;
  Tape savedTape{};

  // Watches from the state a run starts in.
  void Start(int16_t pc, int16_t head, const Tape& tape) {
    hash = TapeHash(tape);
    savedPc = pc;
    savedHead = head;
    savedHash = hash;
    savedTape = tape;
    period = 0;
    power = 1;
  }

  // The same watch kept one step at a time, for a run that steps with StepCore: `cell` held
  // `before` until the step that has just led to (pc, head, tape). True when that state is the
  // saved one.
  bool Saw(int16_t pc, int16_t head, const Tape& tape, int cell, uint8_t before) {
    hash += HashChange(cell, before, tape[cell]);
    ++period;
    if (pc == savedPc && head == savedHead && hash == savedHash && tape == savedTape) return true;
    if (period == power) {
      savedPc = pc;
      savedHead = head;
      savedHash = hash;
      savedTape = tape;
      power *= 2;
      period = 0;
    }
    return false;
  }
};

// The registers of a run, going in and coming out.
struct CoreRun {
  int16_t pc = 1;  // 1..count + 1
  int16_t head = kStartHead;
  uint64_t budget = 0;         // with a budget: the most steps to take
  uint64_t steps = 0;          // out: the steps taken
  int16_t listTop = 1;         // following the page: its first instruction (pc must be on it)
  int16_t tapeLeft = 1;        // following the window: its first cell (the head must be in it)
  LoopWatch* watch = nullptr;  // watching
};

enum class CoreStop : uint8_t {
  kStopped,  // a halt, or a move off the tape; pc stays on that instruction
  kPastEnd,  // pc went past the last instruction
  kBudget,   // the budget ran out
  kLoop,     // the state after the last step is the watch's saved state
};

}  // namespace orv
