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
// The run is a table of slot kinds: each kind's handler is one function of the run's registers
// (CoreRegisters) that takes the slot's steps and says where the run goes next, and a move's two
// directions share one definition (Toward). The function that runs them, RunThreaded, only
// dispatches: it holds the labels, the jumps between them and the bookkeeping every handler
// ends in.
//
// Besides the plain run, the core can run within a budget of steps, follow the listing page and the
// tape window that a run on the screen would show, and watch for a state that comes back (Brent's
// cycle finding). Each of these is a build of its own (CoreMode), so that a plain run tests nothing
// it does not need and every counter of the others stays in a register.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "machine/core/program.h"
#include "machine/core/tape_hash.h"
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

namespace threaded_core_detail {

// The direction of a move, known when the handler is compiled: +1 to the right, -1 to the left.
template <int kStep>
struct Toward {
  static_assert(kStep == 1 || kStep == -1);
};
inline constexpr Toward<1> kRightward{};
inline constexpr Toward<-1> kLeftward{};

// How a handler finds the slot it goes on to: loaded from the slot's `next`, or (the kinds that
// end in On) counted on from its own slot past the instructions it takes, which spares the run a
// load on its way from one slot to the next.
template <bool kCounted>
struct Successor {};
inline constexpr Successor<false> kLoaded{};
inline constexpr Successor<true> kCounted{};

// Where the run goes once a handler has done its work.
enum class Then : uint8_t {
  kNext,    // on to the handler of the current slot
  kJumped,  // the same, after an if that matched: an exit of its own, so that the two ways out of
            // a slot that ends in an if keep two indirect jumps to predict in every build
  kAlone,   // the current slot's own instruction, alone, exactly as StepCore runs it
  kMatch,   // the state has the watch's saved pc, head and hash: the tapes decide
  kSave,    // the watch's saved state jumps to the current one
  kOut,     // the run ends (`stop` says why)
};

// The registers of a run in one build of the core, and what each kind of slot does with them.
// Every handler is inlined into RunThreaded, where these stay in machine registers.
template <CoreMode kMode>
struct CoreRegisters {
  static constexpr bool kBudget = kMode.budget;
  static constexpr bool kWatch = kMode.watch;
  static constexpr bool kView = kMode.pageSlots > 0;
  static constexpr bool kWindow = kMode.windowCells > 0;
  static constexpr std::size_t kPageSlots = static_cast<std::size_t>(kMode.pageSlots);
  static constexpr std::ptrdiff_t kWindowCells = kMode.windowCells;

  CoreRegisters(ThreadedProgram& program, Tape& tape, CoreRun& run)
      : base(program.slots()),
        zero(tape.data()),
        first(zero + 1),
        last(zero + TapeCapacity),
        slot(base + run.pc),
        cell(zero + run.head),
        left(run.budget),
        page(base + run.listTop),
        window(zero + run.tapeLeft),
        watch(run.watch),
        hash(kWatch ? watch->hash : 0),
        savedSlot(kWatch ? base + watch->savedPc : nullptr),
        savedCell(kWatch ? zero + watch->savedHead : nullptr),
        savedHash(kWatch ? watch->savedHash : 0),
        period(kWatch ? watch->period : 0),
        power(kWatch ? watch->power : 1) {}

  // The registers going back into the run's.
  void Leave(CoreRun& run) const {
    run.pc = static_cast<int16_t>(slot - base);
    run.head = static_cast<int16_t>(cell - zero);
    run.steps = kBudget ? run.budget - left : steps;
    if constexpr (kView) run.listTop = static_cast<int16_t>(page - base);
    if constexpr (kWindow) run.tapeLeft = static_cast<int16_t>(window - zero);
    if constexpr (kWatch) {
      watch->hash = hash;
      watch->savedPc = static_cast<int16_t>(savedSlot - base);
      watch->savedHead = static_cast<int16_t>(savedCell - zero);
      watch->savedHash = savedHash;
      watch->period = period;
      watch->power = power;
    }
  }

  // The handlers, one a slot kind.

  [[gnu::always_inline]] Then Goto() {
    const unsigned k = kView ? 1 : slot->steps;
    if (!MayTake(k > 1, hash)) return Then::kAlone;
    return Advance(slot->next, k);
  }

