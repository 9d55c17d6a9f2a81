#include "shell/options_menu.h"

#include <array>

#include "console/menu.h"
#include "console/menu_bar.h"
#include "console/screen.h"
#include "shell/info_windows.h"
#include "shell/options_items.h"

namespace orv {

namespace {

constexpr Box kPullDown = {50, 3, 13};

// The speed dialog over the right part of the pull-down: digit d stands on row 5 + d.
constexpr Box kDialogBox = {54, 5, 5};
constexpr std::array<MenuItem, 4> kDigits = {{
    {"1", 56, 6, '1'},
    {"2", 56, 7, '2'},
    {"3", 56, 8, '3'},
    {"4", 56, 9, '4'},
}};
// The first Enter, Esc or digit closes it; Up and Down only move the highlight.
constexpr Menu kSpeedDialog = {
    kDigits, {.axis = MenuAxis::kDown, .end = MenuEnd::kOnChoice, .highlightOnClose = true}};

void ToggleTrace(MachineState& m) {
  m.traceOn = !m.traceOn;
  m.optionsSel = ItemNumber(OptionsItem::kTrace);
}

void ResetProgramCounter(MachineState& m) {
  m.pc = 1;
  m.optionsSel = ItemNumber(OptionsItem::kReset);
}

// What each item runs, in the order of the items. Each selects its own item.
using OptionsCommand = void (*)(MachineState&);
constexpr std::array<OptionsCommand, kOptionsItems> kCommands = {
    VelocityDialog, ToggleTrace, ResetProgramCounter, ShowAlphabet, ShowInfo};

class OptionsActions final : public MenuActions {
 public:
  explicit OptionsActions(MachineState& m) : m_(m) {}
  bool Run(int16_t item, MenuChoice) override {
    kCommands[item - 1](m_);
    return false;
  }
  void Draw(Console&, const Menu&, int16_t item) override { DrawOptionsItem(m_, item); }

 private:
  MachineState& m_;
};

// A digit sets the speed at once, without moving the highlight; Enter makes the highlighted digit
// the speed.
class SpeedActions final : public MenuActions {
 public:
  explicit SpeedActions(MachineState& m) : m_(m) {}
  bool Run(int16_t digit, MenuChoice) override {
    m_.speed = digit;
    return false;
  }

 private:
  MachineState& m_;
};

}  // namespace

void OptionsMenu(MachineState& m) {
  DrawMenuBox(m.con, kOptionsMenu, kPullDown);
  WriteTraceMark(m);
  HighlightBarLabel(m.con, BarItem::kOptions);
  OptionsActions actions(m);
  RunMenu(m.con, kOptionsMenu, m.optionsSel, actions, m.extendedKey);
}

void VelocityDialog(MachineState& m) {
  m.optionsSel = ItemNumber(OptionsItem::kVelocity);
  SaveScreen(m.screenPtr, m.dialogSave);
  DrawMenuBox(m.con, kSpeedDialog, kDialogBox);
  // Item 1 of the pull-down shows highlighted beside the dialog.
  HighlightOptionsItem(m);
  int16_t speedChoice = m.speed;
  SpeedActions actions(m);
  RunMenu(m.con, kSpeedDialog, speedChoice, actions, m.extendedKey);
  RestoreScreen(m.screenPtr, m.dialogSave);
}

}  // namespace orv
