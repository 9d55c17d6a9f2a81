// The one-line edit field: file name, path, mask and jump target are typed and corrected in it.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

namespace orv {

// Edits `text` in place from the cursor's cell, at most `maxLen` characters (less when the output
// window is narrower). Enter stores the edited text; Esc leaves `text` as it was and sets `escaped`.
void EditField(Console& con, std::string& text, int16_t maxLen, bool& escaped);

// Whether the field takes the code page 437 character `ch` as typed text. The page asks it of an
// uploaded file's name, so that it never takes a name the File Name prompt could not type.
bool FieldTypes(uint8_t ch);

}  // namespace orv
