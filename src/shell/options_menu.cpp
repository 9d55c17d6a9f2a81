#include "shell/options_menu.h"

#include <array>
#include <string_view>

#include "console/key_filter.h"
#include "console/screen.h"
#include "console/text_rows.h"
#include "shell/info_windows.h"
#include "shell/startup.h"
#include "text/cp437.h"

namespace orv {

namespace {

constexpr int16_t kPullDownTop = 3;
constexpr int16_t kLabelColumn = kOptionsColumn + 1;

// Item 3 first shows "Reinicio"; once it has been selected it reads "Reiniciar" until the menu
// closes. Both cover the same eleven cells.
constexpr auto& kPullDownRows =
    kTextRows<"┌───────────┐"_cp437, "│Velocidad  │"_cp437, "│Trazar     │"_cp437,
              "│Reinicio   │"_cp437, "│Alfabeto   │"_cp437, "│Información│"_cp437,
              "└───────────┘"_cp437>;

enum class Item : int16_t { kVelocity = 1, kTrace, kReset, kAlphabet, kInfo };

// The labels as DrawOptionsItem writes them, 11 columns each, and the hotkeys, item by item.
constexpr auto& kItemLabels =
    kTextRows<"Velocidad  "_cp437, "Trazar     "_cp437, "Reiniciar  "_cp437, "Alfabeto   "_cp437,
              "Información"_cp437>;
constexpr std::string_view kHotkeys = "VTRAI";
static_assert(kItemLabels.size() == kOptionsItems && kHotkeys.size() == kOptionsItems);

constexpr int16_t kTraceMarkColumn = 61;
constexpr int16_t kTraceMarkRow = 5;
constexpr auto kTraceMark = "√"_cp437;

// Enter, Esc, the hotkeys in both cases, and the capitals H and P, whose codes are also those of
// Up and Down.
constexpr KeySet kMenuKeys = KeySet{key::kEnter, key::kEsc} | KeySet::Of("AHIPRTVairtv");

// The speed dialog over the right part of the pull-down; digit d stands on row kDialogTop + d.
constexpr int16_t kDialogColumn = 54;
constexpr int16_t kDialogTop = 5;
constexpr int16_t kDigitColumn = kDialogColumn + 2;
constexpr auto& kDialogRows = kTextRows<"┌───┐"_cp437, "│ 1 │"_cp437, "│ 2 │"_cp437, "│ 3 │"_cp437,
                                        "│ 4 │"_cp437, "└───┘"_cp437>;
constexpr int16_t kSlowest = 1;
constexpr int16_t kFastest = 4;
constexpr KeySet kDialogKeys = KeySet{key::kEnter, key::kEsc} | KeySet::Of("1234HP");

constexpr bool IsSpeedDigit(uint8_t c) { return c >= '1' && c <= '4'; }

void WriteTraceMark(MachineState& m) {
  WriteAt(m.con, kTraceMarkColumn, kTraceMarkRow, m.traceOn ? kTraceMark.view() : " ");
}

void RunItem(MachineState& m, Item item) {
  switch (item) {
    case Item::kVelocity: VelocityDialog(m); return;
    case Item::kTrace:
      m.traceOn = !m.traceOn;
      m.optionsSel = static_cast<int16_t>(Item::kTrace);
      return;
    case Item::kReset:
      m.pc = 1;
      m.optionsSel = static_cast<int16_t>(Item::kReset);
      return;
    case Item::kAlphabet: ShowAlphabet(m); return;
    case Item::kInfo: ShowInfo(m); return;
  }
}

// Up and Down walk the items with wrap-around; the other extended keys of the set do nothing.
void MoveSelection(MachineState& m, uint8_t scanCode) {
  if (scanCode == scan::kDown)
    m.optionsSel = static_cast<int16_t>(m.optionsSel % kOptionsItems + 1);
  if (scanCode == scan::kUp)
    m.optionsSel = static_cast<int16_t>(m.optionsSel == 1 ? kOptionsItems : m.optionsSel - 1);
}

// A plain key of the set: a hotkey runs its item, Enter the selected one; H and P do nothing.
void RunKey(MachineState& m, uint8_t key) {
  if (key == key::kEnter) {
    if (m.optionsSel >= 1 && m.optionsSel <= kOptionsItems)
      RunItem(m, static_cast<Item>(m.optionsSel));
    return;
  }
  const uint8_t u = key::Upper(key);
  for (int16_t i = 1; i <= kOptionsItems; ++i) {
    if (static_cast<uint8_t>(kHotkeys[i - 1]) == u) RunItem(m, static_cast<Item>(i));
  }
}

}  // namespace

void DrawOptionsItem(MachineState& m) {
  if (m.optionsSel < 1 || m.optionsSel > kOptionsItems) return;
  WriteAt(m.con, kLabelColumn, static_cast<int16_t>(kPullDownTop + m.optionsSel),
          kItemLabels[m.optionsSel - 1]);
  if (m.optionsSel == static_cast<int16_t>(Item::kTrace)) WriteTraceMark(m);
}

void OptionsMenu(MachineState& m) {
  WriteRows(m.con, kOptionsColumn, kPullDownTop, kPullDownRows);
  WriteTraceMark(m);
  HighlightColors(m.con);
  WriteAt(m.con, kOptionsColumn, kMenuBarRow, "Opciones");
  DrawOptionsItem(m);

  for (;;) {
    const uint8_t key = ReadKeyIn(m.con, kMenuKeys, m.extendedKey, false);
    NormalColors(m.con);
    DrawOptionsItem(m);
    const bool extended = m.extendedKey;
    if (extended) {
      MoveSelection(m, key);
    } else {
      RunKey(m, key);
    }
    HighlightColors(m.con);
    DrawOptionsItem(m);
    if (!extended && key == key::kEsc) break;
  }
  NormalColors(m.con);
}

void DrawSpeedDigit(MachineState& m, int16_t speedChoice) {
  const auto digit = static_cast<uint8_t>('0' + speedChoice);
  WriteAt(m.con, kDigitColumn, static_cast<int16_t>(kDialogTop + speedChoice), OneChar(digit));
}

void VelocityDialog(MachineState& m) {
  m.optionsSel = static_cast<int16_t>(Item::kVelocity);
  SaveScreen(m.screenPtr, m.dialogSave);
  WriteRows(m.con, kDialogColumn, kDialogTop, kDialogRows);
  int16_t speedChoice = m.speed;
  HighlightColors(m.con);
  DrawSpeedDigit(m, speedChoice);
  WriteAt(m.con, kLabelColumn, kPullDownTop + 1, kItemLabels[0]);

  uint8_t key = 0;
  do {
    key = ReadKeyIn(m.con, kDialogKeys, m.extendedKey, false);
    NormalColors(m.con);
    DrawSpeedDigit(m, speedChoice);
    if (m.extendedKey) {
      if (key == scan::kDown)
        speedChoice = static_cast<int16_t>(speedChoice == kFastest ? kSlowest : speedChoice + 1);
      if (key == scan::kUp)
        speedChoice = static_cast<int16_t>(speedChoice == kSlowest ? kFastest : speedChoice - 1);
    } else if (IsSpeedDigit(key)) {
      m.speed = static_cast<int16_t>(key - '0');
    } else if (key == key::kEnter) {
      m.speed = speedChoice;
    }
    HighlightColors(m.con);
    DrawSpeedDigit(m, speedChoice);
    // An extended key whose code is that of Enter, Esc or a digit closes the dialog too, without
    // a change.
  } while (key != key::kEnter && key != key::kEsc && !IsSpeedDigit(key));
  NormalColors(m.con);
  RestoreScreen(m.screenPtr, m.dialogSave);
}

}  // namespace orv
