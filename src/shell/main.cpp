// The program: takes over the terminal, draws the main screen and hands every key to the menu
// bar until the user leaves through the file menu.
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/terminal/terminal_device.h"
#include "console/terminal/terminal_guard.h"
#include "files/store/posix_file_system.h"
#include "files/store/rescue_file.h"
#include "machine/machine_state.h"
#include "shell/given_program.h"
#include "shell/main_menu.h"
#include "shell/startup.h"

namespace {

constexpr std::string_view kUsage = "usage: orvelta [--help | --version | [--mouse] [--] [FILE]]\n";

constexpr std::string_view kHelp =
    "A full-screen Turing-machine simulator for the terminal (80x25 or larger).\n"
    "\n"
    "  FILE           start with this program loaded, as \"Cargar\" loads it: FILE,\n"
    "                 or FILE.tur where there is no FILE; a text source (FILE.txt)\n"
    "                 is assembled first\n"
    "  --mouse        read the mouse: a click chooses what it is on (the terminal\n"
    "                 then stops selecting text with the mouse; Shift+drag selects\n"
    "                 in most terminals)\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "  --             the next argument is the FILE, even if it starts with -\n"
    "\n"
    "The menu bar answers to its capital letters: Archivo, Editar, Correr,\n"
    "Modificar cinta, Opciones, aYuda. Left and Right walk it, Enter opens the\n"
    "selected item, Esc leaves any menu or prompt; the file menu's \"Fin\" ends the\n"
    "program. Ctrl-L draws the screen again; Ctrl-Z suspends the program, and fg\n"
    "brings it back.\n";

void Print(std::FILE* to, std::string_view text) { std::fwrite(text.data(), 1, text.size(), to); }

// Standard output written and flushed, or the cause on standard error and a failing status: a help
// sent where it cannot go (a full disk, a closed pipe) must not look as if it arrived.
int PrintedToStdout(std::string_view text) {
  Print(stdout, text);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::string cause = std::strerror(errno);
  if (!cause.empty())
    cause[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(cause[0])));
  std::fprintf(stderr, "orvelta: cannot write to standard output: %s\n", cause.c_str());
  return 1;
}

// The command line: the options, and at most one program to start with.
struct Options {
  bool help = false;
  bool version = false;
  bool mouse = false;
  std::optional<std::string> file;
};

// Reads the arguments, or says on standard error what is wrong with them and returns nothing.
std::optional<Options> ReadOptions(int argc, char** argv) {
  Options options;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      options.help = true;
    } else if (!optionsEnded && arg == "--version") {
      options.version = true;
    } else if (!optionsEnded && arg == "--mouse") {
      options.mouse = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "orvelta: unknown option '%s'\n", argv[i]);
      return std::nullopt;
    } else if (options.file) {
      std::fprintf(stderr, "orvelta: one program at most, not also '%s'\n", argv[i]);
      return std::nullopt;
    } else {
      options.file = std::string(arg);
    }
  }
  return options;
}

// The rescue of a program never saved, when the process is told to end (TERM, QUIT) or loses its
// terminal (HUP, or a read that finds it gone): written while the terminal may still be gone or
// stuck, and reported once the terminal is back. The guard runs these hooks once, with every
// signal blocked, whichever ending comes first. Signal handlers reach only statics, so these are
// the only ones.
const orv::MachineState* rescued = nullptr;
orv::RescueName rescueName;
volatile orv::RescueOutcome rescue = orv::RescueOutcome::kNotNeeded;

void SayOnStderr(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(STDERR_FILENO, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void RescueBeforeTheEnd(int sig) {
  if (rescued == nullptr || rescue != orv::RescueOutcome::kNotNeeded) return;
  rescue = orv::RescueAtTheEnd(sig, rescued->pathName, rescued->fileName, rescued->program,
                               rescued->count, rescued->saved, rescueName);
}

// Says where the program went and exactly what to type to load it again, in a program started
// in the same folder: the path at "Trayecto" when there is one, then the name at "Cargar".
void ReportRescue(int /*sig*/) {
  const std::string_view name(rescueName.text.data(), rescueName.length);
  switch (rescue) {
    case orv::RescueOutcome::kNotNeeded: return;
    case orv::RescueOutcome::kWritten:
      SayOnStderr("orvelta: the unsaved program was written to ");
      break;
    case orv::RescueOutcome::kFailed:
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
  const std::optional<Options> options = ReadOptions(argc, argv);
  if (!options) {
    Print(stderr, kUsage);
    return 2;
  }
  // A write past the file-size limit (ulimit -f) then fails with EFBIG instead of ending the
  // process: the save says so and keeps the old file, and the program in memory stays.
  signal(SIGXFSZ, SIG_IGN);
  if (options->help) return PrintedToStdout(std::string(kUsage) + std::string(kHelp));
  if (options->version) return PrintedToStdout(std::string("orvelta ") + ORV_VERSION + "\n");
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "orvelta: standard input and output must be a terminal\n");
    return 2;
  }

  orv::PosixFileSystem fs;
  // Read before the terminal is taken over, so that a source's errors stand on standard error
  // when the terminal is given back.
  std::optional<orv::GivenProgram> given;
  if (options->file) given = orv::ReadGivenProgram(fs, *options->file);
  if (given) {
    for (const std::string& line : given->errors)
      std::fprintf(stderr, "orvelta: %s\n", line.c_str());
  }

  std::string error;
  orv::TerminalOptions terminal;
  terminal.mouse = options->mouse;
  auto device = orv::TerminalDevice::Open(terminal, error);
  if (!device) {
    std::fprintf(stderr, "orvelta: %s\n", error.c_str());
    return 2;
  }
  // On the heap: the program table and the two screen images make the state large.
  auto m = std::make_unique<orv::MachineState>(*device);
  orv::Startup(*m);
  if (given) orv::LoadGivenProgram(*m, *given);
  rescued = m.get();
  orv::terminal_guard::SetSignalHooks(RescueBeforeTheEnd, ReportRescue);
  for (;;) orv::MainMenu(*m);
}
