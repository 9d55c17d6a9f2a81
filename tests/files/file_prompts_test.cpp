/*
 * Types scripted keys into the file-name prompt and the directory command of the file menu, then
 * checks what was on the screen. The keys must be queued before the prompt or the menu runs, since
 * both read them as they go. A box is erased before the call returns, so the tests look for it in
 * dev.waits, the screens copied at each key read, and use the console's own screen only for what
 * is left at the end.
 */
#include "files/file_prompts.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "file_rig.h"
#include "text/cp437.h"

namespace orv {
namespace {

using test::FileRig;
using test::MakeFileRig;

class FilePromptsTest : public testing::Test {
 protected:
  std::unique_ptr<FileRig> r = MakeFileRig();
};

TEST_F(FilePromptsTest, FileNamePromptEditsTheNameOrGivesUp) {
  NormalColors(r->m.con);
  r->dev.Type("xy").Key(key::kEsc);
  bool cancelled = false;
  AskFileName(r->m, cancelled);
  // The copy is taken before the first key is handed over, so the field still holds the old name
  // and not yet "xy".
  const Screen& editing = r->dev.waits.front();
  EXPECT_EQ(test::CellsText(editing, 4, 14, 31), "│File Name : decimal          │");
  EXPECT_TRUE(editing.cursorVisible);
  EXPECT_EQ(editing.cursorY, 14);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(r->m.fileName, "decimal");
  EXPECT_FALSE(r->m.con.screen().cursorVisible);
  EXPECT_EQ(test::CellsText(r->m.con.screen(), 4, 14, 31), std::string(31, ' ')) << "box gone";
  // The cursor starts behind the old name, so a typed "2" is appended: "decimal" becomes
  // "decimal2".
  r->dev.Type("2").Key(key::kEnter);
  AskFileName(r->m, cancelled);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(r->m.fileName, "decimal2");
}

// The names n00.tur, n01.tur, ... listed through "Directorio" with the mask kept by Enter.
class DirectoryPagesTest : public FilePromptsTest {
 protected:
  // The D picks the command, Enter keeps the mask, pageKeys answer the pages, and the last Esc
  // closes the menu. With a wrong number of page keys the count of keys left no longer comes out
  // at zero. The two-digit numbers make name order the same as number order.
  void ListFiles(int files, const std::vector<uint8_t>& pageKeys) {
    for (int i = 0; i < files; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "n%02d.tur", i);
      r->dir.Write(name, {});
    }
    r->dir.Write("other.txt", {});
    r->m.maskName = r->dir / "*.tur";
    r->dev.Type("D").Key(key::kEnter);
    for (uint8_t k : pageKeys) r->dev.Key(k);
    r->dev.Key(key::kEsc);
    r->Menu();
    EXPECT_EQ(r->dev.KeysLeft(), 0u);
    // Only the directory box has its corner at column 34 of row 4, which sorts its waits from
    // those of the menu and the mask prompt.
    for (const Screen& s : r->dev.waits)
      if (test::CellsText(s, 34, 4, 1) == "┌") pages.push_back(s);
  }
  static std::string At(const Screen& s, int x, int y) { return test::CellsText(s, x, y, 7); }
  std::vector<Screen> pages;  // the screens of the waits with the directory box up
};

TEST_F(DirectoryPagesTest, SevenNamesFillAColumnAndStartTheNext) {
  ListFiles(7, {key::kEnter});
  ASSERT_EQ(pages.size(), 1u);
  const Screen& p = pages[0];
  std::string top = "┌";
  for (int i = 0; i < 40; ++i) top += "─";
  EXPECT_EQ(test::CellsText(p, 34, 4, 42), top + "┐");
  EXPECT_EQ(test::CellsText(p, 75, 10, 1), "│");
  // A column holds six names, in rows 5 to 10, and the next column starts 13 cells to the right.
  // Name 17 is thus in column 17 / 6 = 2, at x = 35 + 26 = 61, and in row 5 + 17 % 6 = 10.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(At(p, 35, 5 + i), "n0" + std::to_string(i) + ".tur");
  EXPECT_EQ(At(p, 48, 5), "n06.tur");
  EXPECT_EQ(At(p, 48, 6), "       ");
  EXPECT_TRUE(test::AttrsAre(p, 2, 8, 10, kHighlightAttr)) << "Directorio marked";
  EXPECT_EQ(test::CellsText(p, 4, 14, 12), "│Mascara  : ") << "the prompt stays below";
  EXPECT_EQ(test::CellsText(r->m.con.screen(), 34, 4, 1), " ") << "the box is gone at the end";
}

TEST_F(DirectoryPagesTest, EighteenNamesAreOnePageAndOneWait) {
  // Three columns of six are exactly full here, and no empty second page may follow.
  ListFiles(18, {key::kEnter});
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(At(pages[0], 61, 10), "n17.tur");
}

TEST_F(DirectoryPagesTest, NineteenNamesTurnThePageOnEnter) {
  ListFiles(19, {key::kEnter, key::kEnter});
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(At(pages[0], 61, 10), "n17.tur");
  EXPECT_EQ(At(pages[1], 35, 5), "n18.tur");
  EXPECT_EQ(At(pages[1], 35, 6), "       ");
  EXPECT_EQ(At(pages[1], 61, 10), "       ") << "the page was cleared";
  EXPECT_EQ(test::CellsText(pages[1], 34, 10, 1), "│");
}

TEST_F(DirectoryPagesTest, EscEndsTheListingAtTheFirstPage) {
  ListFiles(19, {key::kEsc});
  EXPECT_EQ(pages.size(), 1u);
}

TEST_F(FilePromptsTest, MaskThatMatchesNothingListsNothingAndWaitsForNothing) {
  r->m.maskName = r->dir / "*.none";
  r->dev.Type("D").Key(key::kEsc).Key(key::kEsc);  // Esc keeps the mask, the listing runs
  r->Menu();
  EXPECT_EQ(r->m.maskName, r->dir / "*.none");
  EXPECT_EQ(r->dev.KeysLeft(), 0u);
  EXPECT_EQ(r->m.fileMenuSel, 5);
}

TEST_F(FilePromptsTest, LongNamesKeepToTheirColumns) {
  r->dir.Write("a_rather_long_program_name.tur", {});
  r->dir.Write("b.tur", {});
  r->dir.Write("ünïcødé.tur", {});
  r->m.maskName = r->dir / "*.tur";
  r->dev.Type("D").Key(key::kEnter).Key(key::kEnter).Key(key::kEsc);
  r->Menu();
  // The last wait is the menu's, for the closing Esc; the one before it is the page.
  const Screen& page = r->dev.waits[r->dev.waits.size() - 2];
  EXPECT_EQ(test::CellsText(page, 35, 5, 13), "a_rather_lo» ");
  EXPECT_EQ(test::CellsText(page, 35, 6, 12), "b.tur       ");
  EXPECT_EQ(test::CellsText(page, 35, 7, 12), "ünïc?dé.tur ") << "ø is not in the code page";
}

}  // namespace
}  // namespace orv
