// Typing one instruction into its slot of the listing: a kind letter, then the symbol of an if or a
// write, then the jump target of an if or a goto.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/machine_state.h"

namespace orv {

// The jump target a text stands for, when it is one: after any leading spaces an optional sign and
// then decimal digits, or "$" and hexadecimal digits, and nothing else, of a value in 1..2999.
std::optional<int16_t> ParseTarget(std::string_view text);

// Reads a jump target in a five-character edit field from the console cursor, and reads it again
// in the same place until the text is a valid target.
int16_t ReadTarget(MachineState& m);

// Types program[cursor] into the slot whose first character is at (column, row). Only the first
// key can cancel: Esc there sets `escaped` and leaves the instruction, the alphabet and `saved`
// as they were. A completed entry adds an if's or a write's symbol to the alphabet and clears
// `saved`; the fields its kind does not use keep what the slot held.
void EnterInstruction(MachineState& m, int16_t column, int16_t row, bool& escaped);

}  // namespace orv
