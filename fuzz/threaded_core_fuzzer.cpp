// Turns arbitrary bytes into a checked program, a tape, a start and a budget, and runs them on the
// threaded core in every translation, build and dispatch against StepCore one step at a time: the
// same steps, the same ending, the same pc, head and tape, the same page and tape window for the
// screen and the same loop watch, or the fuzzer stops.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/core_reference.h"

namespace {

using namespace orv;
using namespace orv::test;

// Reads the input a byte at a time; past its end every byte is zero.
class Bytes {
 public:
  Bytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  bool Left() const { return at_ < size_; }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Few symbols, so that ifs match and writes change something.
constexpr uint8_t kSymbols[] = {' ', '0', '1', 'a'};

Machine Decode(Bytes& in) {
  Machine m;
  const int count = 1 + in.Next() % 96;
  for (int i = 0; i < count; ++i) {
    const uint8_t op = in.Next();
    const uint8_t symbol = kSymbols[in.Next() % 4];
    if (op % 16 == 13 && i + 6 <= count) {
      // A shape the translation takes as one slot: a move, an if that writes either way and the
      // move both ways meet at; or a write, its move and the move back.
      const uint8_t shape = in.Next();
      const Instruction move{static_cast<uint8_t>(shape & 1 ? OpRight : OpLeft), 0, 0};
      const Instruction then{static_cast<uint8_t>(shape & 2 ? OpRight : OpLeft), 0, 0};
      const auto at = static_cast<int16_t>(i + 1);
      const uint8_t a = kSymbols[(shape >> 2) % 4], b = kSymbols[(shape >> 4) % 4];
      if (shape & 64) {
        m.program.insert(m.program.end(), {move,
                                           {OpIf, symbol, static_cast<int16_t>(at + 4)},
                                           {OpWrite, a, 0},
                                           {OpGoto, 0, static_cast<int16_t>(at + 5)},
                                           {OpWrite, b, 0},
                                           then});
        i += 5;
      } else {
        m.program.insert(m.program.end(), {{OpWrite, a, 0}, move, then});
        i += 2;
      }
      continue;
    }
    const auto target = static_cast<int16_t>(1 + in.Next() % count);
    // Now and then an op outside the known kinds.
    m.program.push_back({static_cast<uint8_t>(op % 16 < 15 ? op % 6 : op), symbol, target});
  }
  const uint8_t where = in.Next();
  m.head = static_cast<int16_t>(where < 32   ? 1 + where % 4
                                : where < 64 ? TapeCapacity - where % 4
                                             : 470 + where % 60);
  m.pc = static_cast<int16_t>(1 + in.Next() % count);
  // A block of one symbol on one side of the head, up to 1000 cells long (and so to the tape's
  // end), for the sweeps to run over; its far end is where a scan stops.
  const uint8_t shape = in.Next();
  if (shape % 4 != 0) {
    const int length = 1 + (shape / 4 + 256 * (in.Next() % 4)) % TapeCapacity;
    const int side = shape % 4 == 1 ? 1 : -1;
    const uint8_t symbol = kSymbols[in.Next() % 4];
    for (int k = 1; k <= length; ++k) {
      const int c = m.head + side * k;
      if (c >= 1 && c <= TapeCapacity) m.cells.push_back({c, symbol});
    }
  }
  for (int c = m.head - 8; c <= m.head + 8 && in.Left(); ++c) {
    const uint8_t b = in.Next();
    if (c >= 1 && c <= TapeCapacity) m.cells.push_back({c, kSymbols[b % 4]});
  }
  return m;
}

void Fail(const char* what, const Outcome& got, const Outcome& want) {
  std::fprintf(stderr, "%s\n  got  %s\n  want %s\n", what, Describe(got).c_str(),
               Describe(want).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const uint64_t budget = in.Next() | static_cast<uint64_t>(in.Next() % 16) << 8;
  const Machine m = Decode(in);
  const auto table = TableOf(m);
  const auto count = static_cast<int16_t>(m.program.size());
  // Without a budget only what ends: a program need not.
  constexpr uint64_t kBound = 20'000;
  std::vector<Watching> ways = WaysWithBudget(budget);
  if (Reference(m, {kBound}).stop != CoreStop::kBudget) ways.push_back({});
  if (Reference(m, {kBound, true}).stop != CoreStop::kBudget) ways.push_back({std::nullopt, true});
  for (const Fusion fusion : {Fusion::kFull, Fusion::kUnfolded, Fusion::kNone}) {
    ThreadedProgram tp(*table, count, fusion);
    for (const Watching& w : ways) {
      if (w.view && !w.windowOnly && fusion == Fusion::kFull) continue;
      const Outcome want = Reference(m, w);
      const Outcome threaded = Fast<kDefaultDispatch>(tp, m, w);
      if (!(threaded == want)) Fail("threaded", threaded, want);
      const Outcome switched = Fast<Dispatch::kSwitch>(tp, m, w);
      if (!(switched == want)) Fail("switch", switched, want);
    }
  }
  return 0;
}
