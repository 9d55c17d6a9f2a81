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
// typed into a field. None is a key of the table, which would take it from the text.
constexpr KeySet kTypedChars = KeySet::Range(32, 162);
static_assert([] {
  for (const KeyBinding<FieldAction>& b : kFieldKeys)
    if (kTypedChars.Has(b.key.ch)) return false;
  return true;
}());

// A key the table does not list is typed when it is a character the field takes, and otherwise
// does nothing.
FieldAction ActionOfKey(KeyEvent key) {
  return ActionOf(kFieldKeys, key).value_or(kTypedChars.Has(key.ch) ? kType : kNothing);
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

// The field being edited: its text, the cursor in it and where it stands on the screen.
struct Field {
  Console& con;
  std::string work;
  int x0 = 0;
  int y0 = 0;
  int most = 0;  // characters the field holds
  int pos = 1;
  bool insert = true;

  int length() const { return static_cast<int>(work.size()); }
  void Rewrite() {
    con.GoTo(x0, y0);
    con.Write(work);
  }
};

// Does `action`; `typed` is the key's character, for kType. Enter and Esc end the edit, which
// the caller sees from the action.
void Perform(Field& f, FieldAction action, char typed) {
  Console& con = f.con;
  std::string& work = f.work;
  int& pos = f.pos;
  switch (action) {
    case kNothing:
    case kAccept:
    case kEscape: break;
    case kType:
      if (f.length() < f.most && (f.insert || pos == f.length() + 1)) {
        work.insert(static_cast<std::size_t>(pos - 1), 1, typed);
        ++pos;
        f.Rewrite();
      } else if (!f.insert && pos <= f.length()) {
        work[static_cast<std::size_t>(pos - 1)] = typed;
        ++pos;
        con.Write(static_cast<uint8_t>(typed));
      }
      break;
    case kToggleInsert: f.insert = !f.insert; break;
    case kSuspend: con.Suspend(); break;
    case kLeft:
      if (pos > 1) --pos;
      break;
    case kRight:
      if (pos <= f.length()) ++pos;
      break;
    case kHome: pos = 1; break;
    case kEnd: pos = f.length() + 1; break;
    case kBackspace:
      if (pos > 1) {
        --pos;
        EraseAt(work, pos);
        f.Rewrite();
        con.Write(' ');
      }
      break;
    case kDelete:
      if (pos <= f.length()) {
        EraseAt(work, pos);
        f.Rewrite();
        con.Write(' ');
      }
      break;
    case kDeleteWord: {
      const int gone = DeleteWordRight(work, pos);
      f.Rewrite();
      // One cell more than the shortened text freed.
      WriteSpaces(con, 1 + gone);
      break;
    }
    case kDeleteToEnd: {
      // The second key is used up whatever it is: Enter or Esc here does not end the edit.
      const uint16_t answer = ReadRawKey(con);
      const int before = f.length();
      if ((answer == 'Y' || answer == 'y') && pos <= before) {
        work.resize(static_cast<std::size_t>(pos - 1));
      }
      WriteSpaces(con, before - f.length());
      break;
    }
    case kWordLeft: pos = WordLeft(work, pos); break;
    case kWordRight: pos = WordRight(work, pos); break;
  }
}

}  // namespace

bool FieldTypes(uint8_t ch) { return ActionOfKey(Plain(ch)) == kType; }

void EditField(Console& con, std::string& text, int16_t maxLen, bool& escaped) {
  Field f{con, text, con.WhereX(), con.WhereY()};
  const Console::Window win = con.window();
  // The field never reaches the window's last column, so the cursor behind a full text still
  // fits on the row.
  const int limit = (win.x2 - win.x1 + 1) - f.x0;
  f.most = std::max(0, std::min<int>(maxLen, limit));
  if (f.length() > f.most) f.work.resize(static_cast<std::size_t>(f.most));
  // The cursor starts behind the text, ready to add to it.
  f.pos = f.length() + 1;
  con.Write(f.work);
  con.GoTo(f.x0 + f.pos - 1, f.y0);

  FieldAction action = kNothing;
  do {
    const uint16_t key = ReadRawKey(con);
    action = ActionOfKey(RawKeyRead(key));
    Perform(f, action, static_cast<char>(key));
    con.GoTo(f.x0 + f.pos - 1, f.y0);
  } while (action != kAccept && action != kEscape);
  escaped = action == kEscape;
  if (!escaped) text = f.work;
}

}  // namespace orv
