// Feeds arbitrary bytes to the program loader as the contents of a program file, and with them a
// load mode, the length of the program already in memory and a failure of the file layer to put in
// the way. Whatever comes, the loader must end in one of its four outcomes, agree with the file's
// length about which, never touch the program before it is told that the load worked, and never
// crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "files/store/memory_file.h"
#include "files/store/program_file.h"
#include "support/faulty_file_system.h"

namespace {

using namespace orv;

constexpr const char* kName = "fuzz.tur";

void Require(bool ok) {
  if (!ok) std::abort();
}

bool Same(const Instruction& a, const Instruction& b) {
  return a.op == b.op && a.symbol == b.symbol && a.target == b.target;
}

constexpr FileCall kFaults[] = {FileCall::kOpenRead, FileCall::kReadRecord, FileCall::kAtEnd,
                                FileCall::kClose};

}  // namespace

// Input: one byte of options (bit 0: Append; bits 1-3: which call fails, if any), one byte that
// says after how many calls (times 16), two bytes of the old program length, then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const LoadMode mode = (data[0] & 1) ? LoadMode::kAppend : LoadMode::kLoad;
  const int faultKind = (data[0] >> 1) & 7;
  const int faultSkip = data[1] * 16;
  const auto count = static_cast<int16_t>((data[2] | (data[3] << 8)) % (ProgramCapacity + 1));
  const uint8_t* file = data + 4;
  const std::size_t fileSize = size - 4;

  MemoryFile memory({file, fileSize}, kName);
  FaultyFileSystem fs(memory);
  const bool faulty = faultKind < static_cast<int>(std::size(kFaults));
  if (faulty) fs.Fail(kFaults[faultKind], faultSkip);

  auto before = std::make_unique<ProgramTable>();
  for (int i = 1; i <= ProgramCapacity; ++i)
    (*before)[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 3), static_cast<int16_t>(i)};
  auto work = std::make_unique<ProgramTable>(*before);
  CharSet alphabet{' '};
  int16_t newCount = -1;

  const LoadOutcome outcome = ReadProgramFile(fs, kName, mode, count, *work, alphabet, newCount);
  // A load asks the layer for nothing but its reads, and closes what it opened.
  Require(!memory.open() && memory.otherCalls() == 0);

  const int base = mode == LoadMode::kAppend ? count : 0;
  const std::size_t records = fileSize / 4;
  // Whether the file's bytes fit the free slots: a part record behind them counts as one more.
  const bool fits = fileSize <= static_cast<std::size_t>(ProgramCapacity - base) * 4;
  switch (outcome) {
    case LoadOutcome::kNoSuchFile:
      Require(faulty && kFaults[faultKind] == FileCall::kOpenRead);
      Require(alphabet == CharSet{' '} && newCount == -1);
      return 0;
    case LoadOutcome::kTooBig: Require(!fits && newCount == -1); return 0;
    case LoadOutcome::kIllegalFormat:
      Require((fits && fileSize % 4 != 0) || faulty);
      Require(newCount == -1);
      return 0;
    case LoadOutcome::kLoaded: break;
    default: std::abort();
  }

  Require(fileSize % 4 == 0 && fits);
  Require(newCount == static_cast<int>(base + records));
  CharSet expected;
  for (int i = 1; i <= ProgramCapacity; ++i) {
    if (i <= base || i > newCount) {
      Require(Same((*work)[i], (*before)[i]));
      continue;
    }
    const uint8_t* r = file + 4 * (i - base - 1);
    Instruction in = DecodeRecord({r[0], r[1], r[2], r[3]});
    if (mode == LoadMode::kAppend && in.op <= OpIf && in.target + count <= ProgramCapacity)
      in.target = static_cast<int16_t>(in.target + count);
    Require(Same((*work)[i], in));
    if (in.op == OpIf || in.op == OpWrite) expected.Add(in.symbol);
  }
  Require(alphabet == expected);
  return 0;
}
