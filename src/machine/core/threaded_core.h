// The machine at full speed: the program translated once into slots that hold their own handler
// and their successors (threaded_program.h), and executed with one indirect jump per handler.
// Superinstructions do the work of several instructions in one slot:
//
//   chain               a run of ifs: one lookup on the symbol under the head
//   move + if           a move and the if right after it (the scan loops: right, if ' ' n), or
//                       the if that the gotos after it lead to (a Turing machine's next state)
//   move + chain        a move and the chain of ifs right after it (a counter's left before it)
//   write + move        a write and the move right after it
//   write + move + if   a write, then (through any gotos) a move with its if: one transition of
//                       a Turing machine
//   move back           a write, its move (or its move and if) and the move back onto the cell
//                       just written: what the if or chain there does is known beforehand
//   if writes           a move and an if whose two ways each write and meet at the same move;
//                       a row of them that each come back to the head's cell reads and writes
//                       that cell once
//   folded goto         a goto taken along by whatever leads to it, at most kMaxFolds in a row
//   scan                a move and an if that jumps back to it: the rounds over a block of the
//                       if's symbol counted by a search for the block's end, eight cells at a time
//   seek                a move and an if whose other way goes back to it: the same search for
//                       the next cell that holds the symbol
//
// StepCore stays the definition of what a step does; this core takes the same steps, many at a
// time, and the tests and a fuzzer hold it to StepCore.
//
// The run is a table of slot kinds, one list (slot_kinds.h) that names each kind's handler: one
// function of the run's registers (CoreRegisters, threaded_handlers.h) that takes the slot's steps
// and says where the run goes next, a move's two directions in one definition (Toward). The
// function that runs them, RunThreaded, only dispatches: its table of handler addresses, its
// switch and its labels are made from the list, and it holds the jumps between them and the
// bookkeeping every handler ends in.
//
// Besides the plain run, the core can run within a budget of steps, follow the listing page and the
// tape window that a run on the screen would show, and watch for a state that comes back (Brent's
// cycle finding). Each of these is a build of its own (CoreMode), so that a plain run tests nothing
// it does not need and every counter of the others stays in a register.
#pragma once

#include <cassert>
#include <cstdint>
#include <iterator>

#include "machine/core/core_run.h"
#include "machine/core/slot_kinds.h"
#include "machine/core/threaded_handlers.h"
#include "machine/core/threaded_program.h"

// GNU C++ can jump to the address of a label; elsewhere (and in the web build, where WebAssembly
// has no indirect jumps) each handler goes back to a switch on the slot's kind.
#if defined(__GNUC__) && !defined(__wasm__) && !defined(ORV_NO_COMPUTED_GOTO)
#define ORV_COMPUTED_GOTO 1
#else
#define ORV_COMPUTED_GOTO 0
#endif

// GCC merges handlers' identical tails, and with them their indirect jumps: one jump for all
// handlers is one that the processor cannot predict.
#if defined(__GNUC__) && !defined(__clang__)
#define ORV_KEEP_JUMPS_APART __attribute__((optimize("no-crossjumping")))
#else
#define ORV_KEEP_JUMPS_APART
#endif

