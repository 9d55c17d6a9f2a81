// The yardstick of the benchmark: a threaded interpreter of the machine written as tightly as it
// goes, with nothing the program needs around it (no screen, no check of the program, no
// superinstructions). Each instruction is a slot of its handler's address, its jump target and
// its symbol; each handler ends in one indirect jump to the next slot's handler. Every figure of
// the benchmark is a ratio to this one, measured in the same run.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/core/program.h"
#include "machine/core/threaded_core.h"  // ORV_KEEP_JUMPS_APART

namespace orv::bench {

struct ReferenceRun {
  int16_t pc = 1;
  int16_t head = kStartHead;
  uint64_t steps = 0;
};

// Label addresses are GNU extensions, which the yardstick is made of.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-label"

// Runs program[1..count] on `tape` until a halt, a move off the tape, the end of the program or,
// with kBudget, `budget` steps.
template <bool kBudget>
[[gnu::noinline]] ORV_KEEP_JUMPS_APART void RunReference(const ProgramTable& program, int16_t count,
                                                         Tape& tape, ReferenceRun& run,
                                                         uint64_t budget = 0) {
  struct Op {
    void* handler;
    const Op* jump;
    uint8_t symbol;
  };
  static void* const kHandlers[] = {&&op_goto, &&op_if,    &&op_right,   &&op_left,
                                    &&op_halt, &&op_write, &&op_unknown, &&op_end};
  std::vector<Op> ops(static_cast<std::size_t>(count) + 2);
  ops[0].handler = ops[count + 1].handler = kHandlers[7];
  for (int i = 1; i <= count; ++i) {
    const Instruction& ins = program[i];
    ops[i].handler = kHandlers[ins.op <= OpWrite ? ins.op : 6];
    ops[i].jump = ins.op <= OpIf ? &ops[ins.target] : nullptr;
    ops[i].symbol = ins.symbol;
  }
  const Op* ip = &ops[run.pc];
  uint8_t* h = &tape[run.head];
  uint8_t* const first = &tape[1];
  uint8_t* const last = &tape[TapeCapacity];
  uint64_t steps = 0;

#define REF_NEXT()                    \
  do {                                \
    if constexpr (kBudget) {          \
      if (steps == budget) goto done; \
    }                                 \
    goto * ip->handler;               \
  } while (false)

  REF_NEXT();
op_goto:
  ++steps;
  ip = ip->jump;
  REF_NEXT();
op_if:
  ++steps;
  if (*h == ip->symbol) {
    ip = ip->jump;
    REF_NEXT();
  }
  ++ip;
  REF_NEXT();
op_right:
  if (h == last) goto stopped;
  ++h;
  ++steps;
  ++ip;
  REF_NEXT();
op_left:
  if (h == first) goto stopped;
  --h;
  ++steps;
  ++ip;
  REF_NEXT();
op_write:
  *h = ip->symbol;
  ++steps;
  ++ip;
  REF_NEXT();
op_unknown:
  ++steps;
  REF_NEXT();
op_halt:
stopped:
  ++steps;
op_end:
done:
  run.pc = static_cast<int16_t>(ip - ops.data());
  run.head = static_cast<int16_t>(h - tape.data());
  run.steps = steps;
#undef REF_NEXT
}

// A second yardstick of the same design written apart from the first, so that a slow first one
// shows: slots of 16 bytes (the handler's address, the jump target as a slot number, the symbol),
// the budget counted down rather than the steps counted up, the head as an index into the tape.
template <bool kBudget>
[[gnu::noinline]] ORV_KEEP_JUMPS_APART void RunSecondReference(const ProgramTable& program,
                                                               int16_t count, Tape& tape,
                                                               ReferenceRun& run,
                                                               uint64_t budget = 0) {
  struct Slot {
    void* handler;
    uint16_t target;
    uint8_t symbol;
  };
  static_assert(sizeof(void*) != 8 || sizeof(Slot) == 16);
  static void* const kHandlers[] = {&&go_to, &&test,  &&right, &&left,
                                    &&stop,  &&write, &&other, &&past};
  std::vector<Slot> slots(static_cast<std::size_t>(count) + 2);
  slots[0].handler = slots[count + 1].handler = kHandlers[7];
  for (int i = 1; i <= count; ++i) {
    const Instruction& ins = program[i];
    slots[i] = {kHandlers[ins.op <= OpWrite ? ins.op : 6],
                static_cast<uint16_t>(ins.op <= OpIf ? ins.target : 0), ins.symbol};
  }
  const Slot* const base = slots.data();
  const Slot* ip = base + run.pc;
  int head = run.head;
  uint8_t* const cells = tape.data();
  uint64_t remaining = kBudget ? budget : 0;  // with a budget: the steps still to take
  uint64_t taken = 0;                         // without: the steps taken

#define SECOND_STEP()                        \
  do {                                       \
    if constexpr (kBudget) {                 \
      if (remaining-- == 0) goto budget_out; \
    } else {                                 \
      ++taken;                               \
    }                                        \
  } while (false)
#define SECOND_NEXT() goto * ip->handler

  SECOND_NEXT();
go_to:
  SECOND_STEP();
  ip = base + ip->target;
  SECOND_NEXT();
test:
  SECOND_STEP();
  ip = cells[head] == ip->symbol ? base + ip->target : ip + 1;
  SECOND_NEXT();
right:
  SECOND_STEP();
  if (head == TapeCapacity) goto stopped;
  ++head;
  ++ip;
  SECOND_NEXT();
left:
  SECOND_STEP();
  if (head == 1) goto stopped;
  --head;
  ++ip;
  SECOND_NEXT();
write:
  SECOND_STEP();
  cells[head] = ip->symbol;
  ++ip;
  SECOND_NEXT();
other:
  SECOND_STEP();
  SECOND_NEXT();
stop:
  SECOND_STEP();
stopped:
past:
  run.pc = static_cast<int16_t>(ip - base);
  run.head = static_cast<int16_t>(head);
  run.steps = kBudget ? budget - remaining : taken;
  return;
budget_out:
  run.pc = static_cast<int16_t>(ip - base);
  run.head = static_cast<int16_t>(head);
  run.steps = budget;
#undef SECOND_STEP
#undef SECOND_NEXT
}

#pragma GCC diagnostic pop

}  // namespace orv::bench