  [[gnu::always_inline]] Then If() {
    if (*cell == slot->symbol) {
      const unsigned k = kView ? 1 : slot->jumpSteps;
      if (!MayTake(k > 1, hash)) return Then::kAlone;
      return Advance(slot->jump, k, Then::kJumped);
    }
    const unsigned k = kView ? 1 : slot->steps;
    if (!MayTake(k > 1, hash)) return Then::kAlone;
    return Advance(slot->next, k);
  }

  template <int d, bool c>
  [[gnu::always_inline]] Then Move(Toward<d> dir, Successor<c>) {
    const unsigned k = kView || c ? 1 : slot->steps;
    if (!MayTake(k > 1, hash)) return Then::kAlone;
    if (cell == Edge(dir)) return Stopped();
    Step(dir);
    return Advance(c ? slot + 1 : slot->next, k);
  }

  [[gnu::always_inline]] Then Halt() {
    if (!MayTake(false, hash)) return Then::kAlone;
    return Stopped();
  }

  template <bool c>
  [[gnu::always_inline]] Then Write(Successor<c>) {
    const unsigned k = kView || c ? 1 : slot->steps;
    const uint64_t after = HashAfterWrite();
    if (!MayTake(k > 1, after)) return Then::kAlone;
    Put(after);
    return Advance(c ? slot + 1 : slot->next, k);
  }

  [[gnu::always_inline]] Then Unknown() {
    if constexpr (kWatch) {
      return Then::kAlone;  // each repeat is a state the watch must see
    } else if constexpr (kBudget) {
      left = 0;  // nothing ever changes: the rest of the budget goes here
      return Out(CoreStop::kBudget);
    } else {
      ++steps;
      return Then::kNext;
    }
  }

  [[gnu::always_inline]] Then End() {
    // A budget that has run out is seen first, as before any other step.
    if constexpr (kBudget) {
      if (left == 0) return Out(CoreStop::kBudget);
    }
    return Out(CoreStop::kPastEnd);
  }

  [[gnu::always_inline]] Then IfChain() {
    const uint32_t to = slot->chain->to[*cell];
    const unsigned k = to >> ChainLookup::kSlotBits;
    if (!MayTake(k > 1, hash) || !OnPage(k - 1)) return Then::kAlone;
    return Advance(base + (to & ChainLookup::kSlotMask), k);
  }

  // A write whose move would stop the machine leaves the write to run alone, and the move's own
  // slot stops it.
  template <int d, bool c>
  [[gnu::always_inline]] Then WriteMove(Toward<d> dir, Successor<c>) {
    const unsigned k = kView || c ? 2 : slot->steps;
    const uint64_t after = HashAfterWrite();
    if (!MayTake(k > 1, after) || !OnPage(1)) return Then::kAlone;
    if (cell == Edge(dir)) return Then::kAlone;
    Put(after);
    Step(dir);
    return Advance(c ? slot + 2 : slot->next, k);
  }

  // The move, then the if on the cell it reaches.
  template <int d, bool c = false>
  [[gnu::always_inline]] Then MoveIf(Toward<d> dir, Successor<c> = {}) {
    if (!MayTake(true, hash) || !OnPage(1)) return Then::kAlone;
    if (cell == Edge(dir)) return Stopped();
    Step(dir);
    if (*cell == slot->ifSymbol) {
      return Advance(slot->jump, kView ? 2 : slot->jumpSteps, Then::kJumped);
    }
    return Advance(c ? slot + 2 : slot->next, kView || c ? 2 : slot->steps);
  }

  // The move, then the chain of ifs on the cell it reaches. The move is taken only once the chain
  // says how far the slot goes.
  template <int d>
  [[gnu::always_inline]] Then MoveChain(Toward<d> dir) {
    if (cell == Edge(dir)) {
      if (!MayTake(false, hash)) return Then::kAlone;
      return Stopped();
    }
    const uint32_t to = slot->chain->to[cell[d]];
    const unsigned k = 1 + (to >> ChainLookup::kSlotBits);
    if (!MayTake(k > 1, hash) || !OnPage(k - 1)) return Then::kAlone;
    Step(dir);
    return Advance(base + (to & ChainLookup::kSlotMask), k);
  }