namespace orv {

enum class Dispatch : uint8_t {
  kThreaded,  // each handler jumps straight to the next slot's handler
  kSwitch,    // each handler goes back to a switch on the next slot's kind
};
inline constexpr Dispatch kDefaultDispatch =
    ORV_COMPUTED_GOTO ? Dispatch::kThreaded : Dispatch::kSwitch;

// The end of every handler: on to the label that the handler's Then names. In the threaded
// dispatch the next slot's handler is jumped to at the end of each handler, so that every handler
// has its own indirect jump to predict.
#if ORV_COMPUTED_GOTO
#define ORV_JUMP_TO_HANDLER() goto* r.slot->handler
#else
#define ORV_JUMP_TO_HANDLER() goto dispatch
#endif
#define ORV_NEXT_HANDLER()                            \
  do {                                                \
    if constexpr (kDispatch == Dispatch::kThreaded) { \
      ORV_JUMP_TO_HANDLER();                          \
    } else {                                          \
      goto dispatch;                                  \
    }                                                 \
  } while (false)
#define ORV_GO(then)                                                \
  do {                                                              \
    switch (then) {                                                 \
      case threaded_core_detail::Then::kNext: ORV_NEXT_HANDLER();   \
      case threaded_core_detail::Then::kJumped: ORV_NEXT_HANDLER(); \
      case threaded_core_detail::Then::kAlone: goto single;         \
      case threaded_core_detail::Then::kMatch: goto match;          \
      case threaded_core_detail::Then::kSave: goto save;            \
      case threaded_core_detail::Then::kOut: goto out;              \
    }                                                               \
    __builtin_unreachable();                                        \
  } while (false)

// Label addresses and jumps to them are GNU extensions, which -Wpedantic would flag one by one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
// Each build leaves out the handlers of what it does not watch, and with them some jumps.
#pragma GCC diagnostic ignored "-Wunused-label"
#ifdef __clang__
#pragma clang diagnostic ignored "-Wgnu-label-as-value"
#endif

// Runs `program` on `tape` from run.pc and run.head until the machine stops, goes past its last
// instruction, or what kMode watches says stop; leaves the registers in `run`. Needs
// 1 <= run.pc <= count + 1 and 1 <= run.head <= 1000.
template <CoreMode kMode, Dispatch kDispatch = kDefaultDispatch>
ORV_KEEP_JUMPS_APART CoreStop RunThreaded(ThreadedProgram& program, Tape& tape, CoreRun& run) {
  // What the list of slot kinds passes to the handlers.
  using threaded_core_detail::kBack;
  using threaded_core_detail::kCounted;
  using threaded_core_detail::kLeftward;
  using threaded_core_detail::kLoaded;
  using threaded_core_detail::kRightward;
  using threaded_core_detail::kSeek;
  using threaded_core_detail::kSweep;
  static_assert(kMode.windowCells == 0 || kMode.budget,
                "a run that follows the screen goes in batches of a budget");
  static_assert(kMode.pageSlots == 0 || kMode.windowCells > 0,
                "a run that follows the page follows the window too");
  static_assert(kDispatch == Dispatch::kSwitch || ORV_COMPUTED_GOTO,
                "this compiler has no jumps to label addresses");
  assert(run.pc >= 1 && run.pc <= program.count() + 1);
  assert(run.head >= 1 && run.head <= TapeCapacity);
  assert(kMode.pageSlots == 0 || program.fusion() != Fusion::kFull);
  assert(!kMode.watch || run.watch);

#if ORV_COMPUTED_GOTO
  if constexpr (kDispatch == Dispatch::kThreaded) {
#define ORV_SLOT_ADDRESS(name, ...) &&on_##name,
    static void* const kHandlers[] = {ORV_SLOT_KINDS(ORV_SLOT_ADDRESS)};
#undef ORV_SLOT_ADDRESS
    static_assert(std::size(kHandlers) == kSlotKinds);
    program.Bind(kHandlers);
  }
#endif

  threaded_core_detail::CoreRegisters<kMode> r(program, tape, run);
  goto dispatch;

dispatch:
  switch (r.slot->kind) {
#define ORV_SLOT_CASE(name, ...) \
  case SlotKind::k##name: goto on_##name;
    ORV_SLOT_KINDS(ORV_SLOT_CASE)
#undef ORV_SLOT_CASE
  }
  goto on_Unknown;

  // clang-format off
#define ORV_SLOT_LABEL(name, handler, ...) on_##name: ORV_GO(r.handler);
  // clang-format on
  ORV_SLOT_KINDS(ORV_SLOT_LABEL)
#undef ORV_SLOT_LABEL
single:
  ORV_GO(r.Alone());
match:
  ORV_GO(r.Match());
save:
  ORV_GO(r.Save());

out:
  r.Leave(run);
  return r.stop;
}

#pragma GCC diagnostic pop

#undef ORV_JUMP_TO_HANDLER
#undef ORV_NEXT_HANDLER
#undef ORV_GO

}  // namespace orv
