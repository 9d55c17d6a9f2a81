// A reader's keys as one table: each key it answers and the action that key names. The reader's
// accept set is made from the table, and the key read is looked up in the same table, so what
// the reader takes and what it does with it cannot disagree (the menus do the same from their
// items, through MenuKeys). An action is the reader's own enum, named for what happens rather
// than for the key, so that other input (a click, the wheel) can name the same actions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/pc_keys.h"
#include "text/char_set.h"

namespace orv {

template <class Action>
struct KeyBinding {
  KeyEvent key;  // Plain(code) or Extended(scan code)
  Action action;
};

// A key as ReadKeyIn hands it over: its code, and whether that is a scan code.
constexpr KeyEvent KeyRead(uint8_t code, bool extended) {
  return extended ? Extended(code) : Plain(code);
}

// A key as ReadRawKey hands it over: a character code, or a scan code x 256.
constexpr KeyEvent RawKeyRead(uint16_t raw) {
  return raw < 256 ? Plain(static_cast<uint8_t>(raw)) : Extended(static_cast<uint8_t>(raw >> 8));
}

// The accept set of a table: the character code of each plain key and the scan code of each
// extended key. The set holds codes, not keys, so it also takes the other kind of key with the
// same code (a plain H where the table has Up), which finds no action in the table.
template <class Action, std::size_t N>
constexpr KeySet AcceptSetOf(const KeyBinding<Action> (&table)[N]) {
  KeySet keys;
  for (const KeyBinding<Action>& b : table) keys.Add(b.key.ch != 0 ? b.key.ch : b.key.scan);
  return keys;
}

// The action `key` names in the table; none for a key the table does not list.
template <class Action, std::size_t N>
constexpr std::optional<Action> ActionOf(const KeyBinding<Action> (&table)[N], KeyEvent key) {
  for (const KeyBinding<Action>& b : table)
    if (b.key == key) return b.action;
  return std::nullopt;
}

// The first key the table lists for `action`, for a click that stands for it; KeyEvent{} (no key)
// when none does.
template <class Action, std::size_t N>
constexpr KeyEvent KeyOf(const KeyBinding<Action> (&table)[N], Action action) {
  for (const KeyBinding<Action>& b : table)
    if (b.action == action) return b.key;
  return {};
}

// No key is listed twice: a second binding of a key could never be reached.
template <class Action, std::size_t N>
constexpr bool EachKeyOnce(const KeyBinding<Action> (&table)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = i + 1; j < N; ++j)
      if (table[i].key == table[j].key) return false;
  return true;
}

}  // namespace orv