  // The write, the move, then the if on the cell the move reaches. A move that would stop the
  // machine leaves the write to run alone, and the slots after it go on from there. Moving back
  // (kBack): the if's match goes on to the move back onto the cell just written, whose if or chain
  // the translation has already decided.
  template <int d, bool kBack = false>
  [[gnu::always_inline]] Then WriteMoveIf(Toward<d> dir, std::bool_constant<kBack> = {}) {
    const uint64_t after = HashAfterWrite();
    if (!MayTake(true, after) || !OnPage(2)) return Then::kAlone;
    if (cell == Edge(dir)) return Then::kAlone;
    Put(after);
    Step(dir);
    if (*cell == slot->ifSymbol) {
      if constexpr (kBack) Step(Toward<-d>{});
      return Advance(slot->jump, kView ? 3 : slot->jumpSteps, Then::kJumped);
    }
    return Advance(slot->next, kView ? 3 : slot->steps);
  }

  // The move, the if on the cell it reaches, the write of whichever way the if takes and the move
  // both ways meet at. Either move stopping the machine leaves the first to run alone. Each way
  // has its own branch and exit, so that the symbol written is never waiting on the cell read.
  template <int d, int e, bool c>
  [[gnu::always_inline]] Then IfWrites(Toward<d> dir, Toward<e> then, Successor<c>) {
    // A move back onto the head's cell cannot leave the tape.
    const bool stops = cell == Edge(dir) || (d == e && cell + d == Edge(then));
    if (!MayTake(true, hash) || stops) return Then::kAlone;
    if constexpr (c && e == -d && !kWatch) {
      if (slot->writes.row > 1) {
        uint64_t n = slot->writes.row;
        if constexpr (kBudget) n = std::min<uint64_t>(n, left / kMaxSlotSteps);
        if (n > 1) return IfWritesRow(dir, n);
      }
    }
    uint8_t* const at = cell + d;
    if (*at == slot->ifSymbol) {
      if (!WriteAt(at, slot->writes.match)) return Then::kAlone;
      Step(dir);
      Step(then);
      return Advance(c ? slot + kIfWritesSpan : slot->next, slot->jumpSteps, Then::kJumped);
    }
    if (!WriteAt(at, slot->writes.other)) return Then::kAlone;
    Step(dir);
    Step(then);
    return Advance(c ? slot + kIfWritesSpan : slot->next, slot->steps);
  }

  // `n` if-writes in a row, each on the cell beside the head and back (a row of blocks that each
  // turn that cell over one way or the other): the cell is read once, each slot decides on the
  // symbol the one before it left, and the cell is written once, at the end. The budget allows
  // all `n` whole.
  template <int d>
  [[gnu::always_inline]] Then IfWritesRow(Toward<d> dir, uint64_t n) {
    uint8_t* const at = cell + d;
    uint8_t symbol = *at;
    unsigned k = 0;
    const Slot* s = slot;
    for (uint64_t j = 0; j < n; ++j, s += kIfWritesSpan) {
      if (symbol == s->ifSymbol) {
        symbol = s->writes.match;
        k += s->jumpSteps;
      } else {
        symbol = s->writes.other;
        k += s->steps;
      }
    }
    *at = symbol;
    Step(dir);  // the window follows the first round; the others find it in place
    Step(Toward<-d>{});
    return Advance(s, k);
  }

  // Writes `symbol` at `at` unless the watch could see the tape it makes; false if not written.
  [[gnu::always_inline]] bool WriteAt(uint8_t* at, uint8_t symbol) {
    const uint64_t after = HashAfter(at, symbol);
    if constexpr (kWatch) {
      if (after == savedHash) return false;
    }
    *at = symbol;
    hash = after;
    return true;
  }

