// The handlers of the threaded core's slot kinds: one function of the run's registers
// (CoreRegisters) a kind, which takes the slot's steps and says where the run goes next, with a
// move's two directions in one definition (Toward). The list of kinds (slot_kinds.h) names each
// kind's handler; RunThreaded (threaded_core.h) inlines them all into its labels.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "machine/core/core_run.h"
#include "machine/core/program.h"
#include "machine/core/tape_hash.h"
#include "machine/core/threaded_program.h"

namespace orv {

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

// A scan's rounds go on while the cells ahead hold the if's symbol (a sweep), or while they do not
// (a seek); a write, move and if may go on, when the if matches, to the move back.
inline constexpr std::true_type kSweep{};
inline constexpr std::false_type kSeek{};
inline constexpr std::true_type kBack{};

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

}  // namespace orv
