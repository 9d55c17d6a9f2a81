// The program as the threaded core runs it: one slot per instruction, each with the kind of work it
// does (slot_kinds.h), its successors as slot addresses and the instruction itself. The
// translation (threaded_program.cpp) makes the slots in passes, one instruction a slot first and
// then each kind of superinstruction in turn; the core (threaded_core.h) runs them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/core/program.h"
#include "machine/core/slot_kinds.h"

namespace orv {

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
  // An if whose two ways write: the symbol each writes, and for one counted on that moves back
  // onto the head's cell, how many such slots lie in a row, this one first, each kIfWritesSpan on
  // from the one before it.
  struct Writes {
    uint8_t match, other;
    uint16_t row;
  };
  void* handler = nullptr;     // the label of `kind` in the build of the core that last ran it
  const Slot* next = nullptr;  // where it goes on (for an if: when the symbol does not match)
  union {
    const Slot* jump = nullptr;  // an if: where it goes when the symbol matches
    const ChainLookup* chain;    // a chain of ifs: its lookup
    Writes writes;               // an if whose two ways write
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

}  // namespace orv