  // The write, its move and the move back onto the cell just written, with what the translation
  // has decided the if or chain there does. The head ends where it began, unless the first move
  // would stop the machine: then the write runs alone and the move's own slot stops it. Made only
  // with gotos folded, so never in a run that follows the page.
  template <int d>
  [[gnu::always_inline]] Then WriteMoveBack(Toward<d> dir) {
    const uint64_t after = HashAfterWrite();
    if (!MayTake(true, after) || cell == Edge(dir)) return Then::kAlone;
    Put(after);
    Step(dir);
    Step(Toward<-d>{});
    return Advance(slot->next, slot->steps);
  }

  // The move and its if, round after round while the loop goes back to the move: while the cells
  // ahead hold the if's symbol when its match jumps back (`right; if s back`, a sweep over a block
  // of s), while they do not when its other way goes back (`right; if s out; goto back`, a search
  // for the next s). The rounds are counted by one search for the first cell that leaves the loop,
  // as many as the budget, the watch and the window allow; the last round, which leaves the loop
  // or meets the tape's edge, runs as any move and if do.
  template <int d, bool kWhileEqual>
  [[gnu::always_inline]] Then MoveScan(Toward<d> dir, std::bool_constant<kWhileEqual>) {
    // Most loops leave at once (a counter's search for the blank after its last digit): the
    // neighbour says so before any search.
    if (cell == Edge(dir) || (cell[d] == slot->ifSymbol) != kWhileEqual) return MoveIf(dir);
    const uint64_t per = kView ? 2 : kWhileEqual ? slot->jumpSteps : slot->steps;
    uint64_t most = static_cast<uint64_t>(d > 0 ? last - cell : cell - first);
    // Whole rounds within the budget: the steps after them, if any, run alone.
    if constexpr (kBudget) most = std::min(most, left / per);
    if constexpr (kWatch) {
      // Every state of the rounds holds the same tape hash: none can be the saved state unless
      // that hash is its, and the saved state must not be due to jump among them.
      const bool clear = hash != savedHash && period + kMaxSlotSteps < power;
      most = clear ? std::min(most, (power - period - kMaxSlotSteps) / per) : 0;
    }
    if (!OnPage(1)) most = 0;
    const uint64_t rounds = Rounds<kWhileEqual>(dir, slot->ifSymbol, most);
    if (rounds > 0) {
      cell += d * static_cast<std::ptrdiff_t>(rounds);
      if constexpr (kWindow && d > 0) {
        if (cell - window >= kWindowCells) window = cell - (kWindowCells - 1);
      } else if constexpr (kWindow) {
        if (cell < window) window = cell;
      }
      const uint64_t k = per * rounds;
      if constexpr (kBudget) {
        left -= k;
      } else {
        steps += k;
      }
      if constexpr (kWatch) period += k;
    }
    return MoveIf(dir);
  }

  // How many cells in a row from the head's neighbour on, in the direction of the move, hold
  // `symbol` (kWhileEqual), or hold anything else: at most `most`, which must not reach past the
  // tape's edge.
  template <bool kWhileEqual, int d>
  [[gnu::always_inline]] uint64_t Rounds(Toward<d>, uint8_t symbol, uint64_t most) const {
    uint64_t n = 0;
    if constexpr (std::endian::native == std::endian::little) {
      constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu, kHigh = 0x8080808080808080u;
      const uint64_t all = 0x0101010101010101u * symbol;
      for (; n + 8 <= most; n += 8) {
        // Eight cells at once. A sweep leaves at the first byte that differs from the symbol; a
        // seek at the first that equals it, whose top bit the bit trick sets (exactly, with no
        // carry from one byte to the next). The first cell that leaves the loop is the lowest such
        // byte to the right, the highest to the left.
        uint64_t word;
        std::memcpy(&word, d > 0 ? cell + 1 + n : cell - n - 8, sizeof word);
        const uint64_t x = word ^ all;
        uint64_t leave = x;  // sweeping: any bit of a byte that differs
        if constexpr (!kWhileEqual) leave = ~(((x & kLow7) + kLow7) | x) & kHigh;
        if (leave != 0) {
          const int before = d > 0 ? std::countr_zero(leave) : std::countl_zero(leave);
          return n + static_cast<uint64_t>(before / 8);
        }
      }
    }
    while (n < most && (cell[d * static_cast<std::ptrdiff_t>(n + 1)] == symbol) == kWhileEqual) {
      ++n;
    }
    return n;
  }

