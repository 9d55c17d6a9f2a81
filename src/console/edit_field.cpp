#include "console/edit_field.h"

#include <algorithm>

#include "console/key_filter.h"
#include "console/key_table.h"
#include "console/pc_keys.h"

namespace orv {

namespace {

// What a key in the field does.
enum class FieldAction : uint8_t {
  kNothing,  // every key the field does not handle, silently
  kType,     // a character the field takes as text
  kToggleInsert,
  kAccept,
  kEscape,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kBackspace,
  kDelete,
  kDeleteWord,   // the rest of the word and the spaces behind it, or the spaces from the cursor
  kDeleteToEnd,  // asks for a second key, and deletes on Y
  kWordLeft,
  kWordRight,
  kSuspend,  // Ctrl-Z, which the field has no use for: the program stops until fg
};

using enum FieldAction;

constexpr KeyBinding<FieldAction> kFieldKeys[] = {
    {Extended(scan::kIns), kToggleInsert},
    {Plain(key::kEnter), kAccept},
    {Plain(key::kEsc), kEscape},
    {Extended(scan::kLeft), kLeft},
    {Extended(scan::kRight), kRight},
    {Extended(scan::kHome), kHome},
    {Extended(scan::kEnd), kEnd},
    {Plain(key::kBackspace), kBackspace},
    {Extended(scan::kDel), kDelete},
    {Plain(key::Ctrl('T')), kDeleteWord},
    {Plain(key::Ctrl('Q')), kDeleteToEnd},
    {Extended(scan::kCtrlLeft), kWordLeft},
    {Extended(scan::kCtrlRight), kWordRight},
    {Plain(key::Ctrl('Z')), kSuspend},
};
static_assert(EachKeyOnce(kFieldKeys));

// The characters typed as text: up to ó, for the letters above it and the line drawings are not
// typed into a field. A key of the table among them could never be reached.
constexpr KeySet kTypedChars = KeySet::Range(32, 162);
static_assert([] {
  for (const KeyBinding<FieldAction>& b : kFieldKeys)
    if (kTypedChars.Has(b.key.ch)) return false;
  return true;
}());

FieldAction ActionOfKey(KeyEvent key) {
  if (kTypedChars.Has(key.ch)) return kType;
  return ActionOf(kFieldKeys, key).value_or(kNothing);
}

// pos counts from 1 as the user sees the field: 1 is on the first character, size() + 1 just
// behind the last.
bool IsSpace(const std::string& text, int pos) {
  return text[static_cast<std::size_t>(pos - 1)] == ' ';
}

// A word starts where a non-space follows the start of the text or a space.
bool StartsWord(const std::string& text, int pos) {
  return !IsSpace(text, pos) && (pos == 1 || IsSpace(text, pos - 1));
}

// The first character of the last word that starts before pos, else 1.
int WordLeft(const std::string& text, int pos) {
  for (int p = pos - 1; p > 1; --p)
    if (StartsWord(text, p)) return p;
  return 1;
}

// The first character of the first word that starts after pos, else just behind the text.
int WordRight(const std::string& text, int pos) {
  const int length = static_cast<int>(text.size());
  for (int p = pos + 1; p <= length; ++p)
    if (StartsWord(text, p)) return p;
  return length + 1;
}

void EraseAt(std::string& text, int pos) { text.erase(static_cast<std::size_t>(pos - 1), 1); }

// On a space: the run of spaces from pos. On a word: the rest of it and the spaces behind it.
// Returns how many characters went.
int DeleteWordRight(std::string& text, int pos) {
  const std::size_t before = text.size();
  auto here = [&] { return pos <= static_cast<int>(text.size()); };
  if (here() && IsSpace(text, pos)) {
    while (here() && IsSpace(text, pos)) EraseAt(text, pos);
  } else {
    while (here() && !IsSpace(text, pos)) EraseAt(text, pos);
    while (here() && IsSpace(text, pos)) EraseAt(text, pos);
  }
  return static_cast<int>(before - text.size());
}

void WriteSpaces(Console& con, int n) {
  for (int i = 0; i < n; ++i) con.Write(' ');
}

}  // namespace

bool FieldTypes(uint8_t ch) { return ActionOfKey(Plain(ch)) == kType; }

void EditField(Console& con, std::string& text, int16_t maxLen, bool& escaped) {
  const int x0 = con.WhereX();
  const int y0 = con.WhereY();
  std::string work = text;
  bool insert = true;
  const Console::Window win = con.window();
  // The field never reaches the window's last column, so the cursor behind a full text still
  // fits on the row.
  const int limit = (win.x2 - win.x1 + 1) - x0;
  const int most = std::max(0, std::min<int>(maxLen, limit));
  if (static_cast<int>(work.size()) > most) work.resize(static_cast<std::size_t>(most));
  // The cursor starts behind the text, ready to add to it.
  int pos = static_cast<int>(work.size()) + 1;
  con.Write(work);
  escaped = false;
  con.GoTo(x0 + pos - 1, y0);

  auto length = [&] { return static_cast<int>(work.size()); };
  auto rewrite = [&] {
    con.GoTo(x0, y0);
    con.Write(work);
  };

  for (;;) {
    const uint16_t key = ReadRawKey(con);
    switch (ActionOfKey(RawKeyRead(key))) {
      case kNothing: break;
      case kType: {
        const char c = static_cast<char>(key);
        if (length() < most && (insert || pos == length() + 1)) {
          work.insert(static_cast<std::size_t>(pos - 1), 1, c);
          ++pos;
          rewrite();
        } else if (!insert && pos <= length()) {
          work[static_cast<std::size_t>(pos - 1)] = c;
          ++pos;
          con.Write(static_cast<uint8_t>(c));
        }
        break;
      }
      case kToggleInsert: insert = !insert; break;
      case kSuspend: con.Suspend(); break;
      case kAccept: text = work; return;
      case kEscape: escaped = true; return;
      case kLeft:
        if (pos > 1) --pos;
        break;
      case kRight:
        if (pos <= length()) ++pos;
        break;
      case kHome: pos = 1; break;
      case kEnd: pos = length() + 1; break;
      case kBackspace:
        if (pos > 1) {
          --pos;
          EraseAt(work, pos);
          rewrite();
          con.Write(' ');
        }
        break;
      case kDelete:
        if (pos <= length()) {
          EraseAt(work, pos);
          rewrite();
          con.Write(' ');
        }
        break;
      case kDeleteWord: {
        const int gone = DeleteWordRight(work, pos);
        rewrite();
        // One cell more than the shortened text freed.
        WriteSpaces(con, 1 + gone);
        break;
      }
      case kDeleteToEnd: {
        // The second key is used up whatever it is: Enter or Esc here does not end the edit.
        const uint16_t answer = ReadRawKey(con);
        const int before = length();
        if ((answer == 'Y' || answer == 'y') && pos <= before) {
          work.resize(static_cast<std::size_t>(pos - 1));
        }
        WriteSpaces(con, before - length());
        break;
      }
      case kWordLeft: pos = WordLeft(work, pos); break;
      case kWordRight: pos = WordRight(work, pos); break;
    }
    con.GoTo(x0 + pos - 1, y0);
  }
}

}  // namespace orv
