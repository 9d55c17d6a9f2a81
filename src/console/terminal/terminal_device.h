// The real terminal, through ncursesw.
#pragma once

#include <memory>
#include <string>

#include "console/device.h"

namespace orv {

class TerminalDevice : public Device {
 public:
  // Takes over the terminal on standard input and output; null and a one-line reason when that is
  // not possible.
  static std::unique_ptr<TerminalDevice> Open(std::string& error);
};

}  // namespace orv
