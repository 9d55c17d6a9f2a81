// The program in a web page (WebAssembly): the same simulator as in the terminal, on the browser's
// device. The page starts it once its files are in place and the current folder is the one the
// browser keeps; it ends only through the file menu's "Fin", after which the page offers a new
// start.
#include <sys/stat.h>

#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "console/web/web_device.h"
#include "machine/machine_state.h"
#include "shell/main_menu.h"
#include "shell/startup.h"

namespace {
const orv::MachineState* theMachine = nullptr;
}  // namespace

// Whether the program in memory has changes no save holds: the page asks before it is closed or
// reloaded then, as the terminal version writes a rescue file.
extern "C" EMSCRIPTEN_KEEPALIVE int orv_web_unsaved() {
  return theMachine != nullptr && !theMachine->saved ? 1 : 0;
}

int main() {
  // The files the program makes get the permission bits a Unix shell would give them; the
  // WebAssembly runtime starts with every bit masked, which would make new files unreadable.
  umask(022);
  static orv::WebDevice device;
  // On the heap: the program table and the two screen images make the state large.
  auto m = std::make_unique<orv::MachineState>(device);
  theMachine = m.get();
  orv::Startup(*m);
  for (;;) orv::MainMenu(*m);
}
