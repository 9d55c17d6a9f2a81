#include "console/dialog_box.h"

namespace orv {

// Placeholders until the boxes are built.
void MessageBox(Console&, ScreenImage&, std::string_view) {}
void PromptBox(Console&, std::string_view, bool) {}

}  // namespace orv
