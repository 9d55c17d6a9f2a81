#include "console/dialog_box.h"

#include <array>
#include <string>

#include "console/box.h"
#include "console/key_filter.h"
#include "console/pc_keys.h"

namespace orv {

namespace {

// The message box, and the wide prompt box on its frame's 51 columns, or the narrow one.
constexpr Box kMessageBox = {10, 13, 51};
constexpr Box kWidePromptBox = {4, 13, 51};
constexpr Box kNarrowPromptBox = {4, 13, 31};

// Every message ends this way; the two spaces after "para" belong to it.
constexpr std::string_view kContinue = "<RETURN> para  continuar ";
static_assert(kContinue.size() == 25);

}  // namespace

void MessageBox(Console& con, ScreenImage& dialogSave, std::string_view text) {
  SaveScreen(con.Page(), dialogSave);
  constexpr std::array<std::string_view, 1> kBlankRow{};
  DrawBox(con, kMessageBox, kBlankRow);
  std::string line(text);
  line += kContinue;
  // Just inside the left side, on the box's one row.
  WriteAt(con, kMessageBox.left + 1, kMessageBox.top + 1, line);
  bool extendedKey = false;
  ReadKeyIn(con, KeySet{key::kEnter}, extendedKey, false, &ClickIsEnter());
  RestoreScreen(con.Page(), dialogSave);
}

void PromptBox(Console& con, std::string_view label, bool wide) {
  const std::array<std::string_view, 1> row = {label};
  DrawBox(con, wide ? kWidePromptBox : kNarrowPromptBox, row);
}

}  // namespace orv
