/*
 * Two windows are drawn over the saved screen, wait for a key and are taken away by restoring it.
 * Both set optionsSel before HighlightOptionsItem, which draws whichever item that names. They
 * share dialogSave, so one must be restored before another saves there.
 */
#include "shell/info_windows.h"

#include <array>
#include <string>

#include "console/box.h"
#include "console/key_filter.h"
#include "console/menu.h"
#include "console/screen.h"
#include "console/text_rows.h"
#include "shell/options_items.h"
#include "text/cp437.h"

namespace orv {

namespace {

constexpr KeySet kPageKeys{key::kEnter};
constexpr KeySet kCloseKeys{key::kEnter, key::kEsc};

// A click is Enter, as on a message box.
void WaitFor(MachineState& m, KeySet keys) {
  ReadKeyIn(m.con, keys, m.extendedKey, false, &ClickIsEnter());
}

// The alphabet window: one row of up to ten symbols, every other column from column 45.
constexpr Box kAlphabetBox = {34, 12, 32};
constexpr std::array<std::string_view, 1> kAlphabetRows = {"Alfabeto:"};
constexpr int16_t kSymbolRow = kAlphabetBox.top + 1;
constexpr int kSymbolsPerPage = 10;
constexpr uint8_t kFirstListed = '!';
constexpr uint8_t kLastListed = '}';
constexpr int16_t SymbolColumn(int n) { return static_cast<int16_t>(43 + 2 * n); }
constexpr std::string_view kBlankPage = "                    ";  // columns 45 to 64

// The information window, its values written from column 25.
constexpr Box kInfoBox = {2, 5, 57};
constexpr int16_t kValueColumn = 25;
constexpr std::array<std::string_view, 7> kInfoRows = {
    "            Archivo :", kText<"             Tamaño :"_cp437>,
    "              Libre :", "           Trayecto :",
    "            Mascara :", "Pos. Cabeza Lec-Esc :",
    "    Pos. Cabeza Lec :",
};

// Symbols go out in code order, n counting those on the current page. With 12 symbols, ten fill
// columns 45 to 63, Enter blanks them, and the last two stand at 45 and 47.
void ListAlphabet(MachineState& m) {
  DrawBox(m.con, kAlphabetBox, kAlphabetRows);
  int n = 0;
  for (int c = kFirstListed; c <= kLastListed; ++c) {
    const auto symbol = static_cast<uint8_t>(c);
    if (!m.alphabet.Has(symbol)) continue;
    ++n;
    WriteAt(m.con, SymbolColumn(n), kSymbolRow, OneChar(symbol));
    if (n == kSymbolsPerPage) {
      // A full page takes Enter alone; Esc counts only at the last wait, which after exactly ten
      // symbols stands over a blank row.
      WaitFor(m, kPageKeys);
      WriteAt(m.con, SymbolColumn(1), kSymbolRow, kBlankPage);
      n = 0;
    }
  }
  WaitFor(m, kCloseKeys);
}

}  // namespace

void ShowAlphabet(MachineState& m) {
  SaveScreen(m.screenPtr, m.dialogSave);
  m.optionsSel = ItemNumber(OptionsItem::kAlphabet);
  HighlightOptionsItem(m);
  // A program without symbols of its own has nothing to list.
  if (m.alphabet != CharSet{' '}) ListAlphabet(m);
  NormalColors(m.con);
  RestoreScreen(m.screenPtr, m.dialogSave);
}

void ShowInfo(MachineState& m) {
  m.optionsSel = ItemNumber(OptionsItem::kInfo);
  HighlightOptionsItem(m);
  // Saved after the highlight, so the restore leaves the item highlighted; ShowAlphabet saves
  // before it and gets the item back as it was.
  SaveScreen(m.screenPtr, m.dialogSave);
  DrawBox(m.con, kInfoBox, kInfoRows);
  // In the order of kInfoRows: the first value lands on row 6, the seventh on row 12, so a label
  // and its value must move together.
  const std::string values[] = {
      m.fileName + ".tur",
      std::to_string(m.count) + " lineas",
      std::to_string(ProgramCapacity - m.count) + " lineas",
      m.pathName,
      m.maskName,
      std::to_string(m.head),
      std::to_string(m.pc),
  };
  int16_t row = kInfoBox.top + 1;
  for (const std::string& value : values) WriteAt(m.con, kValueColumn, row++, value);
  WaitFor(m, kCloseKeys);
  RestoreScreen(m.screenPtr, m.dialogSave);
}

}  // namespace orv
