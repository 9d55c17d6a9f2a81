// The machine at full speed: the program translated once into slots that hold their own handler
// and their successors, and executed with one indirect jump per handler. Superinstructions do the
// work of several instructions in one slot: a run of ifs is one lookup on the symbol under the
// head, a move takes the if or the chain after it along, a write its move and that move's if (one
// transition of a Turing machine), and a goto is folded into whatever leads to it. StepCore stays
// the definition of what a step does; this core takes the same steps, many at a time, and the tests
// and a fuzzer hold it to StepCore.
//
// Besides the plain run, the core can run within a budget of steps, follow the listing page and the
// tape window that a run on the screen would show, and watch for a state that comes back (Brent's
// cycle finding). Each of these is a build of its own (CoreMode), so that a plain run tests nothing
// it does not need and every counter of the others stays in a register.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "machine/core/program.h"
#include "machine/core/tape_hash.h"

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

// What a slot does. The first eight are the instructions as they stand (and the end slot past the
// last one); the others do the work of several instructions at once.
enum class SlotKind : uint8_t {
  kGoto,
  kIf,
  kRight,
  kLeft,
  kHalt,
  kWrite,
  kUnknown,  // an op outside the known kinds: changes nothing, so it repeats for ever
  kEnd,      // past the last instruction
  kIfChain,  // two or more ifs in a row
  kWriteRight,
  kWriteLeft,
  kRightIf,  // a move and the if right after it
  kLeftIf,
  kRightChain,  // a move and the chain of ifs right after it
  kLeftChain,
  kWriteRightIf,  // a write, a move and an if: one transition of a Turing machine
  kWriteLeftIf,
};
inline constexpr int kSlotKinds = 17;

// How much the translation fuses.
enum class Fusion : uint8_t {
  kFull,      // every superinstruction, gotos folded into what leads to them
  kUnfolded,  // the same without folding gotos: the instructions a fused slot passes through are
              // exactly those that follow it, so a run that follows the listing page can tell
              // whether they are on the page
  kNone,      // one instruction a slot
};

// The longest chain of ifs that one lookup covers; a longer run of ifs is several chains.
inline constexpr int kMaxChain = 32;
// A goto is folded into what leads to it at most this many times in a row, so that a cycle of
// gotos still takes a bounded number of steps per slot.
inline constexpr int kMaxFolds = 4;
// No slot takes more instructions than this: a move, a chain, and the gotos folded behind it.
inline constexpr unsigned kMaxSlotSteps = 64;
static_assert(1 + kMaxChain + kMaxFolds < kMaxSlotSteps);

// Where a chain of ifs goes for each symbol under the head: the slot it reaches and how many
// instructions it takes to get there (the ifs up to the one that matches, and any gotos folded
// behind it), packed into 32 bits so that the lookup is one load.
struct ChainLookup {
  static constexpr uint32_t kSlotBits = 12;  // slot numbers up to 4095
  static constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
  static constexpr uint32_t Pack(int slot, int steps) {
    return static_cast<uint32_t>(slot) | static_cast<uint32_t>(steps) << kSlotBits;
  }
  std::array<uint32_t, 256> to{};
};
static_assert(ProgramCapacity + 1 <= static_cast<int>(ChainLookup::kSlotMask));

// One instruction, translated. Slot i stands for instruction i; slot count + 1 is the end.
struct Slot {
  void* handler = nullptr;     // the label of `kind` in the build of the core that last ran it
  const Slot* next = nullptr;  // where it goes on (for an if: when the symbol does not match)
  union {
    const Slot* jump = nullptr;  // an if: where it goes when the symbol matches
    const ChainLookup* chain;    // a chain of ifs: its lookup
  };
  // The instruction itself, for running it alone.
  int16_t target = 0;
  uint8_t op = 0;
  uint8_t symbol = 0;
  SlotKind kind = SlotKind::kEnd;
  uint8_t steps = 1;      // instructions executed on the way to `next`
  uint8_t jumpSteps = 1;  // instructions executed on the way to `jump`
  uint8_t ifSymbol = 0;   // a slot that ends in an if: the if's symbol
};
// Half a cache line where pointers take 8 bytes (a 32-bit target, WebAssembly, packs it smaller).
static_assert(sizeof(void*) != 8 || sizeof(Slot) == 32);

