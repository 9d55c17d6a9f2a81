#include "bench_programs.h"

#include <cstdio>
#include <cstdlib>

#include "files/store/posix_file_system.h"
#include "files/store/program_file.h"
#include "source/assembler.h"

namespace orv::bench {

namespace {

constexpr uint64_t kLoopSteps = 150'000'000;

std::unique_ptr<BenchProgram> Assembled(std::string name, const std::string& source) {
  const orv::source::AsmResult r = orv::source::Assemble(source);
  if (!r.ok()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), r.errors[0].message.c_str());
    std::exit(2);
  }
  auto p = std::make_unique<BenchProgram>();
  p->name = std::move(name);
  for (const Instruction& ins : r.program) p->program[++p->count] = ins;
  return p;
}

}  // namespace

Tape BenchProgram::StartTape() const {
  Tape t;
  t.fill(' ');
  for (std::size_t i = 0; i < tape.size(); ++i) t[kStartHead + i] = static_cast<uint8_t>(tape[i]);
  for (const auto& [cell, symbol] : marks) t[cell] = symbol;
  return t;
}

std::unique_ptr<BenchProgram> DecimalCounter() {
  auto p = std::make_unique<BenchProgram>();
  p->name = "decimal counter";
  const std::string file = std::string(ORV_EXAMPLES_DIR) + "/decimal.tur";
  PosixFileSystem fs;
  CharSet alphabet;
  if (ReadProgramFile(fs, file, LoadMode::kLoad, 0, p->program, alphabet, p->count) !=
      LoadOutcome::kLoaded) {
    std::fprintf(stderr, "cannot load %s\n", file.c_str());
    std::exit(2);
  }
  p->tape = "87500000";
  p->goal = 2.5;  // a counter: chains of ifs on the digit under the head
  return p;
}

std::unique_ptr<BenchProgram> FiveInstructionLoop() {
  auto p = Assembled("five-instruction loop",
                     "r: right\n"
                     "   if ' ' r\n"
                     "l: left\n"
                     "   if ' ' l\n"
                     "   goto r\n");
  p->marks = {{480, '|'}, {520, '|'}};
  p->budget = kLoopSteps;
  return p;
}

std::unique_ptr<BenchProgram> WriteRightLeftLoop() {
  // The if always jumps back (the cell holds the 1 just written); the goto is never reached but
  // keeps the if from being the last instruction.
  auto p = Assembled("write, right, left, if",
                     "a: write 1\n"
                     "   right\n"
                     "   left\n"
                     "   if 1 a\n"
                     "   goto a\n");
  p->budget = kLoopSteps;
  return p;
}

std::unique_ptr<BenchProgram> Sweep600() {
  auto p = Assembled("sweep over 600 cells",
                     "r: right\n"
                     "   if 1 r\n"
                     "l: left\n"
                     "   if 1 l\n"
                     "   goto r\n");
  for (int cell = 200; cell < 800; ++cell) p->marks.emplace_back(cell, '1');
  p->budget = kLoopSteps;
  p->goal = 10.0;
  return p;
}

std::unique_ptr<BenchProgram> FullTable() {
  // Blocks of six that step right, turn the cell over between 0 and 1 and step back, then the
  // last instruction jumps back to the first.
  std::string source;
  int n = 0;
  while (n + 6 < ProgramCapacity) {
    const std::string zero = std::to_string(n + 5), next = std::to_string(n + 6);
    source += "right\nif 1 " + zero + "\nwrite 1\ngoto " + next + "\nwrite 0\n";
    source += std::to_string(n + 6) + " left\n";
    n += 6;
  }
  while (n + 1 < ProgramCapacity) {
    source += n % 2 == 0 ? "right\n" : "left\n";
    ++n;
  }
  source += "goto 1\n";
  auto p = Assembled("2999 instructions", source);
  p->budget = kLoopSteps;
  p->goal = 3.0;
  return p;
}

std::unique_ptr<BenchProgram> BusyBeaverLoop() {
  // The busy beaver of the examples, with its halt turned into a jump to a clean-up: it halts
  // with the head on cell 491 and the tape 1 at 490 and 492 to 503, which the clean-up blanks
  // before it takes the head back to 500 and starts again.
  std::string cleanup = "clean: left\nwrite ' '\nright\nright\n";
  for (int i = 0; i < 12; ++i) cleanup += "write ' '\nright\n";
  cleanup += "left\nleft\nleft\nleft\ngoto a\n";
  auto p = Assembled("busy beaver, as a loop",
                     "a:  if 1 a1\n"
                     "    write 1\n"
                     "    right\n"
                     "    goto b\n"
                     "a1: left\n"
                     "    goto b\n"
                     "b:  if 1 b1\n"
                     "    write 1\n"
                     "    left\n"
                     "    goto a\n"
                     "b1: write ' '\n"
                     "    left\n"
                     "    goto c\n"
                     "c:  if 1 c1\n"
                     "    write 1\n"
                     "    right\n"
                     "    goto clean\n"
                     "c1: left\n"
                     "    goto d\n"
                     "d:  if 1 d1\n"
                     "    write 1\n"
                     "    right\n"
                     "    goto d\n"
                     "d1: write ' '\n"
                     "    right\n"
                     "    goto a\n" +
                         cleanup);
  p->budget = kLoopSteps;
  return p;
}

}  // namespace orv::bench
