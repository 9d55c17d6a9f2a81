#include "shell/startup.h"

#include "text/cp437.h"

namespace orv {

namespace {

constexpr auto kTitleLine =
    "═══════════════════════════════════ Orvelta ════════════════════════════════════"_cp437;
constexpr auto kMenuBar =
    "Archivo     Editar    Correr   Modificar cinta   Opciones               aYuda"_cp437;
constexpr auto kFrameTop =
    "╔══════════════════════════════════════════════════════════════════════════════╗"_cp437;
constexpr auto kFrameSide = "║"_cp437;
constexpr auto kFrameBottom =
    "╚══════════════════════════════════════════════════════════════════════════════╝"_cp437;
static_assert(kTitleLine.size() == 80 && kFrameTop.size() == 80 && kFrameBottom.size() == 80);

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
  WriteAt(m.con, 1, kMenuBarRow, kMenuBar);
  WriteAt(m.con, 1, 3, kFrameTop);
  for (int16_t row = 4; row <= 19; ++row) {
    WriteAt(m.con, 1, row, kFrameSide);
    WriteAt(m.con, 80, row, kFrameSide);
  }
  WriteAt(m.con, 1, 20, kFrameBottom);
  // The two screen images live inside the machine state, so they exist as long as it does.
}

}  // namespace orv
