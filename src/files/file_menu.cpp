#include "files/file_menu.h"

namespace orv {

// Not built yet: the menu bar can already dispatch to it.
void FileMenu(MachineState& /*m*/) {}

}  // namespace orv
