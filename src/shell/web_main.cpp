// The program in a web page (WebAssembly): the same simulator as in the terminal, on the browser's
// device. The page starts it once its files are in place and the current folder is the one the
// browser keeps; it ends only through the file menu's "Fin", after which the page offers a new
// start.
#include <emscripten.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "console/web/web_device.h"
#include "grading/exercise_check.h"
#include "machine/machine_state.h"
#include "shell/main_menu.h"
#include "shell/startup.h"

namespace {

// The one state, for the page's calls below: they come while the program waits in the browser's
// turn, between two of its own steps, and only read it.
orv::MachineState* state = nullptr;

}  // namespace

// The page's "Check": the exercise's cases graded on the program in the editor, as JSON
// (grading/exercise_check.h). The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* orv_web_check(const char* cases) {
  static std::string result;
  result = state ? orv::grading::CheckExercise(state->program, state->count, cases)
                 : std::string(
                       "{\"errors\":[\"the program has not started\"],\"passed\":0,"
                       "\"failed\":0,\"cases\":[]}");
  return result.c_str();
}

int main() {
  // The files the program makes get the permission bits a Unix shell would give them; the
  // WebAssembly runtime starts with every bit masked, which would make new files unreadable.
  umask(022);
  static orv::WebDevice device;
  // On the heap: the program table and the two screen images make the state large.
  auto m = std::make_unique<orv::MachineState>(device);
  state = m.get();
  orv::Startup(*m);
  for (;;) orv::MainMenu(*m);
}
