// Feeds arbitrary bytes to tur list and tur run as a program file on standard input, the way a
// user might hand them any file at all. Whatever comes, both commands must end with one of their
// exit statuses and print nothing that could control the terminal; and the run must agree with
// itself: a run with loop detection ends as a plain run does, and a cycle it reports is one.
//
// Input: one byte of options (bit 0: loop detection in tur run; bit 1: --trace; bits 2-7: where
// the head starts), one byte of the tape text, then the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "files/store/posix_file_system.h"
#include "source/program_source.h"
#include "tools/tur/grading.h"
#include "tools/tur/tur_cli.h"

namespace {

using namespace orv;
using namespace orv::source;
using namespace orv::tur;

constexpr uint64_t kLimit = 20000;

void Require(bool ok) {
  if (!ok) std::abort();
}

// Output a terminal shows as text: no control codes but the line end.
bool Harmless(const std::string& text) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\n') || b == 0x7F) return false;
  }
  return true;
}

struct Outcome {
  int status;
  std::string out, err;
};

Outcome Tur(const std::vector<std::string>& args, const std::string& input) {
  PosixFileSystem fs;
  std::istringstream in(input);
  std::ostringstream out, err;
  Context context{in, out, err, fs};
  const int status = TurMain(args, context);
  return {status, out.str(), err.str()};
}

MachineRun Start(int head, uint8_t symbol) {
  MachineRun s;
  s.head = static_cast<int16_t>(head);
  s.tape[head] = symbol;
  return s;
}

bool SameState(const MachineRun& a, const MachineRun& b) {
  return a.pc == b.pc && a.head == b.head && a.tape == b.tape;
}

// The run with and without loop detection, from the same start.
void Agrees(const LoadedProgram& p, int head, uint8_t symbol) {
  auto plain = std::make_unique<MachineRun>(Start(head, symbol));
  RunOptions limited;
  limited.maxSteps = kLimit;
  const RunResult r = RunMachine(p.program, p.count, *plain, limited);

  auto watched = std::make_unique<MachineRun>(Start(head, symbol));
  RunOptions detecting = limited;
  detecting.detectLoops = true;
  const RunResult d = RunMachine(p.program, p.count, *watched, detecting);

  Require(plain->head >= 1 && plain->head <= TapeCapacity);
  if (d.end != RunEnd::kLoop) {
    Require(d.end == r.end && d.steps == r.steps && SameState(*plain, *watched));
    return;
  }
  // A cycle: the plain run never stops, and the state at its first step comes back after one
  // period.
  Require(r.end == RunEnd::kStepLimit);
  Require(d.loopPeriod >= 1 && d.loopStart + d.loopPeriod <= kLimit);
  auto at = std::make_unique<MachineRun>(Start(head, symbol));
  RunOptions upTo;
  upTo.maxSteps = d.loopStart;
  RunMachine(p.program, p.count, *at, upTo);
  Require(SameState(*at, *watched));
  upTo.maxSteps = d.loopPeriod;
  RunMachine(p.program, p.count, *at, upTo);
  Require(SameState(*at, *watched));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool detect = data[0] & 1;
  const bool trace = data[0] & 2;
  const int head = 1 + ((data[0] >> 2) * 16) % TapeCapacity;
  const uint8_t symbol = data[1];
  const std::string file(reinterpret_cast<const char*>(data + 2), size - 2);

  const Outcome listed = Tur({"list", "-"}, file);
  Require(listed.status == kExitOk || listed.status == kExitNotHalted ||
          listed.status == kExitUsage);
  Require(Harmless(listed.out) && Harmless(listed.err));

  std::vector<std::string> args = {
      "run", "-", "--max-steps", std::to_string(kLimit), "--at", std::to_string(head)};
  if (detect) args.push_back("--detect-loops");
  if (trace) args.push_back("--trace");
  const Outcome ran = Tur(args, file);
  Require(ran.status == kExitOk || ran.status == kExitNotHalted || ran.status == kExitUsage ||
          ran.status == kExitNeverHalts);
  Require(Harmless(ran.out) && Harmless(ran.err));
  // Both read the program alike: a file that cannot be read, or a source with errors, is so for
  // both.
  Require((listed.status == kExitUsage) == (ran.status == kExitUsage));
  if (listed.status == kExitNotHalted) Require(ran.status == kExitNotHalted);

  auto loaded = std::make_unique<LoadedProgram>();
  if (LoadProgramBytes("-", file, *loaded).failure != LoadFailure::kNone) return 0;
  Agrees(*loaded, head, symbol);
  return 0;
}
