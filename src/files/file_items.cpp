/*
 * Marks the running file command's item in the pull-down.
 */
#include "files/file_items.h"

namespace orv {

// Callers set fileMenuSel first, since it alone picks the item.
void HighlightFileItem(MachineState& m) { HighlightMenuItem(m.con, kFileMenu, m.fileMenuSel); }

}  // namespace orv
