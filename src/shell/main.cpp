#include <cstdio>
#include <string>

#include "console/terminal/terminal_device.h"
#include "machine/machine_state.h"
#include "shell/main_menu.h"
#include "shell/startup.h"

int main() {
  std::string error;
  auto device = orv::TerminalDevice::Open(error);
  if (!device) {
    std::fprintf(stderr, "orvelta: %s\n", error.c_str());
    return 2;
  }
  auto m = std::make_unique<orv::MachineState>(*device);
  orv::Startup(*m);
  for (;;) orv::MainMenu(*m);
}
