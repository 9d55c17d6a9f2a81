#include "files/file_menu.h"

#include <array>
#include <string_view>

#include "console/key_filter.h"
#include "console/screen.h"
#include "editor/listing.h"
#include "files/file_prompts.h"
#include "files/frame.h"
#include "files/save_load.h"
#include "files/store/posix_file_system.h"
#include "machine/tape_view.h"

namespace orv {

namespace {

constexpr int16_t kMenuBarRow = 2;  // the menu bar's "Archivo" stands at its start
constexpr int16_t kPullDownTop = 3;
constexpr int16_t kLabelColumn = 2;
constexpr std::size_t kLabelWidth = 10;

enum class Item : int16_t { kLoad = 1, kSave, kAppend, kNew, kDirectory, kPath, kQuit };

struct FileItem {
  std::string_view label;
  char hotkey;
};
constexpr std::array<FileItem, kFileMenuItems> kItems = {{
    {"Cargar    ", 'C'},
    {"Salvar    ", 'S'},
    {"Apendizar ", 'A'},
    {"Nuevo     ", 'N'},
    {"Directorio", 'D'},
    {"Trayecto  ", 'T'},
    {"Fin       ", 'F'},
}};
static_assert(kItems[0].label.size() == kLabelWidth && kItems[4].label.size() == kLabelWidth);

// Enter, Esc, the hotkeys in both cases, and the capitals H and P, whose codes are also those of
// Up and Down.
constexpr KeySet kMenuKeys = KeySet{key::kEnter, key::kEsc} | KeySet::Of("ACDFHNPSTacdfnst");

void DrawPullDown(MachineState& m) {
  WriteAt(m.con, 1, kPullDownTop, FrameLine(kFrameTop, kLabelWidth + 2));
  for (int16_t i = 1; i <= kFileMenuItems; ++i) {
    WriteAt(m.con, 1, static_cast<int16_t>(kPullDownTop + i), FramedText(kItems[i - 1].label));
  }
  WriteAt(m.con, 1, kPullDownTop + kFileMenuItems + 1, FrameLine(kFrameBottom, kLabelWidth + 2));
}

void RunItem(MachineState& m, FileSystem& fs, Item item, bool& closeMenu) {
  switch (item) {
    case Item::kLoad: LoadProgram(m, fs, LoadMode::kLoad, closeMenu); return;
    case Item::kSave: SaveProgram(m, fs, true, closeMenu); return;
    case Item::kAppend: LoadProgram(m, fs, LoadMode::kAppend, closeMenu); return;
    case Item::kNew: NewProgram(m, fs, closeMenu); return;
    case Item::kDirectory: ShowDirectory(m, fs); return;
    case Item::kPath: AskPath(m); return;
    case Item::kQuit: QuitProgram(m, fs, closeMenu); return;
  }
}

// A plain key of the set: a hotkey runs its item, Enter the selected one, Esc closes the menu;
// H and P do nothing.
void RunKey(MachineState& m, FileSystem& fs, uint8_t key, bool& closeMenu) {
  if (key == key::kEsc) {
    closeMenu = true;
    return;
  }
  if (key == key::kEnter) {
    if (m.fileMenuSel >= 1 && m.fileMenuSel <= kFileMenuItems)
      RunItem(m, fs, static_cast<Item>(m.fileMenuSel), closeMenu);
    return;
  }
  for (int16_t i = 1; i <= kFileMenuItems; ++i) {
    if (static_cast<uint8_t>(kItems[i - 1].hotkey) == key::Upper(key))
      RunItem(m, fs, static_cast<Item>(i), closeMenu);
  }
}

// Up and Down walk the items with wrap-around; the other extended keys of the set do nothing.
void MoveSelection(MachineState& m, uint8_t scanCode) {
  if (scanCode == scan::kDown)
    m.fileMenuSel = static_cast<int16_t>(m.fileMenuSel % kFileMenuItems + 1);
  if (scanCode == scan::kUp)
    m.fileMenuSel = static_cast<int16_t>(m.fileMenuSel <= 1 ? kFileMenuItems : m.fileMenuSel - 1);
}

// The menu bar puts menuSave back when the pull-down returns; after a command that replaced or
// changed the program, that image must show the new listing (and after "Nuevo" the new tape).
void RedrawIntoMenuSave(MachineState& m) {
  const auto item = static_cast<Item>(m.fileMenuSel);
  if (item != Item::kLoad && item != Item::kAppend && item != Item::kNew) return;
  RestoreScreen(m.screenPtr, m.menuSave);
  DrawListing(m);
  if (item == Item::kNew) {
    DrawTapeFrame(m);
    UpdateTapeView(m);
  }
  SaveScreen(m.screenPtr, m.menuSave);
}

}  // namespace

void DrawFileItem(MachineState& m) {
  if (m.fileMenuSel < 1 || m.fileMenuSel > kFileMenuItems) return;
  WriteAt(m.con, kLabelColumn, static_cast<int16_t>(kPullDownTop + m.fileMenuSel),
          kItems[m.fileMenuSel - 1].label);
}

void HighlightFileItem(MachineState& m) {
  HighlightColors(m.con);
  DrawFileItem(m);
  NormalColors(m.con);
}

void FileMenu(MachineState& m, FileSystem& fs) {
  HighlightColors(m.con);
  WriteAt(m.con, 1, kMenuBarRow, "Archivo");
  NormalColors(m.con);
  DrawPullDown(m);
  bool closeMenu = false;
  do {
    HighlightFileItem(m);
    const uint8_t key = ReadKeyIn(m.con, kMenuKeys, m.extendedKey, false);
    DrawFileItem(m);
    if (m.extendedKey) {
      MoveSelection(m, key);
    } else {
      RunKey(m, fs, key, closeMenu);
    }
  } while (!closeMenu);
  RedrawIntoMenuSave(m);
  NormalColors(m.con);
  WriteAt(m.con, 1, kMenuBarRow, "Archivo");
}

void FileMenu(MachineState& m) {
  PosixFileSystem fs;
  FileMenu(m, fs);
}

void NewProgram(MachineState& m, FileSystem& fs, bool& closeMenu) {
  m.fileMenuSel = static_cast<int16_t>(Item::kNew);
  HighlightFileItem(m);
  bool escaped = false;
  if (!m.saved) AskSave(m, fs, "Nuevo", escaped, closeMenu);
  if (escaped) return;
  ResetMachine(m);
  m.saved = true;
  m.fileName = "NoName";
  m.fileMenuSel = static_cast<int16_t>(Item::kNew);  // a save from the question selected "Salvar"
  closeMenu = true;
}

void QuitProgram(MachineState& m, FileSystem& fs, bool& closeMenu) {
  m.fileMenuSel = static_cast<int16_t>(Item::kQuit);
  HighlightFileItem(m);
  bool escaped = false;
  if (!m.saved) AskSave(m, fs, "antes", escaped, closeMenu);
  if (escaped) return;
  HighlightColors(m.con);
  m.con.ClearWindow();
  CursorOn(m.con);
  m.con.device().Exit(0);
}

}  // namespace orv
