// The threaded core held to StepCore: a machine to run, what a run leaves, the reference that
// steps with StepCore and does every piece of bookkeeping after every step, and the core in the
// build for each way of watching a run. The core's tests and its fuzzer share it.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "machine/core/step_core.h"
#include "machine/core/threaded_core.h"

namespace orv::test {

// What a run leaves: how it ended, the steps it took and the whole machine.
struct Outcome {
  CoreStop stop = CoreStop::kBudget;
  uint64_t steps = 0;
  int16_t pc = 0, head = 0;
  Tape tape{};
  // Following the screen
  int16_t listTop = 0, tapeLeft = 0;
  // Watching
  uint64_t period = 0, power = 0;
  int16_t savedPc = 0, savedHead = 0;
  uint64_t hash = 0;  // the running tape hash, which must be the tape's

  bool operator==(const Outcome&) const = default;
};

inline std::string Describe(const Outcome& o) {
  return "stop " + std::to_string(static_cast<int>(o.stop)) + ", " + std::to_string(o.steps) +
         " steps, pc " + std::to_string(o.pc) + ", head " + std::to_string(o.head) + ", page " +
         std::to_string(o.listTop) + ", window " + std::to_string(o.tapeLeft) + ", period " +
         std::to_string(o.period) + "/" + std::to_string(o.power) + ", saved " +
         std::to_string(o.savedPc) + "@" + std::to_string(o.savedHead);
}

// Test failures print this rather than the outcome's bytes.
inline void PrintTo(const Outcome& o, std::ostream* os) { *os << Describe(o); }

struct Machine {
  std::vector<Instruction> program;
  std::vector<std::pair<int, uint8_t>> cells;  // what the tape holds besides blanks
  int16_t head = kStartHead;
  int16_t pc = 1;
};

inline std::unique_ptr<ProgramTable> TableOf(const Machine& m) {
  auto table = std::make_unique<ProgramTable>();
  for (std::size_t i = 0; i < m.program.size(); ++i) (*table)[i + 1] = m.program[i];
  return table;
}

inline Outcome Start(const Machine& m) {
  Outcome o;
  o.tape.fill(' ');
  for (const auto& [cell, symbol] : m.cells) o.tape[cell] = symbol;
  o.pc = m.pc;
  o.head = m.head;
  return o;
}

// The screen's listing page and tape window, and a small page and window that the machine crosses
// all the time.
constexpr int kPage = 80, kWindow = 40;
constexpr int kSmallPage = 7, kSmallWindow = 5;

// How a run is watched, for both the reference and the core.
struct Watching {
  std::optional<uint64_t> budget;
  bool watch = false;
  bool view = false;
  bool small = false;       // viewing: the small page and window
  bool windowOnly = false;  // viewing: the window, and the page stays where it is

  int Page() const { return small ? kSmallPage : kPage; }
  int Window() const { return small ? kSmallWindow : kWindow; }
};

// Every way of watching a run within `budget`: the budget alone, with the loop watch, and following
// the screen's page and window (large or small, or the window alone, with or without the watch).
inline std::vector<Watching> WaysWithBudget(uint64_t budget) {
  return {{budget},
          {budget, true},
          {budget, false, true},
          {budget, false, true, true},
          {budget, false, true, false, true},
          {budget, false, true, true, true}};
}

// The reference: StepCore one step at a time, with every piece of bookkeeping done after every
// step exactly as the simulator and the command-line runner do it.
inline Outcome Reference(const Machine& m, const Watching& w) {
  const auto table = TableOf(m);
  const int16_t count = static_cast<int16_t>(m.program.size());
  Outcome o = Start(m);
  o.listTop = static_cast<int16_t>((o.pc - 1) / w.Page() * w.Page() + 1);
  o.tapeLeft =
      static_cast<int16_t>(std::clamp(o.head - w.Window() / 2, 1, TapeCapacity - w.Window() + 1));
  LoopWatch watch;
  watch.Start(o.pc, o.head, o.tape);
  for (;;) {
    if (w.budget && o.steps >= *w.budget) {
      o.stop = CoreStop::kBudget;
      break;
    }
    if (o.pc > count) {
      o.stop = CoreStop::kPastEnd;
      break;
    }
    ++o.steps;
    const int16_t cell = o.head;
    const uint8_t before = o.tape[cell];
    if (StepCore(*table, o.tape, o.head, o.pc)) {
      o.stop = CoreStop::kStopped;
      break;
    }
    if (w.view) {
      if (!w.windowOnly && (o.pc < o.listTop || o.pc >= o.listTop + w.Page())) o.listTop = o.pc;
      if (o.head < o.tapeLeft) o.tapeLeft = o.head;
      if (o.head >= o.tapeLeft + w.Window()) ++o.tapeLeft;
    }
    if (w.watch && watch.Saw(o.pc, o.head, o.tape, cell, before)) {
      o.stop = CoreStop::kLoop;
      break;
    }
  }
  if (!w.view) o.listTop = o.tapeLeft = 0;
  if (w.watch) {
    o.period = watch.period;
    o.power = watch.power;
    o.savedPc = watch.savedPc;
    o.savedHead = watch.savedHead;
    o.hash = TapeHash(o.tape);
  }
  return o;
}

template <CoreMode kMode, Dispatch kDispatch>
Outcome RunCore(ThreadedProgram& tp, const Machine& m, const Watching& w) {
  Outcome o = Start(m);
  CoreRun run;
  run.pc = o.pc;
  run.head = o.head;
  run.budget = w.budget.value_or(0);
  run.listTop = static_cast<int16_t>((o.pc - 1) / w.Page() * w.Page() + 1);
  run.tapeLeft =
      static_cast<int16_t>(std::clamp(o.head - w.Window() / 2, 1, TapeCapacity - w.Window() + 1));
  LoopWatch watch;
  watch.Start(o.pc, o.head, o.tape);
  run.watch = &watch;
  o.stop = RunThreaded<kMode, kDispatch>(tp, o.tape, run);
  o.steps = run.steps;
  o.pc = run.pc;
  o.head = run.head;
  if (kMode.windowCells > 0) {
    o.listTop = run.listTop;
    o.tapeLeft = run.tapeLeft;
  }
  if (kMode.watch) {
    o.period = watch.period;
    o.power = watch.power;
    o.savedPc = watch.savedPc;
    o.savedHead = watch.savedHead;
    o.hash = watch.hash;
  }
  return o;
}

// The core in the build that watches what `w` says.
template <Dispatch kDispatch>
Outcome Fast(ThreadedProgram& tp, const Machine& m, const Watching& w) {
  if (w.view && w.windowOnly) {
    if (w.small)
      return RunCore<CoreMode{.budget = true, .windowCells = kSmallWindow}, kDispatch>(tp, m, w);
    return RunCore<CoreMode{.budget = true, .windowCells = kWindow}, kDispatch>(tp, m, w);
  }
  if (w.view && w.small) {
    return RunCore<CoreMode{true, false, kSmallPage, kSmallWindow}, kDispatch>(tp, m, w);
  }
  if (w.view) return RunCore<CoreMode{true, false, kPage, kWindow}, kDispatch>(tp, m, w);
  if (w.watch && w.budget) return RunCore<CoreMode{true, true}, kDispatch>(tp, m, w);
  if (w.watch) return RunCore<CoreMode{false, true}, kDispatch>(tp, m, w);
  if (w.budget) return RunCore<CoreMode{true, false}, kDispatch>(tp, m, w);
  return RunCore<CoreMode{}, kDispatch>(tp, m, w);
}

}  // namespace orv::test
