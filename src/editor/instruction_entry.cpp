#include "editor/instruction_entry.h"

#include <string>

#include "console/edit_field.h"
#include "console/key_filter.h"
#include "console/key_table.h"
#include "console/screen.h"
#include "editor/listing.h"

namespace orv {

namespace {

constexpr int16_t kTargetFieldLength = 5;
constexpr std::string_view kBlankField = "     ";
static_assert(kBlankField.size() == kTargetFieldLength);

// The kind prompt's keys: the initial of each kind in either case, and Esc.
enum class KindChoice : uint8_t { kCancel, kIf, kGoto, kLeft, kRight, kHalt, kWrite };

using enum KindChoice;

constexpr KeyBinding<KindChoice> kKindKeys[] = {
    {Plain('I'), kIf},           {Plain('i'), kIf},   {Plain('G'), kGoto},  {Plain('g'), kGoto},
    {Plain('L'), kLeft},         {Plain('l'), kLeft}, {Plain('R'), kRight}, {Plain('r'), kRight},
    {Plain('H'), kHalt},         {Plain('h'), kHalt}, {Plain('W'), kWrite}, {Plain('w'), kWrite},
    {Plain(key::kEsc), kCancel},
};
static_assert(EachKeyOnce(kKindKeys));
// The codes of the kind keys are also the scan codes of Home, Up, PgUp, Ins and a few others,
// which the prompt takes and passes over in silence.
constexpr KeySet kKindAccepts = AcceptSetOf(kKindKeys);

// Each kind's word, written as soon as its key is typed, and what the entry reads after it: a
// symbol, a target, or both with a space between. The rows follow KindChoice from kIf on.
struct KindEntry {
  KindChoice kind;
  std::string_view word;
  OpCode op;
  bool readsSymbol = false;
  bool readsTarget = false;
};
constexpr KindEntry kKinds[] = {
    {kIf, "if ", OpIf, true, true}, {kGoto, "goto ", OpGoto, false, true},
    {kLeft, "left", OpLeft},        {kRight, "right", OpRight},
    {kHalt, "halt", OpHalt},        {kWrite, "write ", OpWrite, true},
};
static_assert([] {
  for (std::size_t i = 0; i < std::size(kKinds); ++i)
    if (static_cast<std::size_t>(kKinds[i].kind) != i + 1) return false;
  return true;
}());

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

// A plain key of `accept`: extended keys whose scan code happens to be in the set are taken and
// passed over, so they neither beep nor count.
uint8_t ReadPlainKey(MachineState& m, KeySet accept) {
  for (;;) {
    const uint8_t k = ReadKeyIn(m.con, accept, m.extendedKey, false);
    if (!m.extendedKey) return k;
  }
}

uint8_t ReadSymbol(MachineState& m) { return ReadPlainKey(m, m.symbolSet); }

}  // namespace

std::optional<int16_t> ParseTarget(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return std::nullopt;  // no digits at all
  // The whole number counts: a value is never cut to 16 bits, so stop counting once it is
  // plainly too large instead of letting it wrap.
  long value = 0;
  for (; i < text.size(); ++i) {
    const int d = DigitValue(text[i]);
    if (d >= base) return std::nullopt;
    if (value <= ProgramCapacity) value = value * base + d;
  }
  if (negative || value < 1 || value > ProgramCapacity) return std::nullopt;
  return static_cast<int16_t>(value);
}

int16_t ReadTarget(MachineState& m) {
  const int x0 = m.con.WhereX();
  const int y0 = m.con.WhereY();
  std::string text;
  for (;;) {
    // Esc only leaves the text as it was; either way what the field holds is judged.
    bool escaped = false;
    EditField(m.con, text, kTargetFieldLength, escaped);
    if (const auto target = ParseTarget(text)) return *target;
    m.con.GoTo(x0, y0);
    m.con.Write(kBlankField);
    m.con.GoTo(x0, y0);
  }
}

void EnterInstruction(MachineState& m, int16_t column, int16_t row, bool& escaped) {
  CursorOn(m.con);
  WriteAt(m.con, column, row, kBlankSlot);
  m.con.GoTo(column, row);
  m.con.WriteInt(m.cursor, 4);
  m.con.Write(' ');

  // Every plain key of the accept set is in the table.
  const KindChoice kind =
      ActionOf(kKindKeys, Plain(ReadPlainKey(m, kKindAccepts))).value_or(kCancel);
  escaped = kind == kCancel;
  if (escaped) {
    // An existing instruction is shown again; a new slot keeps its number for the editor to blank.
    if (m.count > 0 && m.cursor <= m.count) FormatEntry(m, m.cursor, column, row);
    CursorOff(m.con);
    return;
  }

  const KindEntry& entry = kKinds[static_cast<std::size_t>(kind) - 1];
  Instruction& ins = m.program[m.cursor];
  m.con.Write(entry.word);
  ins.op = entry.op;
  if (entry.readsSymbol) {
    ins.symbol = ReadSymbol(m);
    m.con.Write(ins.symbol);
    if (entry.readsTarget) m.con.Write(' ');
  }
  if (entry.readsTarget) ins.target = ReadTarget(m);
  if (entry.readsSymbol) m.alphabet.Add(ins.symbol);
  m.saved = false;
  CursorOff(m.con);
}

}  // namespace orv
