#include "machine/core/threaded_program.h"

#include <algorithm>
#include <cassert>
#include <optional>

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

  // A move and the if right after it (or, with gotos folded, the if the gotos after it lead to:
  // a Turing machine's `right; goto b` and `b: if 1 b1`), or the chain of ifs that begins right
  // after it (the move may also be the partner of a write before it: each slot fuses what follows
  // it).
  void FuseMoveIfs() {
    for (int i = 1; i < count_; ++i) {
      Slot& s = slots_[i];
      const Lead l = From(i + 1);
      if (!IsMove(s.op) || l.at > count_) continue;
      const Slot& then = slots_[l.at];
      if (then.op != OpIf) continue;
      const bool right = s.op == OpRight;
      if (then.kind == SlotKind::kIfChain) {
        if (l.gotos > 0) continue;  // a chain's lookup counts its own steps only
        s.kind = right ? SlotKind::kRightChain : SlotKind::kLeftChain;
        s.chain = then.chain;
        continue;
      }
      s.kind = right ? SlotKind::kRightIf : SlotKind::kLeftIf;
      s.ifSymbol = then.symbol;
      JumpTo(s, then.target, 2 + l.gotos);
      GoOn(s, l.at + 1, 2 + l.gotos);
    }
  }

  // A move with its if whose match jumps straight back to the move: `right; if s back`, the
  // commonest loop of all, which sweeps the head over a block of s; or whose other way goes back
  // to it through a folded goto: `back: right; if s out; goto back`, which seeks the next s.
  void FuseScans() {
    for (int i = 1; i < count_; ++i) {
      Slot& s = slots_[i];
      const bool right = s.kind == SlotKind::kRightIf;
      if (!right && s.kind != SlotKind::kLeftIf) continue;
      if (s.jump == &s) {
        s.kind = right ? SlotKind::kRightScan : SlotKind::kLeftScan;
      } else if (s.next == &s) {
        s.kind = right ? SlotKind::kRightSeek : SlotKind::kLeftSeek;
      }
    }
  }

  // The last pass, so that no other sees these kinds: each slot whose successor is simply the
  // slot after its own instructions says so by its kind, the partner its kind names in the list
  // of slot kinds.
  void MarkFallThroughs() {
    for (int i = 1; i <= count_; ++i) {
      Slot& s = slots_[i];
      const FallThrough f = FallThroughOf(s.kind);
      if (f.span == 0) continue;
      if (i + f.span <= count_ + 1 && s.next == &slots_[i + f.span] &&
          (f.steps == PartnerSteps::kOwn || s.steps == f.span)) {
        s.kind = f.partner;
      }
    }
    // Rows of counted if-writes that each come back to the head's cell.
    for (int i = count_; i >= 1; --i) {
      Slot& s = slots_[i];
      if (s.kind != SlotKind::kRightIfWriteLeftOn && s.kind != SlotKind::kLeftIfWriteRightOn) {
        continue;
      }
      const int after = i + kIfWritesSpan;
      const bool more = after <= count_ && slots_[after].kind == s.kind;
      s.writes.row =
          static_cast<uint16_t>(more ? std::min(slots_[after].writes.row + 1, 0xFFFF) : 1);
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

  // A move back onto the cell that a write has just been made in finds the write's symbol there,
  // so the if or chain after that move goes where it is known to go: a write and its move whose
  // successor is the move back, and a transition whose if, when it matches, goes on to the move
  // back, take the move back and its if or chain along. Only with gotos folded: the instructions
  // taken need not follow one another, and a run that follows the page must see each of them.
  void FuseMovesBack() {
    if (!fold_) return;
    for (int i = 1; i <= count_; ++i) {
      Slot& s = slots_[i];
      // The way out of the slot that leads to the move back, and the kind that takes it along.
      const Slot** way = &s.next;
      uint8_t* steps = &s.steps;
      SlotKind back;
      switch (s.kind) {
        case SlotKind::kWriteRight: back = SlotKind::kWriteRightBack; break;
        case SlotKind::kWriteLeft: back = SlotKind::kWriteLeftBack; break;
        case SlotKind::kWriteRightIf: back = SlotKind::kWriteRightIfBack; break;
        case SlotKind::kWriteLeftIf: back = SlotKind::kWriteLeftIfBack; break;
        default: continue;
      }
      if (s.kind == SlotKind::kWriteRightIf || s.kind == SlotKind::kWriteLeftIf) {
        way = &s.jump;  // the if's match
        steps = &s.jumpSteps;
      }
      const bool right = s.kind == SlotKind::kWriteRight || s.kind == SlotKind::kWriteRightIf;
      const Known known = MovedBack(**way, right ? OpLeft : OpRight, s.symbol);
      if (known.to == nullptr) continue;
      s.kind = back;
      *way = known.to;
      *steps = Sum(*steps, known.steps);
    }
  }

  // A move and its if whose two ways each write and then take the same move to the same slot:
  // the whole of either way in the move's slot. Only with gotos folded, as one way usually goes to
  // the meeting move through a goto.
  void FuseIfWrites() {
    if (!fold_) return;
    for (int i = 1; i < count_; ++i) {
      Slot& s = slots_[i];
      const bool right = s.kind == SlotKind::kRightIf;
      if (!right && s.kind != SlotKind::kLeftIf) continue;
      std::optional<Written> match = WriteOf(*s.jump), other = WriteOf(*s.next);
      if (!match || !other) continue;
      if (match->move != other->move || match->to != other->to) {
        match = TakingMove(*match);
        other = TakingMove(*other);
      }
      if (match->move == 0 || match->move != other->move || match->to != other->to) continue;
      const bool thenRight = match->move == OpRight;
      s.kind = right ? (thenRight ? SlotKind::kRightIfWriteRight : SlotKind::kRightIfWriteLeft)
                     : (thenRight ? SlotKind::kLeftIfWriteRight : SlotKind::kLeftIfWriteLeft);
      s.writes = {match->symbol, other->symbol, 1};
      s.jumpSteps = Sum(s.jumpSteps, match->steps);
      s.steps = Sum(s.steps, other->steps);
      s.next = match->to;
    }
  }

 private:
  // What a slot that begins with a write does: the symbol, the move after it (its op, or 0 for
  // none), where it goes on to and after how many instructions.
  struct Written {
    uint8_t symbol;
    uint8_t move;
    const Slot* to;
    int steps;
  };
  static std::optional<Written> WriteOf(const Slot& w) {
    switch (w.kind) {
      case SlotKind::kWrite: return Written{w.symbol, 0, w.next, w.steps};
      case SlotKind::kWriteRight: return Written{w.symbol, OpRight, w.next, w.steps};
      case SlotKind::kWriteLeft: return Written{w.symbol, OpLeft, w.next, w.steps};
      default: return std::nullopt;
    }
  }
  // A write with no move of its own that goes on to a plain move takes that move along.
  static Written TakingMove(Written w) {
    const Slot& to = *w.to;
    if (w.move != 0 || (to.kind != SlotKind::kRight && to.kind != SlotKind::kLeft)) return w;
    return {w.symbol, to.op, to.next, w.steps + to.steps};
  }

  // Where a slot that begins with a move by `op` goes on to, and after how many instructions,
  // when the cell the move reaches holds `symbol`; no slot if it is not such a slot.
  struct Known {
    const Slot* to = nullptr;
    int steps = 0;
  };
  Known MovedBack(const Slot& move, uint8_t op, uint8_t symbol) const {
    if (move.op != op) return {};
    switch (move.kind) {
      case SlotKind::kRight:
      case SlotKind::kLeft: return {move.next, move.steps};
      case SlotKind::kRightIf:
      case SlotKind::kLeftIf:
        return symbol == move.ifSymbol ? Known{move.jump, move.jumpSteps}
                                       : Known{move.next, move.steps};
      case SlotKind::kRightChain:
      case SlotKind::kLeftChain: {
        const uint32_t to = move.chain->to[symbol];
        return {&slots_[to & ChainLookup::kSlotMask],
                1 + static_cast<int>(to >> ChainLookup::kSlotBits)};
      }
      default: return {};
    }
  }
  static uint8_t Sum(int a, int b) {
    assert(a + b < static_cast<int>(kMaxSlotSteps));
    return static_cast<uint8_t>(a + b);
  }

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
  t.FuseIfWrites();
  t.FuseMovesBack();
  t.FuseScans();
  t.MarkFallThroughs();
}

}  // namespace orv
