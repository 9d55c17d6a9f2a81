/*
 * Builds an instruction's words: the number first, then the kind, with a symbol or target only
 * where that kind uses it.
 */
#include "machine/core/entry_text.h"

#include <charconv>

namespace orv {

namespace {

void AppendNumber(std::string& out, int value, std::size_t width = 0) {
  // Callers pass 16-bit or 8-bit values, at most six characters ("-32768"), so the conversion
  // always fits.
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto n = static_cast<std::size_t>(end - digits);
  // The width is a minimum: 12 gets two spaces in front, a longer number keeps all its digits.
  if (n < width) out.append(width - n, ' ');
  out.append(digits, n);
}

}  // namespace

std::string EntryText(int16_t number, const Instruction& ins) {
  std::string text;
  AppendNumber(text, number, 4);
  switch (ins.op) {
    case OpGoto:
      text += " goto ";
      AppendNumber(text, ins.target);
      break;
    case OpIf:
      text += " if ";
      text += static_cast<char>(ins.symbol);
      text += ' ';
      AppendNumber(text, ins.target);
      break;
    case OpRight: text += " right"; break;
    case OpLeft: text += " left"; break;
    case OpHalt: text += " halt"; break;
    case OpWrite:
      text += " write ";
      text += static_cast<char>(ins.symbol);
      break;
    default:
      text += " ?";
      AppendNumber(text, ins.op);
      break;
  }
  return text;
}

}  // namespace orv
