// The program: takes over the terminal, draws the main screen and hands every key to the menu
// bar until the user leaves through the file menu.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "console/terminal/terminal_device.h"
#include "console/terminal/terminal_guard.h"
#include "files/store/rescue_file.h"
#include "machine/machine_state.h"
#include "shell/main_menu.h"
#include "shell/startup.h"

namespace {

constexpr std::string_view kUsage = "usage: orvelta [--help | --version]\n";

constexpr std::string_view kHelp =
    "A full-screen Turing-machine simulator for the terminal (80x25 or larger).\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "The menu bar answers to its capital letters: Archivo, Editar, Correr, Modificar cinta,\n"
    "Opciones, aYuda. Left and Right walk it, Enter opens the selected item, Esc leaves any\n"
    "menu or prompt; the file menu's \"Fin\" ends the program.\n";

void Print(std::FILE* to, std::string_view text) { std::fwrite(text.data(), 1, text.size(), to); }

// The rescue of a program never saved, when the process is told to end (TERM, QUIT) or loses its
// terminal (HUP, or a read that finds it gone): written while the terminal may still be gone or
// stuck, and reported once the terminal is back. The guard runs these hooks once, with every
// signal blocked, whichever ending comes first. Signal handlers reach only statics, so these are
// the only ones.
const orv::MachineState* rescued = nullptr;
orv::RescueName rescueName;
enum class Rescue : sig_atomic_t { kNone, kWritten, kFailed };
volatile Rescue rescue = Rescue::kNone;

void SayOnStderr(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(STDERR_FILENO, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void RescueBeforeTheEnd(int sig) {
  if (sig != SIGHUP && sig != SIGTERM && sig != SIGQUIT) return;
  // An empty program has nothing to lose, and an empty file would only mislead.
  if (rescued == nullptr || rescued->saved || rescued->count <= 0 || rescue != Rescue::kNone) {
    return;
  }
  const bool written = orv::WriteRescueFile(rescued->pathName, rescued->fileName, rescued->program,
                                            rescued->count, rescueName);
  rescue = written ? Rescue::kWritten : Rescue::kFailed;
}

// Says where the program went and exactly what to type to load it again, in a program started
// in the same folder: the path at "Trayecto" when there is one, then the name at "Cargar".
void ReportRescue(int /*sig*/) {
  const std::string_view name(rescueName.text.data(), rescueName.length);
  switch (rescue) {
    case Rescue::kNone: return;
    case Rescue::kWritten: SayOnStderr("orvelta: the unsaved program was written to "); break;
    case Rescue::kFailed:
      SayOnStderr("orvelta: the unsaved program could not be written to ");
      SayOnStderr(name);
      SayOnStderr("\n");
      return;
  }
  const std::string_view typed(rescueName.typed.data(), rescueName.typedLength);
  const std::string_view path = name.substr(0, rescueName.pathLength);
  SayOnStderr(name);
  SayOnStderr("\norvelta: to load it, type \"");
  if (!path.empty()) {
    SayOnStderr(path);
    SayOnStderr("\" at Trayecto's \"Tray.:\", then \"");
  }
  SayOnStderr(typed);
  SayOnStderr("\" at Cargar's \"File Name :\"\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view arg = argv[1];
    if (argc == 2 && arg == "--help") {
      Print(stdout, kUsage);
      Print(stdout, kHelp);
      return 0;
    }
    if (argc == 2 && arg == "--version") {
      std::printf("orvelta %s\n", ORV_VERSION);
      return 0;
    }
    Print(stderr, kUsage);
    return 2;
  }
  // A write past the file-size limit (ulimit -f) then fails with EFBIG instead of ending the
  // process: the save says so and keeps the old file, and the program in memory stays.
  signal(SIGXFSZ, SIG_IGN);
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "orvelta: standard input and output must be a terminal\n");
    return 2;
  }

  std::string error;
  auto device = orv::TerminalDevice::Open(error);
  if (!device) {
    std::fprintf(stderr, "orvelta: %s\n", error.c_str());
    return 2;
  }
  // On the heap: the program table and the two screen images make the state large.
  auto m = std::make_unique<orv::MachineState>(*device);
  orv::Startup(*m);
  rescued = m.get();
  orv::terminal_guard::SetSignalHooks(RescueBeforeTheEnd, ReportRescue);
  for (;;) orv::MainMenu(*m);
}
