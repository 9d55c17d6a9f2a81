// Feeds arbitrary bytes to the assembler as a source text. Whatever comes, the assembler must
// point every error into the text, in the order of the text and no more than it promises, and a
// source that assembles must make records that the simulator's loader reads back as the same
// program, whose listing assembles again into that program and lists the same once more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "files/store/program_file.h"
#include "source/assembler.h"
#include "source/program_source.h"
#include "source/source_text.h"
#include "tools/tur/lister.h"

namespace {

using namespace orv;
using namespace orv::source;
using namespace orv::tur;

void Require(bool ok) {
  if (!ok) std::abort();
}

bool Same(const Instruction& a, const Instruction& b) {
  return a.op == b.op && a.symbol == b.symbol && a.target == b.target;
}

std::string ListOf(const std::vector<Instruction>& program) {
  auto table = std::make_unique<ProgramTable>();
  int16_t count = 0;
  for (const Instruction& ins : program) (*table)[++count] = ins;
  return ListProgram(*table, count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const AsmResult r = Assemble(source);

  int lines = 1;
  for (char c : source) lines += c == '\n';
  Require(r.errors.size() <= kMaxErrors);
  for (std::size_t i = 0; i < r.errors.size(); ++i) {
    const SourceNote& e = r.errors[i];
    Require(e.line >= 1 && e.line <= lines && e.column >= 1 && !e.message.empty());
    if (i > 0) {
      const SourceNote& before = r.errors[i - 1];
      Require(before.line < e.line || (before.line == e.line && before.column <= e.column));
    }
  }
  Require(r.stoppedAtLine >= 0 && r.stoppedAtLine <= lines);
  if (!r.ok()) {
    Require(r.program.empty());
    return 0;
  }

  // What the editor could have typed, and no more than the table holds.
  Require(r.program.size() <= static_cast<std::size_t>(ProgramCapacity));
  std::string records;
  for (const Instruction& ins : r.program) {
    Require(ins.op <= OpWrite);
    if (ins.op == OpIf || ins.op == OpWrite) Require(kTypableSymbols.Has(ins.symbol));
    if (ins.op <= OpIf) Require(ins.target >= 1 && ins.target <= ProgramCapacity);
    const Record rec = EncodeRecord(ins);
    records.append(reinterpret_cast<const char*>(rec.data()), rec.size());
  }

  // The records load as the program.
  auto loaded = std::make_unique<ProgramTable>();
  int16_t count = -1;
  Require(LoadRecords(records, *loaded, count).empty());
  Require(count == static_cast<int16_t>(r.program.size()));
  for (int16_t i = 1; i <= count; ++i) Require(Same((*loaded)[i], r.program[i - 1]));

  // The listing reads back as the same program, and lists the same again.
  const std::string listing = ListProgram(*loaded, count);
  const AsmResult again = Assemble(listing);
  Require(again.ok() && again.program.size() == r.program.size());
  for (std::size_t i = 0; i < again.program.size(); ++i) {
    Require(Same(again.program[i], r.program[i]));
  }
  Require(ListOf(again.program) == listing);
  return 0;
}
