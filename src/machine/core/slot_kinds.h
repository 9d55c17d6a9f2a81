// The kinds of slot of the threaded core, in one list: the enum SlotKind, the core's table of
// handler addresses, its switch dispatch, its labels and the fall-through partners the translation
// marks are all made from ORV_SLOT_KINDS, so that a kind is added by one line here and the handler
// that line names (threaded_handlers.h).
#pragma once

#include <cstdint>

namespace orv {

// The move, the if, one way's write and its goto, the other's write, and the move they meet at.
inline constexpr int kIfWritesSpan = 6;

// Whether a slot marked with its fall-through partner must take exactly `span` instructions on
// its way to `next` (kSpan: the partner counts them), or keeps its own counts (kOwn).
enum class PartnerSteps : uint8_t { kSpan, kOwn };

// X(name, handler[, partner, span, steps]) for each kind, in the order of SlotKind's values:
//   name     the kind is SlotKind::k<name>, its label in the core on_<name>
//   handler  the call on the core's registers (CoreRegisters) that runs a slot of the kind; a
//            move's direction is part of its kind, so that the handler knows it without looking
//   partner  for a kind whose successor may simply be the slot `span` on from its own (the
//            instructions it takes, with no goto folded in): the kind it becomes then, whose
//            handler counts on to that slot rather than loading `next`; `steps` as above
// The first eight are the instructions as they stand (and the end slot past the last one); the
// others do the work of several instructions at once.
// clang-format off
#define ORV_SLOT_KINDS(X)                                                                          \
  X(Goto,                Goto())                                                                   \
  X(If,                  If())                                                                     \
  X(Right,               Move(kRightward, kLoaded),    RightOn, 1, kSpan)                          \
  X(Left,                Move(kLeftward, kLoaded),     LeftOn, 1, kSpan)                           \
  X(Halt,                Halt())                                                                   \
  X(Write,               Write(kLoaded),               WriteOn, 1, kSpan)                          \
  /* An op outside the known kinds: changes nothing, so it repeats for ever. */                    \
  X(Unknown,             Unknown())                                                                \
  /* Past the last instruction. */                                                                 \
  X(End,                 End())                                                                    \
  /* Two or more ifs in a row. */                                                                  \
  X(IfChain,             IfChain())                                                                \
  X(WriteRight,          WriteMove(kRightward, kLoaded), WriteRightOn, 2, kSpan)                   \
  X(WriteLeft,           WriteMove(kLeftward, kLoaded),  WriteLeftOn, 2, kSpan)                    \
  /* A move and the if right after it. */                                                          \
  X(RightIf,             MoveIf(kRightward),           RightIfOn, 2, kSpan)                        \
  X(LeftIf,              MoveIf(kLeftward),            LeftIfOn, 2, kSpan)                         \
  /* A move and the chain of ifs right after it. */                                                \
  X(RightChain,          MoveChain(kRightward))                                                    \
  X(LeftChain,           MoveChain(kLeftward))                                                     \
  /* A write, a move and an if: one transition of a Turing machine. */                             \
  X(WriteRightIf,        WriteMoveIf(kRightward))                                                  \
  X(WriteLeftIf,         WriteMoveIf(kLeftward))                                                   \
  /* A move and an if that jumps back to it: a sweep over the cells that hold the if's symbol, */  \
  /* as one search for the first that does not. */                                                 \
  X(RightScan,           MoveScan(kRightward, kSweep))                                             \
  X(LeftScan,            MoveScan(kLeftward, kSweep))                                              \
  /* A move and an if whose other way goes back to the move (through a goto): a search for the */  \
  /* next cell that holds the if's symbol. */                                                      \
  X(RightSeek,           MoveScan(kRightward, kSeek))                                              \
  X(LeftSeek,            MoveScan(kLeftward, kSeek))                                               \
  /* The partners of kRight to kLeftIf: the successor (the if's when it does not match) is */      \
  /* the slot right after the instructions taken. */                                               \
  X(RightOn,             Move(kRightward, kCounted))                                               \
  X(LeftOn,              Move(kLeftward, kCounted))                                                \
  X(WriteOn,             Write(kCounted))                                                          \
  X(WriteRightOn,        WriteMove(kRightward, kCounted))                                          \
  X(WriteLeftOn,         WriteMove(kLeftward, kCounted))                                           \
  X(RightIfOn,           MoveIf(kRightward, kCounted))                                             \
  X(LeftIfOn,            MoveIf(kLeftward, kCounted))                                              \
  /* A write, its move and then (through any gotos) the move back onto the cell just written, */   \
  /* with the if or the chain after it: they find the write's symbol there, so where they go */    \
  /* is known when the program is translated (`write 1; right; left; if 1 a`). */                  \
  X(WriteRightBack,      WriteMoveBack(kRightward))                                                \
  X(WriteLeftBack,       WriteMoveBack(kLeftward))                                                 \
  /* A write, a move and an if whose match goes on to the move back, with the if or chain */       \
  /* after it (a counter's `write d; right; if ' ' back` and `back: left` with the chain on */     \
  /* the digit). */                                                                                \
  X(WriteRightIfBack,    WriteMoveIf(kRightward, kBack))                                           \
  X(WriteLeftIfBack,     WriteMoveIf(kLeftward, kBack))                                            \
  /* A move and an if each of whose ways writes a symbol of its own, both then taking the same */  \
  /* move to the same slot (`right; if s a; write x; goto b; a: write y; b: left`): the work */    \
  /* of either way in one slot, named for the two moves. Laid out as such an if usually is, */     \
  /* the slot both ways meet at is kIfWritesSpan slots on; both ways keep their own steps. */      \
  X(RightIfWriteRight,   IfWrites(kRightward, kRightward, kLoaded),                                \
    RightIfWriteRightOn, kIfWritesSpan, kOwn)                                                      \
  X(RightIfWriteLeft,    IfWrites(kRightward, kLeftward, kLoaded),                                 \
    RightIfWriteLeftOn, kIfWritesSpan, kOwn)                                                       \
  X(LeftIfWriteRight,    IfWrites(kLeftward, kRightward, kLoaded),                                 \
    LeftIfWriteRightOn, kIfWritesSpan, kOwn)                                                       \
  X(LeftIfWriteLeft,     IfWrites(kLeftward, kLeftward, kLoaded),                                  \
    LeftIfWriteLeftOn, kIfWritesSpan, kOwn)                                                        \
  /* Their partners. */                                                                            \
  X(RightIfWriteRightOn, IfWrites(kRightward, kRightward, kCounted))                               \
  X(RightIfWriteLeftOn,  IfWrites(kRightward, kLeftward, kCounted))                                \
  X(LeftIfWriteRightOn,  IfWrites(kLeftward, kRightward, kCounted))                                \
  X(LeftIfWriteLeftOn,   IfWrites(kLeftward, kLeftward, kCounted))
// clang-format on

// What a slot does.
enum class SlotKind : uint8_t {
#define ORV_SLOT_KIND_NAME(name, ...) k##name,
  ORV_SLOT_KINDS(ORV_SLOT_KIND_NAME)
#undef ORV_SLOT_KIND_NAME
};

#define ORV_SLOT_KIND_ONE(...) +1
inline constexpr int kSlotKinds = 0 ORV_SLOT_KINDS(ORV_SLOT_KIND_ONE);
#undef ORV_SLOT_KIND_ONE

// A kind's fall-through partner; span 0 for a kind that has none.
struct FallThrough {
  SlotKind partner = SlotKind::kEnd;
  int span = 0;
  PartnerSteps steps = PartnerSteps::kSpan;
};

namespace slot_kinds_detail {
#define ORV_SLOT_PARTNER(partner, span, steps) SlotKind::k##partner, span, PartnerSteps::steps
#define ORV_SLOT_FALL_THROUGH(name, handler, ...) \
  FallThrough{__VA_OPT__(ORV_SLOT_PARTNER(__VA_ARGS__))},
inline constexpr FallThrough kFallThroughs[] = {ORV_SLOT_KINDS(ORV_SLOT_FALL_THROUGH)};
#undef ORV_SLOT_FALL_THROUGH
#undef ORV_SLOT_PARTNER

// A partner is what the last pass makes: it has no partner of its own.
constexpr bool PartnersEndThere() {
  for (const FallThrough& f : kFallThroughs) {
    if (f.span > 0 && kFallThroughs[static_cast<int>(f.partner)].span > 0) return false;
  }
  return true;
}
static_assert(PartnersEndThere());
}  // namespace slot_kinds_detail

constexpr FallThrough FallThroughOf(SlotKind kind) {
  return slot_kinds_detail::kFallThroughs[static_cast<int>(kind)];
}

}  // namespace orv
