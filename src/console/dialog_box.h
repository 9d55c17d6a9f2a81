// The two framed boxes the program talks to the user with.
#pragma once

#include <string_view>

#include "console/console.h"
#include "console/screen.h"

namespace orv {

// Shows `text` followed by "<RETURN> para  continuar " in a box in the middle of the screen, waits
// for Enter alone and takes the box away again through `dialogSave`.
void MessageBox(Console& con, ScreenImage& dialogSave, std::string_view text);

// Draws a one-line box with `label` at rows 13 to 15 from column 4: 51 columns when `wide`, else
// 31. It neither saves the screen nor waits.
void PromptBox(Console& con, std::string_view label, bool wide);

}  // namespace orv
