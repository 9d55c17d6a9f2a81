// The program in a web page (WebAssembly): the same simulator as in the terminal, on the browser's
// device. The page starts it once its files are in place and the current folder is the one the
// browser keeps; it ends only through the file menu's "Fin", after which the page offers a new
// start.
//
// Opened from a link that carries a program, the page starts it with
//   --open FILE NAME [TAPE HEAD]
// FILE the program's records as the link held them (empty: the link could not be read at all),
// NAME the name it goes by (UTF-8), TAPE the link's 1000 tape cells and HEAD the head's cell.
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "console/menu_bar.h"
#include "console/web/web_device.h"
#include "files/save_load.h"
#include "files/store/posix_file_system.h"
#include "files/store/program_file.h"
#include "grading/exercise_check.h"
#include "machine/machine_state.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "simulation/run.h"
#include "simulation/run_record.h"
#include "text/cp437.h"

namespace {

orv::MachineState* theMachine = nullptr;
orv::WebDevice* theDevice = nullptr;
std::vector<uint8_t> linkBytes;  // what orv_web_link_records last made
std::string linkName;

}  // namespace

// Whether the program in memory has changes no save holds: the page asks before it is closed or
// reloaded then, as the terminal version writes a rescue file.
extern "C" EMSCRIPTEN_KEEPALIVE int orv_web_unsaved() {
  return theMachine != nullptr && !theMachine->saved ? 1 : 0;
}

// For the page's link: the program in the editor as the records of its file, their length in
// orv_web_link_length.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* orv_web_link_records() {
  linkBytes.clear();
  if (theMachine == nullptr) return linkBytes.data();
  for (int i = 1; i <= theMachine->count; ++i) {
    const orv::Record r = orv::EncodeRecord(theMachine->program[i]);
    linkBytes.insert(linkBytes.end(), r.begin(), r.end());
  }
  return linkBytes.data();
}
extern "C" EMSCRIPTEN_KEEPALIVE int orv_web_link_length() {
  return static_cast<int>(linkBytes.size());
}
// The tape's 1000 cells, the head's cell, and the program's name (UTF-8, NUL-terminated).
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* orv_web_link_tape() {
  return theMachine != nullptr ? &theMachine->tape[1] : nullptr;
}
extern "C" EMSCRIPTEN_KEEPALIVE int orv_web_link_head() {
  return theMachine != nullptr ? theMachine->head : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* orv_web_link_name() {
  linkName = theMachine != nullptr ? orv::Cp437ToUtf8(theMachine->fileName) : std::string();
  return linkName.c_str();
}

// The page's "Check": the exercise's cases graded on the program in the editor, as JSON
// (grading/exercise_check.h). The text stays valid until the next call. The page calls it while
// the program waits in the browser's turn, between two of its own steps, and it only reads.
extern "C" EMSCRIPTEN_KEEPALIVE const char* orv_web_check(const char* cases) {
  static std::string result;
  result = theMachine != nullptr
               ? orv::grading::CheckExercise(theMachine->program, theMachine->count, cases)
               : std::string(
                     "{\"errors\":[\"the program has not started\"],\"passed\":0,"
                     "\"failed\":0,\"cases\":[]}");
  return result.c_str();
}

namespace {

// The last run, which the page's step back and forward go over while the program waits in the
// bar. Each of the bar's commands tells the record when it runs, so that the page moves nothing
// while a command (a run, the editor, a pull-down) has the screen.
orv::RunRecord runRecord;

void RecordedRun(orv::MachineState& m) { orv::RunProgram(m, &runRecord); }

template <std::size_t kItem>
void BarCommand(orv::MachineState& m) {
  runRecord.CommandStarts(m);
  const orv::MenuCommand command = kItem == static_cast<std::size_t>(orv::BarItem::kRun) - 1
                                       ? RecordedRun
                                       : orv::kMenuCommands[kItem];
  command(m);
  runRecord.CommandEnded();
}

template <std::size_t... kItems>
constexpr orv::MenuCommands BarCommands(std::index_sequence<kItems...>) {
  return {BarCommand<kItems>...};
}
const orv::MenuCommands kWebCommands =
    BarCommands(std::make_index_sequence<std::tuple_size_v<orv::MenuCommands>>());

}  // namespace

// For the page's step back and forward: the last step of the last run, or -1 while the record
// cannot be gone over (no run yet, a command running, the program or the tape changed since).
extern "C" EMSCRIPTEN_KEEPALIVE double orv_web_history_last() {
  if (theMachine == nullptr || !runRecord.Usable(*theMachine)) return -1;
  return static_cast<double>(runRecord.last());
}
// The step of the run the machine is at.
extern "C" EMSCRIPTEN_KEEPALIVE double orv_web_history_position() {
  return static_cast<double>(runRecord.position());
}
// Puts the machine at `step` of the last run and shows the screen; 0 when it cannot now. Called
// while the program waits for a key in the bar, so it changes the state and paints, and the
// program's wait goes on as before.
extern "C" EMSCRIPTEN_KEEPALIVE int orv_web_history_go(double step) {
  if (theMachine == nullptr || step < 0) return 0;
  if (!runRecord.GoTo(*theMachine, static_cast<uint64_t>(step))) return 0;
  // The buffered device's own present, not the web device's, which would also look at the input
  // and so give the browser a turn from inside this call.
  theDevice->orv::BufferedDevice::Present();
  return 1;
}

int main(int argc, char** argv) {
  // The files the program makes get the permission bits a Unix shell would give them; the
  // WebAssembly runtime starts with every bit masked, which would make new files unreadable.
  umask(022);
  static orv::WebDevice device;
  theDevice = &device;
  // On the heap: the program table and the two screen images make the state large.
  auto m = std::make_unique<orv::MachineState>(device);
  theMachine = m.get();
  orv::Startup(*m);
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() >= 3 && args[0] == "--open") {
    orv::HandedProgram handed;
    handed.path = args[1];
    handed.unreadable = args[1].empty();
    handed.name = orv::Utf8ToCp437(args[2]);
    if (args.size() >= 5) {
      handed.tapePath = args[3];
      handed.head = std::atoi(std::string(args[4]).c_str());
    }
    orv::PosixFileSystem fs;
    orv::OpenHandedProgram(*m, fs, handed);
  }
  for (;;) orv::MainMenu(*m, kWebCommands);
}
