#include "shell/help.h"

#include <array>
#include <string_view>

#include "console/box.h"
#include "console/key_filter.h"
#include "console/menu_bar.h"
#include "console/screen.h"

namespace orv {

namespace {

// The first page is a framed box over the work area; the other three are written inside it, so
// its frame stays on the screen through all four pages.
constexpr Box kBox = {15, 5, 57};
constexpr std::array<std::string_view, 14> kFirstPage = {
    " In this description of the Turing Machine, the Read",
    " Write Head is Controled by a Program. This Program",
    " may consist of the following instructions :",
    "     left - moves the Read Write Head one position to",
    "            the left.",
    "    right - moves the Read Write Head one position to",
    "            the right.",
    "  write s - writes the symbol \"s\" on the tape.",
    "   if s n - if the symbol at the Read Write Head is",
    "            \"s\" then go to the instruction n, if not",
    "            then continue with the following instruc-",
    "            tion.",
    "   goto n - got to then instruction n.",
    "     halt - stop computation.",
};
// The inside of the box: the output window while the later pages are written.
constexpr BoxInside kInside = InsideOf(kBox, kFirstPage.size());

// The later pages are plain text; an empty line stands for an empty row.
constexpr std::array<std::string_view, 12> kFilePage = {
    "Each command is invoked by his capital letter. The",
    "option are :",
    "File - go to the filer menu :",
    "       Load - loads a disk file to simulate.",
    "       Save - saves a file to disk.",
    "       Append - loads a disk file at the end of the",
    "                actual file.",
    "       New - clears memory.",
    "       Dir - gives the directory of a disk.",
    "       Path - sets the path to follow in Load, Save",
    "              and Append.",
    "       Quit - end program.",
};
constexpr std::array<std::string_view, 12> kEditPage = {
    "Edit - enters edit mode. To move in the file use :",
    "       Home, End, PgUp, PgDn, and the arrows. Use Ins",
    "       to insert a instruction, and Del to delete it.",
    "       To modify a instruction press <RETURN>. Use",
    "       the initial of each instruction to enter it.",
    "",
    "Run - executes the program in memory.",
    "",
    "Modify tape - let modify the content of the tape.",
    "              Use arrow keys to move, enter a simbol",
    "              pressing the apropiated key. Only the",
    "              simbols in the alfabeth are valid.",
};
constexpr std::array<std::string_view, 11> kOptionPage = {
    "Option - the options are :",
    "   Velocity - set velocity of simulation.",
    "   Trace - wait for <RETURN> after each ins-",
    "           truction if it is on.",
    "   Reset - set Read Head to 1.",
    "   Alfabeth - gives the current alfabeth.",
    "   Get Info - gives information of the current",
    "              status.",
    "",
    "   To leave any option or abort a selection press",
    "   <ESC>.",
};

// The first page fills the inside of its box; every later page fits inside it without a line
// wrapping or the window scrolling, which would spoil the frame: one row fewer, since the last
// write line of a page must not scroll, and one column narrower, since a full row wraps.
template <std::size_t N>
constexpr bool FitsInside(const std::array<std::string_view, N>& lines, int rows, int columns) {
  if (static_cast<int>(N) > rows) return false;
  for (std::string_view line : lines)
    if (static_cast<int>(line.size()) > columns) return false;
  return true;
}
constexpr int kInsideRows = kInside.bottom - kInside.top + 1;
constexpr int kInsideColumns = kInside.right - kInside.left + 1;
static_assert(FitsInside(kFirstPage, kInsideRows, kInsideColumns));
static_assert(FitsInside(kFilePage, kInsideRows - 1, kInsideColumns - 1) &&
              FitsInside(kEditPage, kInsideRows - 1, kInsideColumns - 1) &&
              FitsInside(kOptionPage, kInsideRows - 1, kInsideColumns - 1));

constexpr KeySet kPageKeys{key::kEnter, key::kEsc};

// A click is Enter: the next page, or the screen back after the last.
void WaitForPage(MachineState& m) {
  ReadKeyIn(m.con, kPageKeys, m.extendedKey, false, &ClickIsEnter());
}

template <std::size_t N>
void WritePage(MachineState& m, const std::array<std::string_view, N>& lines) {
  m.con.ClearWindow();
  for (std::string_view line : lines) {
    m.con.Write(line);
    m.con.WriteLine();
  }
  WaitForPage(m);
}

}  // namespace

void ShowHelp(MachineState& m) {
  HighlightBarLabel(m.con, BarItem::kHelp);
  DrawBox(m.con, kBox, kFirstPage);
  m.con.SetWindow(kInside.left, kInside.top, kInside.right, kInside.bottom);
  WaitForPage(m);
  WritePage(m, kFilePage);
  WritePage(m, kEditPage);
  WritePage(m, kOptionPage);
  FullWindow(m.con);
}

}  // namespace orv
