// The program listing inside the main frame: 80 slots from listTop, five columns of sixteen.
#pragma once

#include <cstdint>

#include "machine/machine_state.h"

namespace orv {

constexpr uint8_t kEditorMarker = 0x1A;  // →
constexpr uint8_t kRunMarker = 0x10;     // ►

void DrawListing(MachineState& m);
void FormatEntry(MachineState& m, int16_t number, int16_t column, int16_t row);
void MarkEntry(MachineState& m, int16_t number, bool erase, uint8_t glyph);
void ClearWorkArea(MachineState& m);

}  // namespace orv