  // The slot's own instruction alone, exactly as StepCore runs it.
  [[gnu::always_inline]] Then Alone() {
    if constexpr (kBudget) {
      if (left == 0) return Out(CoreStop::kBudget);
    }
    switch (slot->op) {
      case OpGoto: return Advance(base + slot->target, 1);
      case OpIf: return Advance(*cell == slot->symbol ? base + slot->target : slot + 1, 1);
      case OpRight: return MoveAlone(kRightward);
      case OpLeft: return MoveAlone(kLeftward);
      case OpHalt: return Stopped();
      case OpWrite: Put(HashAfterWrite()); return Advance(slot + 1, 1);
      default: return Advance(slot, 1);
    }
  }

  // The state after the last step has the saved state's pc, head and hash: the tapes decide.
  [[gnu::always_inline]] Then Match() {
    if (std::equal(first, last + 1, watch->savedTape.begin() + 1)) return Out(CoreStop::kLoop);
    if (period == power) return Then::kSave;
    return Then::kNext;
  }

  [[gnu::always_inline]] Then Save() {
    std::copy(first, last + 1, watch->savedTape.begin() + 1);
    savedSlot = slot;
    savedCell = cell;
    savedHash = hash;
    power *= 2;
    period = 0;
    return Then::kNext;
  }

  // What every handler is made of.

  // A slot that takes several instructions at once may take them only if the budget lasts and if
  // none of the states it passes through could matter to the watch (each of them holds the tape
  // hash `h`); otherwise the slot's own instruction runs alone. The budget and the watch's next
  // jump are judged by the most any slot takes, so that a slot need not work out what it takes
  // before it knows it may.
  [[gnu::always_inline]] bool MayTake(bool several, uint64_t h) const {
    if constexpr (kBudget) {
      if (left < kMaxSlotSteps) return false;
    }
    if constexpr (kWatch) {
      if (several && (period + kMaxSlotSteps >= power || h == savedHash)) return false;
    }
    return true;
  }

  // Following the page: the instructions a slot passes through, `span` slots after this one, all
  // lie on it.
  [[gnu::always_inline]] bool OnPage(std::size_t span) const {
    if constexpr (kView) {
      return static_cast<std::size_t>(slot - page) + span < kPageSlots;
    }
    return true;
  }

  // `k` instructions were executed and the machine goes on at `to`, by the exit `way`.
  [[gnu::always_inline]] Then Advance(const Slot* to, unsigned k, Then way = Then::kNext) {
    if constexpr (kBudget) {
      left -= k;
    } else {
      steps += k;
    }
    if constexpr (kView) {
      if (static_cast<std::size_t>(to - page) >= kPageSlots) page = to;
    }
    slot = to;
    if constexpr (kWatch) {
      period += k;
      if (slot == savedSlot && cell == savedCell && hash == savedHash) return Then::kMatch;
      if (period == power) return Then::kSave;
    }
    return way;
  }

  // The instruction in `slot` stopped the machine: it counts as a step, and pc stays on it.
  [[gnu::always_inline]] Then Stopped() {
    if constexpr (kBudget) {
      --left;
    } else {
      ++steps;
    }
    return Out(CoreStop::kStopped);
  }

  Then Out(CoreStop why) {
    stop = why;
    return Then::kOut;
  }

  template <int d>
  [[gnu::always_inline]] Then MoveAlone(Toward<d> dir) {
    if (cell == Edge(dir)) return Stopped();
    Step(dir);
    return Advance(slot + 1, 1);
  }

  // The last cell a move in this direction may leave.
  template <int d>
  uint8_t* Edge(Toward<d>) const {
    return d > 0 ? last : first;
  }

  // The head moves one cell, and the tape window follows it as the screen's does.
  template <int d>
  [[gnu::always_inline]] void Step(Toward<d>) {
    cell += d;
    if constexpr (kWindow && d > 0) {
      if (cell - window >= kWindowCells) ++window;
    } else if constexpr (kWindow) {
      if (cell < window) window = cell;
    }
  }

