#include "console/dialog_box.h"

#include <string>

#include "console/key_filter.h"
#include "console/pc_keys.h"
#include "text/cp437.h"

namespace orv {

namespace {

constexpr int16_t kBoxTop = 13;
constexpr int16_t kBoxMiddle = 14;
constexpr int16_t kBoxBottom = 15;
constexpr int16_t kMessageLeft = 10;
constexpr int16_t kPromptLeft = 4;
// The columns between a prompt box's bars, which the label and its run of blanks fill.
constexpr int kWideInside = 49;
constexpr int kNarrowInside = 29;

constexpr auto kMessageTop = "┌─────────────────────────────────────────────────┐"_cp437;
constexpr auto kMessageBlank = "│                                                 │"_cp437;
constexpr auto kMessageBottom = "└─────────────────────────────────────────────────┘"_cp437;
constexpr auto kNarrowTop = "┌─────────────────────────────┐"_cp437;
constexpr auto kNarrowBottom = "└─────────────────────────────┘"_cp437;
static_assert(kMessageTop.size() == 51 && kMessageBlank.size() == 51 &&
              kMessageBottom.size() == 51);
static_assert(kNarrowTop.size() == 31 && kNarrowBottom.size() == 31);

constexpr auto kBar = "│"_cp437;
// Every message ends this way; the two spaces after "para" belong to it.
constexpr std::string_view kContinue = "<RETURN> para  continuar ";
static_assert(kContinue.size() == 25);

}  // namespace

void MessageBox(Console& con, ScreenImage& dialogSave, std::string_view text) {
  SaveScreen(con.Page(), dialogSave);
  WriteAt(con, kMessageLeft, kBoxTop, kMessageTop);
  WriteAt(con, kMessageLeft, kBoxMiddle, kMessageBlank);
  WriteAt(con, kMessageLeft, kBoxBottom, kMessageBottom);
  std::string line(text);
  line += kContinue;
  WriteAt(con, kMessageLeft + 1, kBoxMiddle, line);
  bool extendedKey = false;
  ReadKeyIn(con, KeySet{key::kEnter}, extendedKey, false);
  RestoreScreen(con.Page(), dialogSave);
}

void PromptBox(Console& con, std::string_view label, bool wide) {
  // The wide box has the message box's frame: the same 51 columns.
  const std::string_view top = wide ? kMessageTop.view() : kNarrowTop.view();
  const std::string_view bottom = wide ? kMessageBottom.view() : kNarrowBottom.view();
  const int inside = wide ? kWideInside : kNarrowInside;
  const int blanks = inside - static_cast<int>(label.size());
  std::string middle(kBar);
  middle += label;
  if (blanks > 0) middle.append(static_cast<std::size_t>(blanks), ' ');
  middle += kBar;
  WriteAt(con, kPromptLeft, kBoxTop, top);
  WriteAt(con, kPromptLeft, kBoxMiddle, middle);
  WriteAt(con, kPromptLeft, kBoxBottom, bottom);
}

}  // namespace orv
