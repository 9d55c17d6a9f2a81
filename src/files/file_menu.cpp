#include "files/file_menu.h"

#include <array>
#include <string_view>

#include "console/menu.h"
#include "console/menu_bar.h"
#include "console/screen.h"
#include "editor/listing.h"
#include "files/file_items.h"
#include "files/file_prompts.h"
#include "files/save_load.h"
#include "files/store/posix_file_system.h"
#include "machine/reset_machine.h"
#include "machine/tape_view.h"

namespace orv {

namespace {

// Over the top left corner of the main frame.
constexpr Box kPullDown = {1, 3, 12};

// What each item runs, in the order of the items. Each selects its own item.
using FileCommand = void (*)(MachineState&, FileSystem&, bool& closeMenu);
constexpr std::array<FileCommand, kFileMenuItems> kCommands = {
    [](MachineState& m, FileSystem& fs, bool& closeMenu) {
      LoadProgram(m, fs, LoadMode::kLoad, closeMenu);
    },
    [](MachineState& m, FileSystem& fs, bool& closeMenu) { SaveProgram(m, fs, true, closeMenu); },
    [](MachineState& m, FileSystem& fs, bool& closeMenu) {
      LoadProgram(m, fs, LoadMode::kAppend, closeMenu);
    },
    NewProgram,
    [](MachineState& m, FileSystem& fs, bool&) { ShowDirectory(m, fs); },
    [](MachineState& m, FileSystem&, bool&) { AskPath(m); },
    QuitProgram,
};

class FileActions final : public MenuActions {
 public:
  FileActions(MachineState& m, FileSystem& fs) : m_(m), fs_(fs) {}
  bool Run(int16_t item, MenuChoice) override {
    bool closeMenu = false;
    kCommands[item - 1](m_, fs_, closeMenu);
    return closeMenu;
  }

 private:
  MachineState& m_;
  FileSystem& fs_;
};

// The menu bar puts menuSave back when the pull-down returns; after a command that replaced or
// changed the program, that image must show the new listing (and after "Nuevo" the new tape).
void RedrawIntoMenuSave(MachineState& m) {
  const auto item = static_cast<FileItem>(m.fileMenuSel);
  if (item != FileItem::kLoad && item != FileItem::kAppend && item != FileItem::kNew) return;
  RestoreScreen(m.screenPtr, m.menuSave);
  DrawListing(m);
  if (item == FileItem::kNew) {
    DrawTapeFrame(m);
    UpdateTapeView(m);
  }
  SaveScreen(m.screenPtr, m.menuSave);
}

// New and Quit show their item, then offer to save unsaved changes under `word`; false when the
// user gave up with Esc.
bool MayDiscard(MachineState& m, FileSystem& fs, FileItem item, std::string_view word,
                bool& closeMenu) {
  m.fileMenuSel = ItemNumber(item);
  HighlightFileItem(m);
  bool escaped = false;
  if (!m.saved) AskSave(m, fs, word, escaped, closeMenu);
  return !escaped;
}

}  // namespace

void FileMenu(MachineState& m, FileSystem& fs) {
  HighlightBarLabel(m.con, BarItem::kFile);
  DrawMenuBox(m.con, kFileMenu, kPullDown);
  FileActions actions(m, fs);
  RunMenu(m.con, kFileMenu, m.fileMenuSel, actions, m.extendedKey);
  RedrawIntoMenuSave(m);
  NormalColors(m.con);
  DrawBarLabel(m.con, BarItem::kFile);
}

void FileMenu(MachineState& m) {
  PosixFileSystem fs;
  FileMenu(m, fs);
}

void NewProgram(MachineState& m, FileSystem& fs, bool& closeMenu) {
  if (!MayDiscard(m, fs, FileItem::kNew, "Nuevo", closeMenu)) return;
  ResetMachine(m);
  m.saved = true;
  m.fileName = "NoName";
  m.fileMenuSel = ItemNumber(FileItem::kNew);  // a save from the question selected "Salvar"
  closeMenu = true;
}

void QuitProgram(MachineState& m, FileSystem& fs, bool& closeMenu) {
  if (!MayDiscard(m, fs, FileItem::kQuit, "antes", closeMenu)) return;
  HighlightColors(m.con);
  m.con.ClearWindow();
  CursorOn(m.con);
  m.con.device().Exit(0);
}

}  // namespace orv