  // The tape hash once `symbol` is written at `at`.
  uint64_t HashAfter(const uint8_t* at, uint8_t symbol) const {
    if constexpr (kWatch) return hash + HashChange(static_cast<int>(at - zero), *at, symbol);
    return hash;
  }
  // The tape hash once the slot's symbol is written under the head.
  uint64_t HashAfterWrite() const { return HashAfter(cell, slot->symbol); }
  void Put(uint64_t after) {
    *cell = slot->symbol;
    hash = after;
  }

  const Slot* const base;
  uint8_t* const zero;
  uint8_t* const first;
  uint8_t* const last;
  const Slot* slot;
  uint8_t* cell;
  uint64_t steps = 0;  // without a budget: the steps taken
  uint64_t left;       // with a budget: the steps left
  const Slot* page;    // following the page: its first slot
  uint8_t* window;     // following the window: its first cell
  // Watching: the saved state, the steps since it jumped and the next jump's number of steps.
  LoopWatch* const watch;
  uint64_t hash;
  const Slot* savedSlot;
  const uint8_t* savedCell;
  uint64_t savedHash;
  uint64_t period;
  uint64_t power;
  CoreStop stop = CoreStop::kBudget;
};

}  // namespace threaded_core_detail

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
  using threaded_core_detail::kCounted;
  using threaded_core_detail::kLeftward;
  using threaded_core_detail::kLoaded;
  using threaded_core_detail::kRightward;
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
    // In the order of SlotKind.
    static void* const kHandlers[] = {
        &&on_goto,          &&on_if,          &&on_right,          &&on_left,
        &&on_halt,          &&on_write,       &&on_unknown,        &&on_end,
        &&on_if_chain,      &&on_write_right, &&on_write_left,     &&on_right_if,
        &&on_left_if,       &&on_right_chain, &&on_left_chain,     &&on_write_right_if,
        &&on_write_left_if, &&on_right_scan,  &&on_left_scan,      &&on_right_on,
        &&on_left_on,       &&on_write_on,    &&on_write_right_on, &&on_write_left_on,
        &&on_right_if_on,   &&on_left_if_on,  &&on_right_seek,     &&on_left_seek,
        &&on_write_right_back, &&on_write_left_back, &&on_write_right_if_back,
        &&on_write_left_if_back, &&on_right_if_write_right, &&on_right_if_write_left,
        &&on_left_if_write_right, &&on_left_if_write_left, &&on_right_if_write_right_on,
        &&on_right_if_write_left_on, &&on_left_if_write_right_on, &&on_left_if_write_left_on,
    };
    static_assert(std::size(kHandlers) == kSlotKinds);
    program.Bind(kHandlers);
  }
#endif

  threaded_core_detail::CoreRegisters<kMode> r(program, tape, run);
  goto dispatch;

dispatch:
  switch (r.slot->kind) {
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
    case SlotKind::kRightScan: goto on_right_scan;
    case SlotKind::kLeftScan: goto on_left_scan;
    case SlotKind::kRightOn: goto on_right_on;
    case SlotKind::kLeftOn: goto on_left_on;
    case SlotKind::kWriteOn: goto on_write_on;
    case SlotKind::kWriteRightOn: goto on_write_right_on;
    case SlotKind::kWriteLeftOn: goto on_write_left_on;
    case SlotKind::kRightIfOn: goto on_right_if_on;
    case SlotKind::kLeftIfOn: goto on_left_if_on;
    case SlotKind::kRightSeek: goto on_right_seek;
    case SlotKind::kLeftSeek: goto on_left_seek;
    case SlotKind::kWriteRightBack: goto on_write_right_back;
    case SlotKind::kWriteLeftBack: goto on_write_left_back;
    case SlotKind::kWriteRightIfBack: goto on_write_right_if_back;
    case SlotKind::kWriteLeftIfBack: goto on_write_left_if_back;
    case SlotKind::kRightIfWriteRight: goto on_right_if_write_right;
    case SlotKind::kRightIfWriteLeft: goto on_right_if_write_left;
    case SlotKind::kLeftIfWriteRight: goto on_left_if_write_right;
    case SlotKind::kLeftIfWriteLeft: goto on_left_if_write_left;
    case SlotKind::kRightIfWriteRightOn: goto on_right_if_write_right_on;
    case SlotKind::kRightIfWriteLeftOn: goto on_right_if_write_left_on;
    case SlotKind::kLeftIfWriteRightOn: goto on_left_if_write_right_on;
    case SlotKind::kLeftIfWriteLeftOn: goto on_left_if_write_left_on;
  }
  goto on_unknown;

  // clang-format off
