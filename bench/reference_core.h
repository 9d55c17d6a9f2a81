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

#pragma GCC diagnostic pop

}  // namespace orv::bench
