#include "editor/listing.h"

namespace orv {

// Placeholders until the listing is built.
void DrawListing(MachineState&) {}
void FormatEntry(MachineState&, int16_t, int16_t, int16_t) {}
void MarkEntry(MachineState&, int16_t, bool, uint8_t) {}
void ClearWorkArea(MachineState&) {}

}  // namespace orv