class ThreadedProgram {
 public:
  // program[1..count] must have passed the check: every goto and if lands on one of its
  // instructions.
  ThreadedProgram(const ProgramTable& program, int16_t count, Fusion fusion = Fusion::kFull);
  ThreadedProgram(const ThreadedProgram&) = delete;
  ThreadedProgram& operator=(const ThreadedProgram&) = delete;
  // The slots point at each other and at the lookups; moving the vectors keeps their addresses.
  ThreadedProgram(ThreadedProgram&&) = default;
  ThreadedProgram& operator=(ThreadedProgram&&) = default;

  int16_t count() const { return count_; }
  Fusion fusion() const { return fusion_; }
  Slot* slots() { return slots_.data(); }

  // Gives every slot the handler address of its kind from one build of the core, unless it has
  // them already.
  void Bind(void* const* handlers) {
    if (bound_ == handlers) return;
    for (Slot& s : slots_) s.handler = handlers[static_cast<int>(s.kind)];
    bound_ = handlers;
  }

 private:
  int16_t count_;
  Fusion fusion_;
  std::vector<Slot> slots_;
  std::vector<ChainLookup> chains_;
  void* const* bound_ = nullptr;
};

// What a build of the core watches besides the machine.
struct CoreMode {
  bool budget = false;  // stop after CoreRun::budget steps
  bool watch = false;   // stop when the machine comes back to a state (CoreRun::watch)
  // Above 0: follow the listing page of this many instructions and the tape window of this many
  // cells as a run on the screen moves them, one step at a time (needs a budget and a program
  // translated without folded gotos).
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

// The handlers below share the run's registers through these, so that each reads as the step it
// takes. They are undefined again after the core.
#if ORV_COMPUTED_GOTO
#define ORV_JUMP_TO_HANDLER() goto * slot->handler
#else
#define ORV_JUMP_TO_HANDLER() goto dispatch
#endif

#define ORV_NEXT()                                    \
  do {                                                \
    if constexpr (kDispatch == Dispatch::kThreaded) { \
      ORV_JUMP_TO_HANDLER();                          \
    } else {                                          \
      goto dispatch;                                  \
    }                                                 \
  } while (false)

// `k` instructions were executed and the machine goes on at `to`.
#define ORV_ADVANCE(to, k)                                                         \
  do {                                                                             \
    const Slot* const to_ = (to);                                                  \
    const unsigned k_ = (k);                                                       \
    if constexpr (kBudget) {                                                       \
      left -= k_;                                                                  \
    } else {                                                                       \
      steps += k_;                                                                 \
    }                                                                              \
    if constexpr (kView) {                                                         \
      if (static_cast<std::size_t>(to_ - page) >= kPageSlots) page = to_;          \
    }                                                                              \
    slot = to_;                                                                    \
    if constexpr (kWatch) {                                                        \
      period += k_;                                                                \
      if (slot == savedSlot && cell == savedCell && hash == savedHash) goto match; \
      if (period == power) goto save;                                              \
    }                                                                              \
    ORV_NEXT();                                                                    \
  } while (false)

// A slot that takes several instructions at once may take them only if the budget lasts, if none
// of the states it passes through could matter to the watch (each of them holds the tape hash `h`)
// and if they all lie on the page (within `span` slots after this one). Otherwise the slot's own
// instruction runs alone. The budget and the watch's next jump are judged by the most any slot
// takes, so that a slot need not work out what it takes before it knows it may.
#define ORV_NEED()                           \
  do {                                       \
    if constexpr (kBudget) {                 \
      if (left < kMaxSlotSteps) goto single; \
    }                                        \
  } while (false)
#define ORV_WATCH_GUARD(several, h)                                                        \
  do {                                                                                     \
    if constexpr (kWatch) {                                                                \
      if ((several) && (period + kMaxSlotSteps >= power || (h) == savedHash)) goto single; \
    }                                                                                      \
  } while (false)
#define ORV_VIEW_GUARD(span)                                                         \
  do {                                                                               \
    if constexpr (kView) {                                                           \
      if (static_cast<std::size_t>(slot - page) + (span) >= kPageSlots) goto single; \
    }                                                                                \
  } while (false)
#define ORV_MOVED_RIGHT()                          \
  do {                                             \
    if constexpr (kView) {                         \
      if (cell - window >= kWindowCells) ++window; \
    }                                              \
  } while (false)
#define ORV_MOVED_LEFT()                \
  do {                                  \
    if constexpr (kView) {              \
      if (cell < window) window = cell; \
    }                                   \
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
  constexpr bool kBudget = kMode.budget;
  constexpr bool kWatch = kMode.watch;
  constexpr bool kView = kMode.pageSlots > 0;
  constexpr std::size_t kPageSlots = static_cast<std::size_t>(kMode.pageSlots);
  constexpr std::ptrdiff_t kWindowCells = kMode.windowCells;
  static_assert(!kView || (kBudget && kMode.windowCells > 0),
                "a run that follows the screen goes in batches of a budget");
  static_assert(kDispatch == Dispatch::kSwitch || ORV_COMPUTED_GOTO,
                "this compiler has no jumps to label addresses");
  assert(run.pc >= 1 && run.pc <= program.count() + 1);
  assert(run.head >= 1 && run.head <= TapeCapacity);
  assert(!kView || program.fusion() != Fusion::kFull);
  assert(!kWatch || run.watch);

#if ORV_COMPUTED_GOTO
  if constexpr (kDispatch == Dispatch::kThreaded) {
    // In the order of SlotKind.
    static void* const kHandlers[] = {
        &&on_goto,          &&on_if,          &&on_right,      &&on_left,
        &&on_halt,          &&on_write,       &&on_unknown,    &&on_end,
        &&on_if_chain,      &&on_write_right, &&on_write_left, &&on_right_if,
        &&on_left_if,       &&on_right_chain, &&on_left_chain, &&on_write_right_if,
        &&on_write_left_if,
    };
    static_assert(std::size(kHandlers) == kSlotKinds);
    program.Bind(kHandlers);
  }
#endif

  const Slot* const base = program.slots();
  const Slot* slot = base + run.pc;
  uint8_t* const zero = tape.data();
  uint8_t* const first = zero + 1;
  uint8_t* const last = zero + TapeCapacity;
  uint8_t* cell = zero + run.head;
  [[maybe_unused]] uint64_t steps = 0;
  [[maybe_unused]] uint64_t left = run.budget;
  [[maybe_unused]] const Slot* page = base + run.listTop;
  [[maybe_unused]] uint8_t* window = zero + run.tapeLeft;
  LoopWatch* const watch = run.watch;
  [[maybe_unused]] uint64_t hash = kWatch ? watch->hash : 0;
  [[maybe_unused]] const Slot* savedSlot = kWatch ? base + watch->savedPc : nullptr;
  [[maybe_unused]] const uint8_t* savedCell = kWatch ? zero + watch->savedHead : nullptr;
  [[maybe_unused]] uint64_t savedHash = kWatch ? watch->savedHash : 0;
  [[maybe_unused]] uint64_t period = kWatch ? watch->period : 0;
  [[maybe_unused]] uint64_t power = kWatch ? watch->power : 1;
  CoreStop stop = CoreStop::kBudget;
  goto dispatch;

dispatch:
  switch (slot->kind) {
    case SlotKind::kGoto: goto on_goto;
    case SlotKind::kIf: goto on_if;
    case SlotKind::kRight: goto on_right;
    case SlotKind::kLeft: goto on_left;
    case SlotKind::kHalt: goto on_halt;
    case SlotKind::kWrite: goto on_write;
    case SlotKind::kUnknown: goto on_unknown;
    case SlotKind::kEnd: goto on_end;
    case SlotKind::kIfChain: goto on_if_chain;
    case SlotKind::kWriteRight: goto on_write_right;
    case SlotKind::kWriteLeft: goto on_write_left;
    case SlotKind::kRightIf: goto on_right_if;
    case SlotKind::kLeftIf: goto on_left_if;
    case SlotKind::kRightChain: goto on_right_chain;
    case SlotKind::kLeftChain: goto on_left_chain;
    case SlotKind::kWriteRightIf: goto on_write_right_if;
    case SlotKind::kWriteLeftIf: goto on_write_left_if;
  }
  goto on_unknown;

on_goto : {
  const unsigned k = kView ? 1 : slot->steps;
  ORV_NEED();
  ORV_WATCH_GUARD(k > 1, hash);
  ORV_ADVANCE(slot->next, k);
}

on_if : {
  if (*cell == slot->symbol) {
    const unsigned k = kView ? 1 : slot->jumpSteps;
    ORV_NEED();
    ORV_WATCH_GUARD(k > 1, hash);
    ORV_ADVANCE(slot->jump, k);
  }
  const unsigned k = kView ? 1 : slot->steps;
  ORV_NEED();
  ORV_WATCH_GUARD(k > 1, hash);
  ORV_ADVANCE(slot->next, k);
}

on_right : {
  const unsigned k = kView ? 1 : slot->steps;
  ORV_NEED();
  ORV_WATCH_GUARD(k > 1, hash);
  if (cell == last) goto stopped;
  ++cell;
  ORV_MOVED_RIGHT();
  ORV_ADVANCE(slot->next, k);
}

on_left : {
  const unsigned k = kView ? 1 : slot->steps;
  ORV_NEED();
  ORV_WATCH_GUARD(k > 1, hash);
  if (cell == first) goto stopped;
  --cell;
  ORV_MOVED_LEFT();
  ORV_ADVANCE(slot->next, k);
}

on_halt : {
  ORV_NEED();
  goto stopped;
}

on_write : {
  const unsigned k = kView ? 1 : slot->steps;
  const uint8_t symbol = slot->symbol;
  uint64_t after = hash;
  if constexpr (kWatch) after += HashChange(static_cast<int>(cell - zero), *cell, symbol);
  ORV_NEED();
  ORV_WATCH_GUARD(k > 1, after);
  *cell = symbol;
  hash = after;
  ORV_ADVANCE(slot->next, k);
}

on_unknown : {
  if constexpr (kWatch) {
    goto single;  // each repeat is a state the watch must see
  } else if constexpr (kBudget) {
    left = 0;  // nothing ever changes: the rest of the budget goes here
    goto budget_out;
  } else {
    ++steps;
    ORV_NEXT();
  }
}

on_end : {
  // A budget that has run out is seen first, as before any other step.
  if constexpr (kBudget) {
    if (left == 0) goto budget_out;
  }
  stop = CoreStop::kPastEnd;
  goto out;
}

on_if_chain : {
  const uint32_t to = slot->chain->to[*cell];
  const unsigned k = to >> ChainLookup::kSlotBits;
  ORV_NEED();
  ORV_WATCH_GUARD(k > 1, hash);
  ORV_VIEW_GUARD(k - 1);
  ORV_ADVANCE(base + (to & ChainLookup::kSlotMask), k);
}

on_write_right : {
  const unsigned k = kView ? 2 : slot->steps;
  const uint8_t symbol = slot->symbol;
  uint64_t after = hash;
  if constexpr (kWatch) after += HashChange(static_cast<int>(cell - zero), *cell, symbol);
  ORV_NEED();
  ORV_WATCH_GUARD(k > 1, after);
  ORV_VIEW_GUARD(1);
  *cell = symbol;
  hash = after;
  if (cell == last) {
    // The write is done, and the right stops the machine.
    slot = slot + 1;
    if constexpr (kBudget) {
      left -= 2;
    } else {
      steps += 2;
    }
    if constexpr (kWatch) ++period;  // the state after the write
    stop = CoreStop::kStopped;
    goto out;
  }
  ++cell;
  ORV_MOVED_RIGHT();
  ORV_ADVANCE(slot->next, k);
}

on_write_left : {
  const unsigned k = kView ? 2 : slot->steps;
  const uint8_t symbol = slot->symbol;
  uint64_t after = hash;
  if constexpr (kWatch) after += HashChange(static_cast<int>(cell - zero), *cell, symbol);
  ORV_NEED();
  ORV_WATCH_GUARD(k > 1, after);
  ORV_VIEW_GUARD(1);
  *cell = symbol;
  hash = after;
  if (cell == first) {
    slot = slot + 1;
    if constexpr (kBudget) {
      left -= 2;
    } else {
      steps += 2;
    }
    if constexpr (kWatch) ++period;  // the state after the write
    stop = CoreStop::kStopped;
    goto out;
  }
  --cell;
  ORV_MOVED_LEFT();
  ORV_ADVANCE(slot->next, k);
}

// The move, then the if on the cell it reaches.
on_right_if : {
  ORV_NEED();
  ORV_WATCH_GUARD(true, hash);
  ORV_VIEW_GUARD(1);
  if (cell == last) goto stopped;
  ++cell;
  ORV_MOVED_RIGHT();
  if (*cell == slot->ifSymbol) ORV_ADVANCE(slot->jump, kView ? 2 : slot->jumpSteps);
  ORV_ADVANCE(slot->next, kView ? 2 : slot->steps);
}

on_left_if : {
  ORV_NEED();
  ORV_WATCH_GUARD(true, hash);
  ORV_VIEW_GUARD(1);
  if (cell == first) goto stopped;
  --cell;
  ORV_MOVED_LEFT();
  if (*cell == slot->ifSymbol) ORV_ADVANCE(slot->jump, kView ? 2 : slot->jumpSteps);
  ORV_ADVANCE(slot->next, kView ? 2 : slot->steps);
}

// The write, the move, then the if on the cell the move reaches. A move that would stop the
// machine leaves the write to run alone, and the slots after it go on from there.
on_write_right_if : {
  const uint8_t symbol = slot->symbol;
  uint64_t after = hash;
  if constexpr (kWatch) after += HashChange(static_cast<int>(cell - zero), *cell, symbol);
  ORV_NEED();
  ORV_WATCH_GUARD(true, after);
  ORV_VIEW_GUARD(2);
  if (cell == last) goto single;
  *cell = symbol;
  hash = after;
  ++cell;
  ORV_MOVED_RIGHT();
  if (*cell == slot->ifSymbol) ORV_ADVANCE(slot->jump, kView ? 3 : slot->jumpSteps);
  ORV_ADVANCE(slot->next, kView ? 3 : slot->steps);
}

on_write_left_if : {
  const uint8_t symbol = slot->symbol;
  uint64_t after = hash;
  if constexpr (kWatch) after += HashChange(static_cast<int>(cell - zero), *cell, symbol);
  ORV_NEED();
  ORV_WATCH_GUARD(true, after);
  ORV_VIEW_GUARD(2);
  if (cell == first) goto single;
  *cell = symbol;
  hash = after;
  --cell;
  ORV_MOVED_LEFT();
  if (*cell == slot->ifSymbol) ORV_ADVANCE(slot->jump, kView ? 3 : slot->jumpSteps);
  ORV_ADVANCE(slot->next, kView ? 3 : slot->steps);
}

// The move, then the chain of ifs on the cell it reaches. The move is taken only once the chain
// says how far the slot goes.
on_right_chain : {
  if (cell == last) {
    ORV_NEED();
    goto stopped;
  }
  const uint32_t to = slot->chain->to[cell[1]];
  const unsigned k = 1 + (to >> ChainLookup::kSlotBits);
  ORV_NEED();
  ORV_WATCH_GUARD(k > 1, hash);
  ORV_VIEW_GUARD(k - 1);
  ++cell;
  ORV_MOVED_RIGHT();
  ORV_ADVANCE(base + (to & ChainLookup::kSlotMask), k);
}

on_left_chain : {
  if (cell == first) {
    ORV_NEED();
    goto stopped;
  }
  const uint32_t to = slot->chain->to[cell[-1]];
  const unsigned k = 1 + (to >> ChainLookup::kSlotBits);
  ORV_NEED();
  ORV_WATCH_GUARD(k > 1, hash);
  ORV_VIEW_GUARD(k - 1);
  --cell;
  ORV_MOVED_LEFT();
  ORV_ADVANCE(base + (to & ChainLookup::kSlotMask), k);
}

// The slot's own instruction alone, exactly as StepCore runs it.
single : {
  if constexpr (kBudget) {
    if (left == 0) goto budget_out;
  }
  switch (slot->op) {
    case OpGoto: ORV_ADVANCE(base + slot->target, 1);
    case OpIf: ORV_ADVANCE(*cell == slot->symbol ? base + slot->target : slot + 1, 1);
    case OpRight:
      if (cell == last) goto stopped;
      ++cell;
      ORV_MOVED_RIGHT();
      ORV_ADVANCE(slot + 1, 1);
    case OpLeft:
      if (cell == first) goto stopped;
      --cell;
      ORV_MOVED_LEFT();
      ORV_ADVANCE(slot + 1, 1);
    case OpHalt: goto stopped;
    case OpWrite: {
      if constexpr (kWatch) hash += HashChange(static_cast<int>(cell - zero), *cell, slot->symbol);
      *cell = slot->symbol;
      ORV_ADVANCE(slot + 1, 1);
    }
    default: ORV_ADVANCE(slot, 1);
  }
}

// The state after the last step has the saved state's pc, head and hash: the tapes decide.
match:
  if (std::equal(first, last + 1, watch->savedTape.begin() + 1)) {
    stop = CoreStop::kLoop;
    goto out;
  }
  if (period == power) goto save;
  ORV_NEXT();

save:
  std::copy(first, last + 1, watch->savedTape.begin() + 1);
  savedSlot = slot;
  savedCell = cell;
  savedHash = hash;
  power *= 2;
  period = 0;
  ORV_NEXT();

// The instruction in `slot` stopped the machine: it counts as a step, and pc stays on it.
stopped:
  if constexpr (kBudget) {
    --left;
  } else {
    ++steps;
  }
  stop = CoreStop::kStopped;
  goto out;

budget_out:
  stop = CoreStop::kBudget;
  goto out;

out:
  run.pc = static_cast<int16_t>(slot - base);
  run.head = static_cast<int16_t>(cell - zero);
  run.steps = kBudget ? run.budget - left : steps;
  if constexpr (kView) {
    run.listTop = static_cast<int16_t>(page - base);
    run.tapeLeft = static_cast<int16_t>(window - zero);
  }
  if constexpr (kWatch) {
    watch->hash = hash;
    watch->savedPc = static_cast<int16_t>(savedSlot - base);
    watch->savedHead = static_cast<int16_t>(savedCell - zero);
    watch->savedHash = savedHash;
    watch->period = period;
    watch->power = power;
  }
  return stop;
}

#pragma GCC diagnostic pop

#undef ORV_JUMP_TO_HANDLER
#undef ORV_NEXT
#undef ORV_ADVANCE
#undef ORV_NEED
#undef ORV_WATCH_GUARD
#undef ORV_VIEW_GUARD
#undef ORV_MOVED_RIGHT
#undef ORV_MOVED_LEFT

}  // namespace orv
