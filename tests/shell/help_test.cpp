/*
 * Checks the help pages by feeding scripted keys to a rig and comparing the screen with the
 * expected text. ShowHelp waits for a key on each of four pages, so a script with fewer than four
 * turning keys ends in ScriptExhausted and leaves the current page on the screen to be examined.
 * With four it returns, and the last tests look at what it leaves behind, both when called
 * directly and when reached through MainMenu.
 */
#include "shell/help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/tape_view.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "support/screen_text.h"

namespace orv {
namespace {

// Kept with its frame, since its first and last rows also serve as the borders that Box puts
// around the later pages.
const std::vector<std::string> kPage1 = {
    "┌───────────────────────────────────────────────────────┐",
    "│ In this description of the Turing Machine, the Read   │",
    "│ Write Head is Controled by a Program. This Program    │",
    "│ may consist of the following instructions :           │",
    "│     left - moves the Read Write Head one position to  │",
    "│            the left.                                  │",
    "│    right - moves the Read Write Head one position to  │",
    "│            the right.                                 │",
    "│  write s - writes the symbol \"s\" on the tape.         │",
    "│   if s n - if the symbol at the Read Write Head is    │",
    "│            \"s\" then go to the instruction n, if not   │",
    "│            then continue with the following instruc-  │",
    "│            tion.                                      │",
    "│   goto n - got to then instruction n.                 │",
    "│     halt - stop computation.                          │",
    "└───────────────────────────────────────────────────────┘",
};

// Only the text inside the frame, for pages 2 to 4. A line may have at most 55 characters and a
// page at most 14 lines; Box pads whatever is shorter.
const std::vector<std::vector<std::string>> kLaterPages = {
    {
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
    },
    {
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
    },
    {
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
    },
};

// The 16 rows of the box, columns 15 to 71, for page 1 to 4.
std::vector<std::string> Box(int page) {
  if (page == 1) return kPage1;
  std::vector<std::string> rows = {kPage1.front()};
  // Page 2 is at index 0; page 1 has already returned above, so the index can't be negative.
  const std::vector<std::string>& lines = kLaterPages[page - 2];
  for (std::size_t i = 0; i < 14; ++i) {
    // Rows after the last line of text are blank: page 2 has 12 lines, so its rows 13 and 14 are
    // empty.
    const std::string line = i < lines.size() ? lines[i] : "";
    // The subtraction is unsigned, so a line over 55 characters would wrap to a huge count instead
    // of giving no padding. Counting bytes as columns works because these lines are plain ASCII.
    rows.push_back("│" + line + std::string(55 - line.size(), ' ') + "│");
  }
  rows.push_back(kPage1.back());
  return rows;
}

std::unique_ptr<test::Rig> StartedRig() {
  auto r = test::MakeRig();
  Startup(r->m);
  return r;
}

TEST(ShowHelpTest, ShowsTheFourPagesInTheBox) {
  for (int page = 1; page <= 4; ++page) {
    // A fresh rig for each page, because the call before ended in an exception halfway through the
    // help.
    auto r = StartedRig();
    // Enter and Esc alike turn the page; the help is stopped where the script runs out.
    for (int i = 1; i < page; ++i) r->dev.Key(i % 2 ? key::kEsc : key::kEnter);
    // Page - 1 keys are queued: none for page 1, Esc and then Enter for page 3. The next read
    // throws with the wanted page drawn.
    EXPECT_THROW(ShowHelp(r->m), ScriptExhausted);
    const std::vector<std::string> box = Box(page);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(r->Cells(15, 5 + i, 57), box[i]) << "page " << page << ", row " << 5 + i;
      // Cells compares only the text, so the colours need a check of their own.
      EXPECT_TRUE(test::AttrsAre(r->screen(), 15, 5 + i, 57, kNormalAttr))
          << "page " << page << ", row " << 5 + i;
    }
    EXPECT_EQ(r->Cells(73, 2, 5), "aYuda");
    EXPECT_TRUE(test::AttrsAre(r->screen(), 73, 2, 5, kHighlightAttr));
    // The box covers columns 15 to 71 and rows 5 to 20; these two checks take the cells just left
    // of its top row and just right of its bottom row.
    EXPECT_EQ(r->Cells(1, 5, 14), "║             ") << "nothing outside the box";
    EXPECT_EQ(r->Cells(72, 20, 9), "════════╝");
  }
}

TEST(ShowHelpTest, OtherKeysBeepAndLeaveThePage) {
  auto r = StartedRig();
  // Enter turns to page 2, then x, the space, the down arrow and F1 must each beep once, which
  // makes the four beeps.
  r->dev.Key(key::kEnter).Type("x ").Ext(scan::kDown).Ext(scan::F(1));
  EXPECT_THROW(ShowHelp(r->m), ScriptExhausted);
  EXPECT_EQ(r->dev.beeps(), 4);
  // Index 1 is the first row of text below the border, at screen row 6; page 2 must still be
  // there.
  EXPECT_EQ(r->Cells(15, 6, 57), Box(2)[1]);
}

TEST(ShowHelpTest, ReturnsAfterFourKeysWithTheWholeScreenAsTheWindow) {
  auto r = StartedRig();
  // One key for each page; the fourth closes the help, so no exception is expected here.
  r->dev.Key(key::kEnter).Key(key::kEsc).Key(key::kEnter).Key(key::kEsc);
  ShowHelp(r->m);
  EXPECT_EQ(r->dev.KeysLeft(), 0U);
  const Console::Window w = r->m.con.window();
  EXPECT_EQ(w.x1, 1);
  EXPECT_EQ(w.y1, 1);
  EXPECT_EQ(w.x2, 80);
  EXPECT_EQ(w.y2, 25);
}

TEST(ShowHelpTest, FromTheMenuBarTheScreenIsBackExactlyAsBefore) {
  auto r = StartedRig();
  r->m.tape[480] = '1';  // so the tape redraw after the help has something to show
  RedrawTape(r->m);
  // A copy, taken after the redraw so that it holds the 1; the live screen changes while the help
  // is shown.
  const Screen before = r->screen();
  // The y picks the help from the menu bar and the other four keys go through its pages. MainMenu
  // must then return without asking for another key, or the empty script would throw.
  r->dev.Key('y').Key(key::kEsc).Key(key::kEsc).Key(key::kEnter).Key(key::kEnter);
  MainMenu(r->m);
  EXPECT_EQ(r->dev.KeysLeft(), 0U);
  // Comparing the text row by row first makes a failure name the row that differs.
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(r->Row(y), test::RowText(before, y)) << "row " << y;
  EXPECT_EQ(r->screen().page, before.page) << "attributes too";
  EXPECT_EQ(r->m.mainSel, 6);
}

}  // namespace
}  // namespace orv
