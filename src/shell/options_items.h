// The items of the "Opciones" pull-down, as data, below the windows opened from it that show
// their own item while they are up; the pull-down itself (shell/options_menu.h) runs them.
#pragma once

#include <array>
#include <cstdint>

#include "console/menu.h"
#include "console/text_rows.h"
#include "machine/machine_state.h"
#include "text/cp437.h"

namespace orv {

// The items of the pull-down, by number: the windows opened from it select their own.
enum class OptionsItem : int16_t { kVelocity = 1, kTrace, kReset, kAlphabet, kInfo };
inline constexpr int16_t kOptionsItems = 5;

// The labels as the items are drawn, selected or not, 11 columns each. Item 3 first shows
// "Reinicio"; once it has been drawn it reads "Reiniciar" until the menu closes.
inline constexpr std::array<MenuItem, kOptionsItems> kOptionsLabels = {{
    {"Velocidad  ", 51, 4, 'V'},
    {"Trazar     ", 51, 5, 'T'},
    {"Reiniciar  ", 51, 6, 'R', "Reinicio   "},
    {"Alfabeto   ", 51, 7, 'A'},
    {kText<"Información"_cp437>, 51, 8, 'I'},
}};
// Up to Esc; the pull-down stays with its selected item highlighted for the menu bar to take away.
inline constexpr Menu kOptionsMenu = {
    kOptionsLabels, {.axis = MenuAxis::kDown, .end = MenuEnd::kOnEsc, .highlightOnClose = true}};

// The trace mark behind "Trazar" as trace mode is, in the current colours.
void WriteTraceMark(MachineState& m);
// The label of item `item` in the current colours; for "Trazar" also the trace mark behind it.
// Nothing for an item outside 1..5.
void DrawOptionsItem(MachineState& m, int16_t item);
// The label of item optionsSel in highlight colours, then normal colours again: a window opened
// from the pull-down shows its item this way.
void HighlightOptionsItem(MachineState& m);

}  // namespace orv
