/*
 * Runs menus against scripted keys and checks which items they run, where the selection ends and
 * what the screen shows. A rig joins the scripted device, the console and the selection with a
 * recorder, which the menu calls for a chosen item and whose answer can close it. The selection
 * lives in the rig, so a second run on one rig continues from where the first stopped. Further
 * tests cover the set of accepted keys and the drawn box.
 */
#include "console/menu.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "console/menu_bar.h"
#include "console/scripted_device.h"
#include "support/screen_text.h"

namespace orv {
namespace {

// Item numbers count from 1 in this order. Each label fills four cells, the width the highlight
// checks read. The third item has a second text, "Tri ", which the box shows until the item itself
// is drawn.
constexpr std::array<MenuItem, 3> kItems = {{
    {"Uno ", 11, 5, 'U'},
    {"Dos ", 11, 6, 'D'},
    {"Tres", 11, 7, 'T', "Tri "},
}};

Menu MenuOf(MenuStyle style) { return {kItems, style}; }

// Notes every item it runs, with the selection and whether that item's label was still
// highlighted at that moment; the item `closer` ends the menu.
class Recorder final : public MenuActions {
 public:
  // Both are held by reference, so Run sees the screen and the selection as they are at the moment
  // of the call.
  Recorder(Console& con, const int16_t& selected) : con_(con), selected_(selected) {}
  struct RunCall {
    int16_t item;
    MenuChoice how;
    int16_t selected;
    bool labelHighlighted;
  };
  bool Run(int16_t item, MenuChoice how) override {
    const MenuItem& it = kItems[item - 1];
    const bool lit = test::AttrsAre(con_.screen(), it.column, it.row, 4, kHighlightAttr);
    runs.push_back({item, how, selected_, lit});
    return item == closer;
  }
  std::vector<RunCall> runs;
  // 0 matches no item, as they count from 1, so by default nothing closes the menu.
  int16_t closer = 0;

