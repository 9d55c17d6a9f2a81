#include "shell/main_menu.h"

#include <array>
#include <string_view>

#include "console/key_filter.h"
#include "editor/editor.h"
#include "files/file_menu.h"
#include "machine/tape_view.h"
#include "shell/help.h"
#include "shell/options_menu.h"
#include "shell/startup.h"
#include "simulation/run.h"
#include "simulation/tape_editor.h"

namespace orv {

namespace {

struct MenuItem {
  std::string_view label;
  int16_t column;
  char hotkey;
  bool keepsScreen;  // runs between a save and a restore of menuSave
};

constexpr std::array<MenuItem, 6> kItems = {{
    {"Archivo", 1, 'A', true},
    {"Editar", 13, 'E', false},
    {"Correr", 23, 'C', false},
    {"Modificar cinta", 32, 'M', true},
    {"Opciones", 50, 'O', true},
    {"aYuda", 73, 'Y', true},
}};

// Enter, ";" and the hotkeys in both cases, K among the capitals.
constexpr KeySet kBarKeys = KeySet{key::kEnter} | KeySet::Of(";ACEKMOYacemoy");

void RunItem(MachineState& m, const MenuCommands& commands, int item) {
  const MenuItem& it = kItems[item - 1];
  if (it.keepsScreen) SaveScreen(m.screenPtr, m.menuSave);
  commands[item - 1](m);
  if (it.keepsScreen) RestoreScreen(m.screenPtr, m.menuSave);
}

}  // namespace

const MenuCommands kMenuCommands = {FileMenu,   EditProgram, RunProgram,
                                    ModifyTape, OptionsMenu, ShowHelp};

void DrawMenuLabel(MachineState& m) {
  const MenuItem& it = kItems[m.mainSel - 1];
  WriteAt(m.con, it.column, kMenuBarRow, it.label);
}

void MainMenu(MachineState& m, const MenuCommands& commands) {
  HighlightColors(m.con);
  DrawMenuLabel(m);
  const uint8_t key = ReadKeyIn(m.con, kBarKeys, m.extendedKey, false);
  NormalColors(m.con);
  DrawMenuLabel(m);

  if (m.extendedKey) {
    if (key == scan::kLeft) m.mainSel = static_cast<int16_t>(m.mainSel == 1 ? 6 : m.mainSel - 1);
    if (key == scan::kRight) m.mainSel = static_cast<int16_t>(m.mainSel == 6 ? 1 : m.mainSel + 1);
    return;
  }

  const uint8_t u = key::Upper(key);
  if (u == 'M') WriteAt(m.con, m.headColumn, kHeadRow, " ");  // the saved image holds no marker
  if (u == key::kEnter) {
    RunItem(m, commands, m.mainSel);
  } else {
    for (int item = 1; item <= 6; ++item) {
      if (kItems[item - 1].hotkey != u) continue;
      RunItem(m, commands, item);
      m.mainSel = static_cast<int16_t>(item);
    }
  }
  RedrawTape(m);
}

}  // namespace orv
