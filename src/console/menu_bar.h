// The menu bar on row 2 of the main screen, as data. The commands of the bar highlight their own
// label through it, from whichever folder they live in; the shell attaches the commands.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/menu.h"

namespace orv {

enum class BarItem : int16_t { kFile = 1, kEdit, kRun, kModifyTape, kOptions, kHelp };

inline constexpr int16_t kMenuBarRow = 2;

inline constexpr std::array<MenuItem, 6> kMenuBarItems = {{
    {"Archivo", 1, kMenuBarRow, 'A'},
    {"Editar", 13, kMenuBarRow, 'E'},
    {"Correr", 23, kMenuBarRow, 'C'},
    {"Modificar cinta", 32, kMenuBarRow, 'M'},
    {"Opciones", 50, kMenuBarRow, 'O'},
    {"aYuda", 73, kMenuBarRow, 'Y'},
}};

// One key a pass; F1, by its code ";", is accepted and does nothing.
inline constexpr Menu kMenuBar = {
    kMenuBarItems,
    {.axis = MenuAxis::kAcross,
     .end = MenuEnd::kAfterEachKey,
     .hotkeySelects = true,
     .idleKeys = KeySet::Of(";")},
};

// The label of `item` in its place, in the current colours.
void DrawBarLabel(Console& con, BarItem item);
// The same in highlight colours, then normal colours again: a command shows this way that it runs.
void HighlightBarLabel(Console& con, BarItem item);
// Another text of the same length over the label's cells, in the current colours.
void WriteOverBarLabel(Console& con, BarItem item, std::string_view text);
// Every label in its place, in the current colours, as the main screen first shows the bar.
void DrawMenuBar(Console& con);

}  // namespace orv
