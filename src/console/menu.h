// Menus as data, and the one loop that runs them all: the menu bar, the pull-downs and the speed
// chooser. A menu is a table of items (label, place, hotkey) and a style that names how it differs
// from the others; what an item does is the caller's, through MenuActions.
//
// Every menu works alike: the selected item is highlighted while a key is awaited and drawn back
// in normal colours as soon as the key arrives; the two arrow keys of its axis move the selection
// with wrap-around; a hotkey, typed in either case, runs its item; Enter runs the selected one. A
// click on an item's label is its hotkey.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/box.h"
#include "console/console.h"
#include "text/char_set.h"

namespace orv {

struct MenuItem {
  std::string_view label;  // as the item is drawn, selected or not
  int16_t column;          // where the label starts
  int16_t row;
  uint8_t hotkey;  // a capital letter, also taken in lower case, or a digit
  // What the menu's box shows for the item until the item is drawn for the first time, where that
  // differs from `label` (it covers the same cells).
  std::string_view boxLabel = {};
};

enum class MenuAxis : uint8_t {
  kAcross,  // Left and Right: the menu bar
  kDown,    // Up and Down: the pull-downs and the speed chooser
};

enum class MenuEnd : uint8_t {
  kAfterEachKey,  // one key a call, and no Esc: the menu bar, called again and again
  kOnEsc,         // a plain Esc, or an item whose action says so
  // Enter, Esc or a hotkey, told by the key's code alone: an extended key whose scan code equals
  // one of them ends the menu too, without running anything.
  kOnChoice,
};

struct MenuStyle {
  MenuAxis axis;
  MenuEnd end;
  // A hotkey selects its item once the item's action has returned (the bar); otherwise the
  // actions select their item themselves.
  bool hotkeySelects = false;
  // After the key that ends the menu, the selected item is highlighted once more, and stays so
  // until the caller takes the menu away.
  bool highlightOnClose = false;
  // Accepted besides the menu's own keys, and doing nothing.
  KeySet idleKeys = {};
};

struct Menu {
  std::span<const MenuItem> items;
  MenuStyle style;
};

// The item number (from 1) that a menu's enum of items names.
template <class Item>
constexpr int16_t ItemNumber(Item item) {
  return static_cast<int16_t>(item);
}

// What every key read of a menu accepts: Enter, Esc unless the menu ends after each key, the
// hotkeys in both cases, the two arrow keys of its axis and its idle keys. Plain and extended keys
// share the set, so the letters whose codes are those of the arrow keys come in too, and do
// nothing.
KeySet MenuKeys(const Menu& menu);

// The label of item `item` in its place, in the current colours; nothing for a number outside
// the menu.
void DrawMenuItem(Console& con, const Menu& menu, int16_t item);
// The same in highlight colours, then normal colours again.
void HighlightMenuItem(Console& con, const Menu& menu, int16_t item);

// The box of a menu whose items stand one under the other inside it, each label (or its
// `boxLabel`) in its own column.
void DrawMenuBox(Console& con, const Menu& menu, const Box& box);

enum class MenuChoice : uint8_t { kEnter, kHotkey };

class MenuActions {
 public:
  // Runs item `item`; true when that ends the menu.
  virtual bool Run(int16_t item, MenuChoice how) = 0;
  // Draws item `item` in the current colours.
  virtual void Draw(Console& con, const Menu& menu, int16_t item) { DrawMenuItem(con, menu, item); }

 protected:
  ~MenuActions() = default;
};

struct MenuKey {
  uint8_t code;  // a character code, or the scan code of an extended key
  bool extended;
};

// Runs `menu` on the selection `selected` until it ends, and returns the last key read. Every read
// sets `extendedKey` as the key filter does. Normal colours are set when it returns.
MenuKey RunMenu(Console& con, const Menu& menu, int16_t& selected, MenuActions& actions,
                bool& extendedKey);

}  // namespace orv
