#include "shell/info_windows.h"

#include <array>
#include <string>

#include "console/key_filter.h"
#include "console/screen.h"
#include "console/text_rows.h"
#include "shell/options_menu.h"
#include "text/cp437.h"

namespace orv {

namespace {

constexpr KeySet kPageKeys{key::kEnter};
constexpr KeySet kCloseKeys{key::kEnter, key::kEsc};

constexpr int16_t kAlphabetItem = 4;
constexpr int16_t kInfoItem = 5;

void WaitFor(MachineState& m, KeySet keys) { ReadKeyIn(m.con, keys, m.extendedKey, false); }

// The alphabet window: one row of up to ten symbols, every other column from column 45.
constexpr int16_t kAlphabetColumn = 34;
constexpr int16_t kAlphabetTop = 12;
constexpr int16_t kSymbolRow = 13;
constexpr auto& kAlphabetRows =
    kTextRows<"┌──────────────────────────────┐"_cp437, "│Alfabeto:                     │"_cp437,
              "└──────────────────────────────┘"_cp437>;
constexpr int kSymbolsPerPage = 10;
constexpr uint8_t kFirstListed = '!';
constexpr uint8_t kLastListed = '}';
constexpr int16_t SymbolColumn(int n) { return static_cast<int16_t>(43 + 2 * n); }
constexpr std::string_view kBlankPage = "                    ";  // columns 45 to 64

// The information window, its values written from column 25.
constexpr int16_t kInfoColumn = 2;
constexpr int16_t kInfoTop = 5;
constexpr int16_t kValueColumn = 25;
constexpr auto& kInfoRows =
    kTextRows<"┌───────────────────────────────────────────────────────┐"_cp437,
              "│            Archivo :                                  │"_cp437,
              "│             Tamaño :                                  │"_cp437,
              "│              Libre :                                  │"_cp437,
              "│           Trayecto :                                  │"_cp437,
              "│            Mascara :                                  │"_cp437,
              "│Pos. Cabeza Lec-Esc :                                  │"_cp437,
              "│    Pos. Cabeza Lec :                                  │"_cp437,
              "└───────────────────────────────────────────────────────┘"_cp437>;

void ListAlphabet(MachineState& m) {
  WriteRows(m.con, kAlphabetColumn, kAlphabetTop, kAlphabetRows);
  int n = 0;
  for (int c = kFirstListed; c <= kLastListed; ++c) {
    const auto symbol = static_cast<uint8_t>(c);
    if (!m.alphabet.Has(symbol)) continue;
    ++n;
    WriteAt(m.con, SymbolColumn(n), kSymbolRow, OneChar(symbol));
    if (n == kSymbolsPerPage) {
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
  m.optionsSel = kAlphabetItem;
  HighlightColors(m.con);
  DrawOptionsItem(m);
  NormalColors(m.con);
  // A program without symbols of its own has nothing to list.
  if (m.alphabet != CharSet{' '}) ListAlphabet(m);
  NormalColors(m.con);
  RestoreScreen(m.screenPtr, m.dialogSave);
}

void ShowInfo(MachineState& m) {
  m.optionsSel = kInfoItem;
  HighlightColors(m.con);
  DrawOptionsItem(m);
  NormalColors(m.con);
  SaveScreen(m.screenPtr, m.dialogSave);
  WriteRows(m.con, kInfoColumn, kInfoTop, kInfoRows);
  const std::string values[] = {
      m.fileName + ".tur",
      std::to_string(m.count) + " lineas",
      std::to_string(ProgramCapacity - m.count) + " lineas",
      m.pathName,
      m.maskName,
      std::to_string(m.head),
      std::to_string(m.pc),
  };
  int16_t row = kInfoTop + 1;
  for (const std::string& value : values) WriteAt(m.con, kValueColumn, row++, value);
  WaitFor(m, kCloseKeys);
  RestoreScreen(m.screenPtr, m.dialogSave);
}

}  // namespace orv
