// The "Opciones" pull-down of the menu bar: the run speed, trace mode, back to the first
// instruction, and the alphabet and information windows.
#pragma once

#include <cstdint>

#include "machine/machine_state.h"

namespace orv {

// The items of the pull-down, by number: the windows opened from it select their own.
enum class OptionsItem : int16_t { kVelocity = 1, kTrace, kReset, kAlphabet, kInfo };
constexpr int16_t kOptionsItems = 5;

// Runs the pull-down until Esc. The pull-down and the highlighted "Opciones" are still on the
// screen when it returns: the menu bar's restore takes them away.
void OptionsMenu(MachineState& m);

// The label of item optionsSel in the current colours; for "Trazar" also the trace mark behind it.
// Nothing for a selection outside 1..5.
void DrawOptionsItem(MachineState& m);
// The same in highlight colours, then normal colours again: a window opened from the pull-down
// shows its item this way.
void HighlightOptionsItem(MachineState& m);

// The speed chooser: a small column of the digits 1 to 4 beside the pull-down.
void VelocityDialog(MachineState& m);

}  // namespace orv
