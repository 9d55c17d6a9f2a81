#include "machine/core/threaded_core.h"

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

// Where the machine really goes on after reaching instruction `at`, with the gotos it passes on
// the way.
struct Lead {
  int at;
  int gotos;
};

class Translation {
 public:
  Translation(std::vector<Slot>& slots, int count, Fusion fusion)
      : slots_(slots), count_(count), fold_(fusion == Fusion::kFull) {}

  Lead From(int at) const {
    int gotos = 0;
    while (fold_ && at <= count_ && slots_[at].op == OpGoto && gotos < kMaxFolds) {
      at = slots_[at].target;
      ++gotos;
    }
    return {at, gotos};
  }
  const Slot* SlotAt(const Lead& lead) const { return &slots_[lead.at]; }

 private:
  std::vector<Slot>& slots_;
  int count_;
  bool fold_;
};

bool IsIf(const std::vector<Slot>& slots, int at, int count) {
  return at >= 1 && at <= count && slots[at].op == OpIf;
}

}  // namespace

ThreadedProgram::ThreadedProgram(const ProgramTable& program, int16_t count, Fusion fusion)
    : count_(count), fusion_(fusion), slots_(static_cast<std::size_t>(count) + 2) {
  assert(count >= 0 && count <= ProgramCapacity);
  std::vector<bool> isTarget(slots_.size(), false);
  for (int i = 1; i <= count; ++i) {
    const Instruction& ins = program[i];
    Slot& s = slots_[i];
    s.op = ins.op;
    s.symbol = ins.symbol;
    s.target = ins.target;
    s.kind = KindOf(ins.op);
    if (ins.op <= OpIf) {
      assert(ins.target >= 1 && ins.target <= count);
      isTarget[ins.target] = true;
    }
  }

  // Each instruction with its successors, through any gotos that follow them.
  const Translation t(slots_, count, fusion);
  auto lead = [&](Slot& s, int at, int taken) {
    const Lead l = t.From(at);
    s.next = t.SlotAt(l);
    s.steps = static_cast<uint8_t>(taken + l.gotos);
  };
  for (int i = 1; i <= count; ++i) {
    Slot& s = slots_[i];
    switch (s.kind) {
      case SlotKind::kGoto: lead(s, s.target, 1); break;
      case SlotKind::kIf: {
        const Lead l = t.From(s.target);
        s.jump = t.SlotAt(l);
        s.jumpSteps = static_cast<uint8_t>(1 + l.gotos);
        lead(s, i + 1, 1);
        break;
      }
      case SlotKind::kRight:
      case SlotKind::kLeft:
      case SlotKind::kWrite: lead(s, i + 1, 1); break;
      default: s.next = &s; break;
    }
  }
  if (fusion == Fusion::kNone) return;

  // A write and the move right after it.
  for (int i = 1; i < count; ++i) {
    Slot& s = slots_[i];
    const uint8_t then = slots_[i + 1].op;
    if (s.op != OpWrite || (then != OpRight && then != OpLeft)) continue;
    s.kind = then == OpRight ? SlotKind::kWriteRight : SlotKind::kWriteLeft;
    lead(s, i + 2, 2);
  }

  // Runs of ifs: a lookup for the first if of each run, for every kMaxChain-th one after it, and
  // for each if in a run that a jump lands on. Other ifs inside a run are reached only by running
  // one instruction alone (at a budget's end, say) and simply run as ifs.
  std::vector<int> starts;
  int inRun = 0;  // position of instruction i in its run of ifs
  for (int i = 1; i <= count; ++i) {
    inRun = IsIf(slots_, i, count) ? inRun + 1 : 0;
    if (inRun == 0 || !IsIf(slots_, i + 1, count)) continue;
    if (inRun == 1 || isTarget[i] || (inRun - 1) % kMaxChain == 0) starts.push_back(i);
  }
  chains_.resize(starts.size());
  for (std::size_t n = 0; n < starts.size(); ++n) {
    const int at = starts[n];
    int length = 0;
    while (length < kMaxChain && IsIf(slots_, at + length, count)) ++length;
    ChainLookup& lookup = chains_[n];
    std::array<bool, 256> seen{};
    for (int j = 0; j < length; ++j) {
      const Slot& s = slots_[at + j];
      if (seen[s.symbol]) continue;  // an earlier if of the chain already takes this symbol
      seen[s.symbol] = true;
      const Lead l = t.From(s.target);
      lookup.to[s.symbol] = ChainLookup::Pack(l.at, j + 1 + l.gotos);
    }
    const Lead l = t.From(at + length);
    for (int c = 0; c < 256; ++c) {
      if (!seen[c]) lookup.to[c] = ChainLookup::Pack(l.at, length + l.gotos);
    }
    Slot& s = slots_[at];
    s.kind = SlotKind::kIfChain;
    s.chain = &lookup;
  }

  // A move and the if right after it, or the chain of ifs that begins there (the move may also be
  // the partner of a write before it: each slot fuses what follows it).
  for (int i = 1; i < count; ++i) {
    Slot& s = slots_[i];
    const Slot& then = slots_[i + 1];
    if ((s.op != OpRight && s.op != OpLeft) || then.op != OpIf) continue;
    if (then.kind == SlotKind::kIfChain) {
      s.kind = s.op == OpRight ? SlotKind::kRightChain : SlotKind::kLeftChain;
      s.chain = then.chain;
      continue;
    }
    s.kind = s.op == OpRight ? SlotKind::kRightIf : SlotKind::kLeftIf;
    s.ifSymbol = then.symbol;
    const Lead taken = t.From(then.target);
    s.jump = t.SlotAt(taken);
    s.jumpSteps = static_cast<uint8_t>(2 + taken.gotos);
    lead(s, i + 2, 2);
  }

  // A write whose next slot (through any gotos) is a move with its if: all of it in one slot.
  for (int i = 1; i <= count; ++i) {
    Slot& s = slots_[i];
    if (s.op != OpWrite) continue;
    const Lead l = t.From(i + 1);
    const Slot& then = *t.SlotAt(l);
    if (then.kind != SlotKind::kRightIf && then.kind != SlotKind::kLeftIf) continue;
    s.kind = then.kind == SlotKind::kRightIf ? SlotKind::kWriteRightIf : SlotKind::kWriteLeftIf;
    s.ifSymbol = then.ifSymbol;
    s.next = then.next;
    s.jump = then.jump;
    s.steps = static_cast<uint8_t>(1 + l.gotos + then.steps);
    s.jumpSteps = static_cast<uint8_t>(1 + l.gotos + then.jumpSteps);
  }
}

}  // namespace orv
