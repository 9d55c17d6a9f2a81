#include "shell/help.h"

#include <array>
#include <string_view>

#include "console/key_filter.h"
#include "console/screen.h"
#include "console/text_rows.h"
#include "shell/startup.h"
#include "text/cp437.h"

namespace orv {

namespace {

// The first page is a framed box over the work area; the other three are written inside it, so
// its frame stays on the screen through all four pages.
constexpr int16_t kBoxColumn = 15;
constexpr int16_t kBoxTop = 5;
// The inside of the box: the output window while the later pages are written.
constexpr int kInsideLeft = 16;
constexpr int kInsideTop = 6;
constexpr int kInsideRight = 70;
constexpr int kInsideBottom = 19;

constexpr auto& kFirstPage =
    kTextRows<"┌───────────────────────────────────────────────────────┐"_cp437,
              "│ In this description of the Turing Machine, the Read   │"_cp437,
              "│ Write Head is Controled by a Program. This Program    │"_cp437,
              "│ may consist of the following instructions :           │"_cp437,
              "│     left - moves the Read Write Head one position to  │"_cp437,
              "│            the left.                                  │"_cp437,
              "│    right - moves the Read Write Head one position to  │"_cp437,
              "│            the right.                                 │"_cp437,
              "│  write s - writes the symbol \"s\" on the tape.         │"_cp437,
              "│   if s n - if the symbol at the Read Write Head is    │"_cp437,
              "│            \"s\" then go to the instruction n, if not   │"_cp437,
              "│            then continue with the following instruc-  │"_cp437,
              "│            tion.                                      │"_cp437,
              "│   goto n - got to then instruction n.                 │"_cp437,
              "│     halt - stop computation.                          │"_cp437,
              "└───────────────────────────────────────────────────────┘"_cp437>;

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

// Every row of the first page spans the box; every later page fits inside it without a line
// wrapping or the window scrolling, which would spoil the frame.
template <std::size_t N>
constexpr bool AllOfWidth(const std::array<std::string_view, N>& rows, std::size_t width) {
  for (std::string_view row : rows)
    if (row.size() != width) return false;
  return true;
}
template <std::size_t N>
constexpr bool FitsInside(const std::array<std::string_view, N>& lines) {
  if (N >= kInsideBottom - kInsideTop + 1) return false;  // the last write line would scroll
  for (std::string_view line : lines)
    if (line.size() >= kInsideRight - kInsideLeft + 1) return false;
  return true;
}
static_assert(kFirstPage.size() == kInsideBottom - kInsideTop + 3);
static_assert(AllOfWidth(kFirstPage, kInsideRight - kInsideLeft + 3));
static_assert(FitsInside(kFilePage) && FitsInside(kEditPage) && FitsInside(kOptionPage));

constexpr int16_t kLabelColumn = 73;  // "aYuda" on the menu bar
constexpr KeySet kPageKeys{key::kEnter, key::kEsc};

void WaitForPage(MachineState& m) { ReadKeyIn(m.con, kPageKeys, m.extendedKey, false); }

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
  HighlightColors(m.con);
  WriteAt(m.con, kLabelColumn, kMenuBarRow, "aYuda");
  NormalColors(m.con);
  WriteRows(m.con, kBoxColumn, kBoxTop, kFirstPage);
  m.con.SetWindow(kInsideLeft, kInsideTop, kInsideRight, kInsideBottom);
  WaitForPage(m);
  WritePage(m, kFilePage);
  WritePage(m, kEditPage);
  WritePage(m, kOptionPage);
  FullWindow(m.con);
}

}  // namespace orv
