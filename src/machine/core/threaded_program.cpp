#include "machine/core/threaded_program.h"

#include <cassert>

namespace orv {

namespace {

SlotKind KindOf(uint8_t op) {
  switch (op) {
    case OpGoto: return SlotKind::kGoto;
    case OpIf: return SlotKind::kIf;
    case OpRight: return SlotKind::kRight;
    case OpLeft: return SlotKind::kLeft;
    case OpHalt: return SlotKind::kHalt;
    case OpWrite: return SlotKind::kWrite;
    default: return SlotKind::kUnknown;
  }
}

bool IsMove(uint8_t op) { return op == OpRight || op == OpLeft; }

// Where the machine really goes on after reaching instruction `at`, with the gotos it passes on
// the way.
struct Lead {
  int at;
  int gotos;
};

// The translation's passes over the slots. The first makes one slot of each instruction; each of
// the others finds one kind of superinstruction and turns the slot that begins it into one. A pass
// may build on the kinds an earlier one made (a move takes along the chain that begins after it,
// a write the move and if after it), never the other way round.
class Translation {
 public:
  Translation(std::vector<Slot>& slots, std::vector<ChainLookup>& chains, int count, Fusion fusion)
      : slots_(slots), chains_(chains), count_(count), fold_(fusion == Fusion::kFull) {}

  // Each instruction a slot of its own kind, with its successors through any gotos that follow
  // them.
  void OneSlotEach(const ProgramTable& program) {
    for (int i = 1; i <= count_; ++i) {
      const Instruction& ins = program[i];
      Slot& s = slots_[i];
      s.op = ins.op;
      s.symbol = ins.symbol;
      s.target = ins.target;
      s.kind = KindOf(ins.op);
      assert(ins.op > OpIf || (ins.target >= 1 && ins.target <= count_));
    }
    for (int i = 1; i <= count_; ++i) {
      Slot& s = slots_[i];
      switch (s.kind) {
        case SlotKind::kGoto: GoOn(s, s.target, 1); break;
        case SlotKind::kIf:
          JumpTo(s, s.target, 1);
          GoOn(s, i + 1, 1);
          break;
        case SlotKind::kRight:
        case SlotKind::kLeft:
        case SlotKind::kWrite: GoOn(s, i + 1, 1); break;
        default: s.next = &s; break;
      }
    }
  }

  // A write and the move right after it.
  void FuseWriteMoves() {
    for (int i = 1; i < count_; ++i) {
      Slot& s = slots_[i];
      const uint8_t then = slots_[i + 1].op;
      if (s.op != OpWrite || !IsMove(then)) continue;
      s.kind = then == OpRight ? SlotKind::kWriteRight : SlotKind::kWriteLeft;
      GoOn(s, i + 2, 2);
    }
  }

  // Runs of ifs: a lookup for the first if of each run, for every kMaxChain-th one after it, and
  // for each if in a run that a jump lands on. Other ifs inside a run are reached only by running
  // one instruction alone (at a budget's end, say) and simply run as ifs.
  void FuseIfChains() {
    const std::vector<bool> landed = JumpTargets();
    std::vector<int> starts;
    int inRun = 0;  // position of instruction i in its run of ifs
    for (int i = 1; i <= count_; ++i) {
      inRun = IsIf(i) ? inRun + 1 : 0;
      if (inRun == 0 || !IsIf(i + 1)) continue;
      if (inRun == 1 || landed[i] || (inRun - 1) % kMaxChain == 0) starts.push_back(i);
    }
    chains_.resize(starts.size());
    for (std::size_t n = 0; n < starts.size(); ++n) {
      const int at = starts[n];
      int length = 0;
      while (length < kMaxChain && IsIf(at + length)) ++length;
      ChainLookup& lookup = chains_[n];
      std::array<bool, 256> seen{};
      for (int j = 0; j < length; ++j) {
        const Slot& s = slots_[at + j];
        if (seen[s.symbol]) continue;  // an earlier if of the chain already takes this symbol
        seen[s.symbol] = true;
        const Lead l = From(s.target);
        lookup.to[s.symbol] = ChainLookup::Pack(l.at, j + 1 + l.gotos);
      }
      const Lead l = From(at + length);
      for (int c = 0; c < 256; ++c) {
        if (!seen[c]) lookup.to[c] = ChainLookup::Pack(l.at, length + l.gotos);
      }
      Slot& s = slots_[at];
      s.kind = SlotKind::kIfChain;
      s.chain = &lookup;
    }
  }

