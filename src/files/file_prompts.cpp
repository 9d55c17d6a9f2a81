#include "files/file_prompts.h"

#include <array>

#include "console/box.h"
#include "console/dialog_box.h"
#include "console/edit_field.h"
#include "console/key_filter.h"
#include "console/menu.h"
#include "console/screen.h"
#include "files/file_items.h"
#include "files/store/dos_mask.h"
#include "files/store/program_file.h"
#include "text/cp437.h"

namespace orv {

namespace {

constexpr int16_t kPromptRow = 14;
constexpr int16_t kFileNameColumn = 17;
constexpr int16_t kPathColumn = 12;
constexpr int16_t kMaskColumn = 18;
constexpr int16_t kPathLength = 30;  // the mask too

// The directory box: its inside is columns 35 to 74 of rows 5 to 10, three columns of six names.
constexpr Box kDirectoryBox = {34, 4, 42};
constexpr int kNamesPerColumn = 6;
constexpr std::array<std::string_view, kNamesPerColumn> kBlankRows{};
constexpr BoxInside kNames = InsideOf(kDirectoryBox, kNamesPerColumn);
constexpr int kColumnStep = 13;
constexpr int kColumnsPerPage = 3;

constexpr KeySet kPageKeys = {key::kEnter, key::kEsc};

// The value at (column, 14) of a prompt box just drawn, edited there with the cursor shown.
void EditInPrompt(MachineState& m, int16_t column, std::string& value, int16_t maxLen,
                  bool& escaped) {
  WriteAt(m.con, column, kPromptRow, value);
  m.con.GoTo(column, kPromptRow);
  CursorOn(m.con);
  EditField(m.con, value, maxLen, escaped);
  CursorOff(m.con);
}

void ClearDirectoryBox(MachineState& m) {
  m.con.SetWindow(kNames.left, kNames.top, kNames.right, kNames.bottom);
  m.con.ClearWindow();
  FullWindow(m.con);
}

}  // namespace

void AskFileName(MachineState& m, bool& cancelled) {
  SaveScreen(m.screenPtr, m.dialogSave);
  PromptBox(m.con, "File Name :", false);
  EditInPrompt(m, kFileNameColumn, m.fileName, kFileNameChars, cancelled);
  RestoreScreen(m.screenPtr, m.dialogSave);
}

void AskPath(MachineState& m) {
  m.fileMenuSel = ItemNumber(FileItem::kPath);
  HighlightFileItem(m);
  SaveScreen(m.screenPtr, m.dialogSave);
  PromptBox(m.con, "Tray.:", true);
  bool escaped = false;  // Esc keeps the old path, and nothing more comes of it
  EditInPrompt(m, kPathColumn, m.pathName, kPathLength, escaped);
  RestoreScreen(m.screenPtr, m.dialogSave);
}

void ShowDirectory(MachineState& m, FileSystem& fs) {
  m.fileMenuSel = ItemNumber(FileItem::kDirectory);
  HighlightFileItem(m);
  SaveScreen(m.screenPtr, m.dialogSave);
  PromptBox(m.con, "Mascara  :", true);
  bool escaped = false;  // Esc keeps the old mask; the listing follows all the same
  EditInPrompt(m, kMaskColumn, m.maskName, kPathLength, escaped);
  DrawBox(m.con, kDirectoryBox, kBlankRows);
  ListDirectory(m, fs, m.maskName);
  CursorOff(m.con);
  RestoreScreen(m.screenPtr, m.dialogSave);
}

void ListDirectory(MachineState& m, FileSystem& fs, std::string mask) {
  FindState search;
  std::string name;
  int row = 0;     // names in the current column
  int column = 0;  // the current column of the page
  for (FileStatus found = fs.FindFirst(Cp437ToUtf8(mask), search, name); found.ok();
       found = fs.FindNext(search, name)) {
    ++row;
    WriteAt(m.con, static_cast<int16_t>(kNames.left + kColumnStep * column),
            static_cast<int16_t>(kNames.top + row - 1), ListingName(name));
    if (row < kNamesPerColumn) continue;
    row = 0;
    if (++column < kColumnsPerPage) continue;
    column = 0;
    // A click is Enter: the next page of names.
    if (ReadKeyIn(m.con, kPageKeys, m.extendedKey, false, &ClickIsEnter()) == key::kEsc) return;
    ClearDirectoryBox(m);
  }
  if (row != 0 || column != 0) {
    (void)ReadKeyIn(m.con, kPageKeys, m.extendedKey, false, &ClickIsEnter());
  }
}

}  // namespace orv
