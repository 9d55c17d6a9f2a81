#include "console/terminal/terminal_device.h"

namespace orv {

std::unique_ptr<TerminalDevice> TerminalDevice::Open(std::string& error) {
  error = "the terminal device is not built yet";
  return nullptr;
}

}  // namespace orv
