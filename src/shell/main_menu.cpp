#include "shell/main_menu.h"

#include <array>

#include "console/menu_bar.h"
#include "editor/editor.h"
#include "files/file_menu.h"
#include "machine/tape_view.h"
#include "shell/help.h"
#include "shell/options_menu.h"
#include "simulation/run.h"
#include "simulation/tape_editor.h"

namespace orv {

namespace {

// How the bar runs each of its commands, in the order of BarItem.
struct BarCommand {
  bool keepsScreen;  // runs between a save and a restore of menuSave
  // Chosen by its hotkey, the command first has the head marker blanked, so the saved image holds
  // none.
  bool blanksHeadMarker;
};
constexpr std::array<BarCommand, kMenuBarItems.size()> kBarCommands = {{
    {true, false},   // Archivo
    {false, false},  // Editar
    {false, false},  // Correr
    {true, true},    // Modificar cinta
    {true, false},   // Opciones
    {true, false},   // aYuda
}};

class BarActions final : public MenuActions {
 public:
  BarActions(MachineState& m, const MenuCommands& commands) : m_(m), commands_(commands) {}

  bool Run(int16_t item, MenuChoice how) override {
    const BarCommand& c = kBarCommands[item - 1];
    if (how == MenuChoice::kHotkey && c.blanksHeadMarker)
      WriteAt(m_.con, m_.headColumn, kHeadRow, " ");
    if (c.keepsScreen) SaveScreen(m_.screenPtr, m_.menuSave);
    commands_[item - 1](m_);
    if (c.keepsScreen) RestoreScreen(m_.screenPtr, m_.menuSave);
    return false;
  }

 private:
  MachineState& m_;
  const MenuCommands& commands_;
};

}  // namespace

const MenuCommands kMenuCommands = {FileMenu,   EditProgram, RunProgram,
                                    ModifyTape, OptionsMenu, ShowHelp};

void MainMenu(MachineState& m, const MenuCommands& commands) {
  BarActions actions(m, commands);
  const MenuKey key = RunMenu(m.con, kMenuBar, m.mainSel, actions, m.extendedKey);
  // After every plain key, a command or not, the visible cells are written again: a command may
  // have changed the tape under a screen that the restore then put back.
  if (!key.extended) RedrawTape(m);
}

}  // namespace orv