 private:
  Console& con_;
  const int16_t& selected_;
};

struct MenuRig {
  ScriptedDevice dev;
  Console con{dev};
  int16_t selected = 1;
  bool extendedKey = false;
  Recorder actions{con, selected};
  MenuRig() { NormalColors(con); }
  MenuKey Run(const Menu& menu) { return RunMenu(con, menu, selected, actions, extendedKey); }
  bool Lit(int item) const {
    const MenuItem& it = kItems[item - 1];
    return test::AttrsAre(con.screen(), it.column, it.row, 4, kHighlightAttr);
  }
};

TEST(MenuKeysTest, TheBarTakesItsHotkeysItsArrowsAndF1) {
  // Enter, ";" and the hotkeys in both cases, with K (Left's code) among the capitals; M is both
  // a hotkey and Right's code.
  EXPECT_EQ(MenuKeys(kMenuBar), KeySet{key::kEnter} | KeySet::Of(";ACEKMOYacemoy"));
  // H and P are here as the codes of Up (72) and Down (80). The set holds bare codes, so it admits
  // the plain letters too, and the menu has to ignore them afterwards.
  EXPECT_EQ(MenuKeys(MenuOf({.axis = MenuAxis::kDown, .end = MenuEnd::kOnEsc})),
            (KeySet{key::kEnter, key::kEsc} | KeySet::Of("DHPTUdtu")));
}

TEST(RunMenuTest, OneKeyAPassAcrossWithWrapAround) {
  MenuRig r;
  const Menu menu =
      MenuOf({.axis = MenuAxis::kAcross, .end = MenuEnd::kAfterEachKey, .hotkeySelects = true});
  r.dev.Ext(scan::kLeft);
  EXPECT_EQ(r.Run(menu).extended, true);
  EXPECT_EQ(r.selected, 3) << "Left from the first item";
  r.dev.Ext(scan::kRight);
  r.Run(menu);
  EXPECT_EQ(r.selected, 1) << "Right from the last item";
  // Esc and Up are refused; d runs item 2, which is selected only once it has run.
  r.dev.Key(key::kEsc).Ext(scan::kUp).Key('d');
  const MenuKey key = r.Run(menu);
  EXPECT_EQ(r.dev.beeps(), 2);
  EXPECT_EQ(key.code, 'd');
  EXPECT_FALSE(key.extended);
  ASSERT_EQ(r.actions.runs.size(), 1u);
  EXPECT_EQ(r.actions.runs[0].item, 2);
  EXPECT_EQ(r.actions.runs[0].how, MenuChoice::kHotkey);
  EXPECT_EQ(r.actions.runs[0].selected, 1);
  EXPECT_FALSE(r.actions.runs[0].labelHighlighted) << "drawn back before the command runs";
  EXPECT_EQ(r.selected, 2);
  EXPECT_FALSE(r.Lit(2)) << "highlighted only while a key is awaited";
  // With no keys left the device throws while the menu waits, which leaves the screen as it is in
  // mid-wait, with the highlight on.
  EXPECT_THROW(r.Run(menu), ScriptExhausted);
  EXPECT_TRUE(r.Lit(2));
  EXPECT_FALSE(r.Lit(1));
}

TEST(RunMenuTest, DownUntilEscOrAnItemThatCloses) {
  MenuRig r;
  const Menu menu = MenuOf({.axis = MenuAxis::kDown, .end = MenuEnd::kOnEsc});
  // Up wraps to the last item; Right is refused; the extended key with Esc's code (Alt+]), H and
  // P do nothing; Enter runs the selected item and a hotkey its own, without selecting it.
  r.dev.Ext(scan::kUp).Ext(scan::kRight).Ext(scan::Alt(']')).Type("HP").Key(key::kEnter).Key('u');
  r.dev.Key(key::kEsc);
  r.Run(menu);
  // The one beep is for Right, whose code 77 is not in the set. Alt+] passes by its code 27, as H
  // and P do by 72 and 80, so these are dropped in silence.
  EXPECT_EQ(r.dev.beeps(), 1);
  EXPECT_EQ(r.dev.KeysLeft(), 0u);
  ASSERT_EQ(r.actions.runs.size(), 2u);
  EXPECT_EQ(r.actions.runs[0].item, 3);
  EXPECT_EQ(r.actions.runs[0].how, MenuChoice::kEnter);
  EXPECT_EQ(r.actions.runs[1].item, 1);
  EXPECT_EQ(r.selected, 3);
  EXPECT_FALSE(r.Lit(3)) << "no highlight is left behind";

  r.actions.closer = 2;
  // From item 3, Down goes to 1 and then to 2. D runs item 2, which ends the menu before Esc is
  // read.
  r.dev.Ext(scan::kDown).Ext(scan::kDown).Key('D').Key(key::kEsc);
  r.Run(menu);
  EXPECT_EQ(r.selected, 2) << "Down from the last item wraps to the first";
  EXPECT_EQ(r.dev.KeysLeft(), 1u) << "item 2 closed the menu";
}

struct ChoiceCase {
  const char* what;
  std::vector<KeyEvent> keys;
  std::vector<int16_t> runs;
  int16_t selected;
};

TEST(RunMenuTest, OnChoiceEndsOnTheCodeOfEnterEscOrAHotkey) {
  // The last case turns on codes: extended 68 equals the letter D, so it passes the set and ends
  // the menu, but it is not the plain hotkey and runs no item.
  const ChoiceCase cases[] = {
      {"a hotkey runs its item and leaves the selection", {Plain('t')}, {3}, 1},
      {"Enter runs the selected item", {Extended(scan::kDown), Plain(key::kEnter)}, {2}, 2},
      {"Esc runs nothing", {Extended(scan::kUp), Plain(key::kEsc)}, {}, 3},
      {"H and P do nothing, and go on", {Plain('H'), Plain('P'), Plain(key::kEsc)}, {}, 1},
      {"an extended key with a hotkey's code ends it, running nothing", {Extended('D')}, {}, 1},
  };
  const Menu menu = MenuOf({.axis = MenuAxis::kDown, .end = MenuEnd::kOnChoice});
  for (const ChoiceCase& c : cases) {
    MenuRig r;
    for (KeyEvent k : c.keys) r.dev.Key(k);
    r.Run(menu);
    // Keys left over would mean the menu ended too soon; had it read past the last key, the empty
    // script would have thrown.
    EXPECT_EQ(r.dev.KeysLeft(), 0u) << c.what << ": it ends on its last key";
    std::vector<int16_t> runs;
    for (const Recorder::RunCall& call : r.actions.runs) runs.push_back(call.item);
    EXPECT_EQ(runs, c.runs) << c.what;
    EXPECT_EQ(r.selected, c.selected) << c.what;
  }
}

TEST(RunMenuTest, HighlightOnCloseLeavesTheSelectedItemLit) {
  MenuRig r;
  r.dev.Ext(scan::kDown).Key(key::kEsc);
  r.Run(MenuOf({.axis = MenuAxis::kDown, .end = MenuEnd::kOnEsc, .highlightOnClose = true}));
  EXPECT_TRUE(r.Lit(2));
  EXPECT_FALSE(r.Lit(1));
  EXPECT_EQ(r.con.Attribute(), kNormalAttr);
}

TEST(DrawMenuBoxTest, FramesTheItemsEachInItsColumn) {
  MenuRig r;
  const Menu menu = MenuOf({.axis = MenuAxis::kDown, .end = MenuEnd::kOnEsc});
  // Left column 9, top row 4, width 7: the frame spans columns 9 to 15 and, around the items on
  // rows 5 to 7, rows 4 to 8.
  DrawMenuBox(r.con, menu, {9, 4, 7});
  const char* rows[] = {"┌─────┐", "│ Uno │", "│ Dos │", "│ Tri │", "└─────┘"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(test::CellsText(r.con.screen(), 9, 4 + i, 7), rows[i]);
  DrawMenuItem(r.con, menu, 3);
  EXPECT_EQ(test::CellsText(r.con.screen(), 11, 7, 4), "Tres") << "the label once it is drawn";
  DrawMenuItem(r.con, menu, 4);
  DrawMenuItem(r.con, menu, 0);
  EXPECT_EQ(test::CellsText(r.con.screen(), 9, 8, 7), "└─────┘") << "nothing outside the menu";
}

}  // namespace
}  // namespace orv
