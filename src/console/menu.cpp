/*
 * Runs a menu given as a table of items. The loop highlights the caller's selection, waits for an
 * accepted key, draws the item back and then either moves the selection or passes an item number
 * to the caller's actions; last it asks whether the key ends the menu. The accept set and the
 * lookups that answer a key use the same items and style. Item numbers count from 1, and 0 means
 * no item.
 */
#include "console/menu.h"

#include <string>
#include <vector>

#include "console/key_filter.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "text/ascii.h"

namespace orv {

namespace {

struct ArrowKeys {
  uint8_t previous, next;
};
constexpr ArrowKeys ArrowsOf(MenuAxis axis) {
  return axis == MenuAxis::kAcross ? ArrowKeys{scan::kLeft, scan::kRight}
                                   : ArrowKeys{scan::kUp, scan::kDown};
}

int16_t Count(const Menu& menu) { return static_cast<int16_t>(menu.items.size()); }

bool IsItem(const Menu& menu, int16_t item) { return item >= 1 && item <= Count(menu); }

// The item whose hotkey `code` is, in either case; 0 for none.
int16_t HotkeyItem(const Menu& menu, uint8_t code) {
  // Only the typed code is folded to upper case, so a hotkey stored as a small letter would not
  // match.
  for (int16_t i = 1; i <= Count(menu); ++i)
    if (menu.items[i - 1].hotkey == AsciiUpper(code)) return i;
  return 0;
}

// The item whose label covers cell (x, y); 0 for none.
int16_t ItemAt(const Menu& menu, int x, int y) {
  for (int16_t i = 1; i <= Count(menu); ++i) {
    const MenuItem& it = menu.items[i - 1];
    // The end is exclusive: "Archivo" at column 1 takes clicks in cells 1 to 7.
    if (y == it.row && x >= it.column && x < it.column + static_cast<int>(it.label.size()))
      return i;
  }
  return 0;
}

// A click on an item is its hotkey; anywhere else it is nothing.
std::vector<KeyEvent> ClickKeys(const Menu& menu, const KeyEvent& event) {
  const int16_t item = event.pointer == Pointer::kClick ? ItemAt(menu, event.x, event.y) : 0;
  if (item == 0) return {};
  return {Plain(menu.items[item - 1].hotkey)};
}

// Wraps at both ends: among six items, next from 6 gives 1 and previous from 1 gives 6. Other scan
// codes leave the selection alone.
void Walk(const Menu& menu, uint8_t scanCode, int16_t& selected) {
  const ArrowKeys arrows = ArrowsOf(menu.style.axis);
  if (scanCode == arrows.next)
    selected = static_cast<int16_t>(selected >= Count(menu) ? 1 : selected + 1);
  if (scanCode == arrows.previous)
    selected = static_cast<int16_t>(selected <= 1 ? Count(menu) : selected - 1);
}

// A plain key: Enter runs the selected item, a hotkey its own; true when that ends the menu.
bool Choose(const Menu& menu, uint8_t code, int16_t& selected, MenuActions& actions) {
  if (code == key::kEnter)
    return IsItem(menu, selected) && actions.Run(selected, MenuChoice::kEnter);
  const int16_t item = HotkeyItem(menu, code);
  if (item == 0) return false;
  const bool ends = actions.Run(item, MenuChoice::kHotkey);
  if (menu.style.hotkeySelects) selected = item;
  return ends;
}

bool Ends(const Menu& menu, MenuKey key, bool actionEnds) {
  switch (menu.style.end) {
    case MenuEnd::kAfterEachKey: return true;
    // Scan code 27 is Alt with ], so the code alone would not tell it from Esc.
    case MenuEnd::kOnEsc: return actionEnds || (!key.extended && key.code == key::kEsc);
    case MenuEnd::kOnChoice:
      // An arrow is tested here too, after it has moved the selection: Up is 72, the code of H, so
      // it would end a menu that has the hotkey H.
      return actionEnds || key.code == key::kEnter || key.code == key::kEsc ||
             HotkeyItem(menu, key.code) != 0;
  }
  return true;
}

}  // namespace

KeySet MenuKeys(const Menu& menu) {
  KeySet keys{key::kEnter};
  if (menu.style.end != MenuEnd::kAfterEachKey) keys.Add(key::kEsc);
  for (const MenuItem& item : menu.items) {
    keys.Add(item.hotkey);
    keys.Add(AsciiLower(item.hotkey));
  }
  const ArrowKeys arrows = ArrowsOf(menu.style.axis);
  keys.Add(arrows.previous);
  keys.Add(arrows.next);
  return keys | menu.style.idleKeys;
}

void DrawMenuItem(Console& con, const Menu& menu, int16_t item) {
  if (!IsItem(menu, item)) return;
  const MenuItem& it = menu.items[item - 1];
  WriteAt(con, it.column, it.row, it.label);
}

void HighlightMenuItem(Console& con, const Menu& menu, int16_t item) {
  HighlightColors(con);
  DrawMenuItem(con, menu, item);
  NormalColors(con);
}

void DrawMenuBox(Console& con, const Menu& menu, const Box& box) {
  std::vector<std::string> texts;
  for (const MenuItem& item : menu.items) {
    // The item's column must lie right of the box's left side, or the count turns negative and
    // converts to a huge size. Left 10 and column 12 give one space.
    std::string text(static_cast<std::size_t>(item.column - box.left - 1), ' ');
    text += item.boxLabel.empty() ? item.label : item.boxLabel;
    texts.push_back(std::move(text));
  }
  // The views point into the strings, so they are made once the vector has stopped growing and
  // moving them.
  const std::vector<std::string_view> rows(texts.begin(), texts.end());
  DrawBox(con, box, rows);
}

MenuKey RunMenu(Console& con, const Menu& menu, int16_t& selected, MenuActions& actions,
                bool& extendedKey) {
  const KeySet keys = MenuKeys(menu);
  const PointerKeys clicks([&menu](const KeyEvent& e) { return ClickKeys(menu, e); });
  for (;;) {
    HighlightColors(con);
    actions.Draw(con, menu, selected);
    const uint8_t code = ReadKeyIn(con, keys, extendedKey, false, &clicks);
    // The action may read keys of its own, which change the flag.
    const MenuKey key = {code, extendedKey};
    NormalColors(con);
    // This must come before the selection changes, or the old item would stay highlighted.
    actions.Draw(con, menu, selected);
    bool actionEnds = false;
    if (key.extended) {
      Walk(menu, code, selected);
    } else {
      actionEnds = Choose(menu, code, selected, actions);
    }
    if (!Ends(menu, key, actionEnds)) continue;
    if (menu.style.highlightOnClose) {
      HighlightColors(con);
      actions.Draw(con, menu, selected);
      NormalColors(con);
    }
    return key;
  }
}

}  // namespace orv