  // A move and the if right after it, or the chain of ifs that begins there (the move may also be
  // the partner of a write before it: each slot fuses what follows it).
  void FuseMoveIfs() {
    for (int i = 1; i < count_; ++i) {
      Slot& s = slots_[i];
      const Slot& then = slots_[i + 1];
      if (!IsMove(s.op) || then.op != OpIf) continue;
      const bool right = s.op == OpRight;
      if (then.kind == SlotKind::kIfChain) {
        s.kind = right ? SlotKind::kRightChain : SlotKind::kLeftChain;
        s.chain = then.chain;
        continue;
      }
      s.kind = right ? SlotKind::kRightIf : SlotKind::kLeftIf;
      s.ifSymbol = then.symbol;
      JumpTo(s, then.target, 2);
      GoOn(s, i + 2, 2);
    }
  }

  // A write whose next slot (through any gotos) is a move with its if: all of it in one slot, one
  // transition of a Turing machine.
  void FuseTransitions() {
    for (int i = 1; i <= count_; ++i) {
      Slot& s = slots_[i];
      if (s.op != OpWrite) continue;
      const Lead l = From(i + 1);
      const Slot& then = slots_[l.at];
      if (then.kind != SlotKind::kRightIf && then.kind != SlotKind::kLeftIf) continue;
      s.kind = then.kind == SlotKind::kRightIf ? SlotKind::kWriteRightIf : SlotKind::kWriteLeftIf;
      s.ifSymbol = then.ifSymbol;
      s.next = then.next;
      s.jump = then.jump;
      s.steps = static_cast<uint8_t>(1 + l.gotos + then.steps);
      s.jumpSteps = static_cast<uint8_t>(1 + l.gotos + then.jumpSteps);
    }
  }

 private:
  // Where the machine goes on after reaching instruction `at`: through the gotos there, when they
  // are folded.
  Lead From(int at) const {
    int gotos = 0;
    while (fold_ && at <= count_ && slots_[at].op == OpGoto && gotos < kMaxFolds) {
      at = slots_[at].target;
      ++gotos;
    }
    return {at, gotos};
  }

  // `s` goes on to instruction `at` after `taken` instructions of its own (the if's branch that
  // does not match, for an if).
  void GoOn(Slot& s, int at, int taken) {
    const Lead l = From(at);
    s.next = &slots_[l.at];
    s.steps = static_cast<uint8_t>(taken + l.gotos);
  }
  // `s` ends in an if that jumps to instruction `at`, after `taken` instructions with the if.
  void JumpTo(Slot& s, int at, int taken) {
    const Lead l = From(at);
    s.jump = &slots_[l.at];
    s.jumpSteps = static_cast<uint8_t>(taken + l.gotos);
  }

  bool IsIf(int at) const { return at >= 1 && at <= count_ && slots_[at].op == OpIf; }

  // The instructions that a goto or an if lands on.
  std::vector<bool> JumpTargets() const {
    std::vector<bool> landed(slots_.size(), false);
    for (int i = 1; i <= count_; ++i) {
      if (slots_[i].op <= OpIf) landed[slots_[i].target] = true;
    }
    return landed;
  }

  std::vector<Slot>& slots_;
  std::vector<ChainLookup>& chains_;
  int count_;
  bool fold_;
};

}  // namespace

ThreadedProgram::ThreadedProgram(const ProgramTable& program, int16_t count, Fusion fusion)
    : count_(count), fusion_(fusion), slots_(static_cast<std::size_t>(count) + 2) {
  assert(count >= 0 && count <= ProgramCapacity);
  Translation t(slots_, chains_, count, fusion);
  t.OneSlotEach(program);
  if (fusion == Fusion::kNone) return;
  t.FuseWriteMoves();
  t.FuseIfChains();
  t.FuseMoveIfs();
  t.FuseTransitions();
}

}  // namespace orv