on_goto:           ORV_GO(r.Goto());
on_if:             ORV_GO(r.If());
on_right:          ORV_GO(r.Move(kRightward, kLoaded));
on_left:           ORV_GO(r.Move(kLeftward, kLoaded));
on_halt:           ORV_GO(r.Halt());
on_write:          ORV_GO(r.Write(kLoaded));
on_unknown:        ORV_GO(r.Unknown());
on_end:            ORV_GO(r.End());
on_if_chain:       ORV_GO(r.IfChain());
on_write_right:    ORV_GO(r.WriteMove(kRightward, kLoaded));
on_write_left:     ORV_GO(r.WriteMove(kLeftward, kLoaded));
on_right_if:       ORV_GO(r.MoveIf(kRightward));
on_left_if:        ORV_GO(r.MoveIf(kLeftward));
on_right_chain:    ORV_GO(r.MoveChain(kRightward));
on_left_chain:     ORV_GO(r.MoveChain(kLeftward));
on_write_right_if: ORV_GO(r.WriteMoveIf(kRightward));
on_write_left_if:  ORV_GO(r.WriteMoveIf(kLeftward));
on_right_scan:     ORV_GO(r.MoveScan(kRightward, std::true_type{}));
on_left_scan:      ORV_GO(r.MoveScan(kLeftward, std::true_type{}));
on_right_seek:     ORV_GO(r.MoveScan(kRightward, std::false_type{}));
on_left_seek:      ORV_GO(r.MoveScan(kLeftward, std::false_type{}));
on_right_on:       ORV_GO(r.Move(kRightward, kCounted));
on_left_on:        ORV_GO(r.Move(kLeftward, kCounted));
on_write_on:       ORV_GO(r.Write(kCounted));
on_write_right_on: ORV_GO(r.WriteMove(kRightward, kCounted));
on_write_left_on:  ORV_GO(r.WriteMove(kLeftward, kCounted));
on_right_if_on:    ORV_GO(r.MoveIf(kRightward, kCounted));
on_left_if_on:     ORV_GO(r.MoveIf(kLeftward, kCounted));
on_write_right_back:    ORV_GO(r.WriteMoveBack(kRightward));
on_write_left_back:     ORV_GO(r.WriteMoveBack(kLeftward));
on_write_right_if_back: ORV_GO(r.WriteMoveIf(kRightward, std::true_type{}));
on_write_left_if_back:  ORV_GO(r.WriteMoveIf(kLeftward, std::true_type{}));
on_right_if_write_right: ORV_GO(r.IfWrites(kRightward, kRightward, kLoaded));
on_right_if_write_left:  ORV_GO(r.IfWrites(kRightward, kLeftward, kLoaded));
on_left_if_write_right:  ORV_GO(r.IfWrites(kLeftward, kRightward, kLoaded));
on_left_if_write_left:   ORV_GO(r.IfWrites(kLeftward, kLeftward, kLoaded));
on_right_if_write_right_on: ORV_GO(r.IfWrites(kRightward, kRightward, kCounted));
on_right_if_write_left_on:  ORV_GO(r.IfWrites(kRightward, kLeftward, kCounted));
on_left_if_write_right_on:  ORV_GO(r.IfWrites(kLeftward, kRightward, kCounted));
on_left_if_write_left_on:   ORV_GO(r.IfWrites(kLeftward, kLeftward, kCounted));
single:            ORV_GO(r.Alone());
match:             ORV_GO(r.Match());
save:              ORV_GO(r.Save());
  // clang-format on

out:
  r.Leave(run);
  return r.stop;
}

#pragma GCC diagnostic pop

#undef ORV_JUMP_TO_HANDLER
#undef ORV_NEXT_HANDLER
#undef ORV_GO

}  // namespace orv
