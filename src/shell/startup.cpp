#include "shell/startup.h"

#include <array>
#include <string_view>

#include "console/box.h"
#include "console/menu_bar.h"
#include "machine/reset_machine.h"
#include "text/cp437.h"

namespace orv {

namespace {

constexpr auto kTitleLine =
    "═══════════════════════════════════ Orvelta ════════════════════════════════════"_cp437;
static_assert(kTitleLine.size() == 80);

// The double frame around the work area, rows 3 to 20; its inside is already blank.
constexpr Box kMainFrame = {1, 3, 80, BoxLine::kDouble};
constexpr std::array<std::string_view, 16> kWorkArea{};

}  // namespace

void Startup(MachineState& m) {
  // Colour and monochrome displays keep their text page at different segments; here the console
  // has one page whatever the display, so there is nothing to choose.
  m.screenPtr = m.con.Page();
  NormalColors(m.con);
  m.con.ClearWindow();
  CursorOff(m.con);
  m.symbolSet = kTypableSymbols;
  m.pathName.clear();
  m.maskName.clear();
  m.fileName = "decimal";
  ResetMachine(m);
  m.fileMenuSel = 1;
  m.optionsSel = 1;
  m.mainSel = 1;
  NormalColors(m.con);
  WriteAt(m.con, 1, 1, kTitleLine);
  DrawMenuBar(m.con);
  DrawBox(m.con, kMainFrame, kWorkArea);
  // The two screen images live inside the machine state, so they exist as long as it does.
}

}  // namespace orv
