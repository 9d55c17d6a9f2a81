/*
 * Turns instructions into UTF-8 lines by taking the simulator's entry text and respelling only the
 * symbol of an if or a write.
 */
#include "tools/tur/lister.h"

#include "machine/core/entry_text.h"
#include "text/cp437.h"
#include "tools/tur/source.h"

namespace orv::tur {

std::string ListLine(int16_t number, const Instruction& ins) {
  const std::string entry = EntryText(number, ins);
  if (ins.op != OpIf && ins.op != OpWrite) return Cp437ToUtf8(entry);
  // The symbol follows the number and the word; only its form changes.
  const std::string_view word = ins.op == OpIf ? " if " : " write ";
  // In "   3 write 1" the word starts at 4 and is 7 long, so `at` is 11, the symbol's single byte,
  // which `at + 1` skips.
  const std::size_t at = entry.find(word) + word.size();
  return Cp437ToUtf8(entry.substr(0, at)) + SymbolText(ins.symbol) +
         Cp437ToUtf8(entry.substr(at + 1));
}

std::string ListProgram(const ProgramTable& program, int16_t count) {
  std::string text;
  for (int16_t i = 1; i <= count; ++i) {
    text += ListLine(i, program[i]);
    text += '\n';
  }
  return text;
}

}  // namespace orv::tur
