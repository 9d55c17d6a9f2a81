// The one-line edit field: file name, path, mask and jump target are typed and corrected in it.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

namespace orv {

// Edits `text` in place from the cursor's cell, at most `maxLen` characters (less when the output
// window is narrower). Enter stores the edited text; Esc leaves `text` as it was and sets `escaped`.
void EditField(Console& con, std::string& text, int16_t maxLen, bool& escaped);

}  // namespace orv
