/*
 * Finds the command named by the first argument, has the remaining arguments read against that
 * command's own options and hands control to it; what comes back is the exit status. The usage and
 * help texts are built from the same list the lookup searches, so a command added there appears in
 * both. Text that was asked for goes to standard output, while mistakes go to standard error with
 * a failing status.
 */
#include "tools/tur/tur_cli.h"

#include <sstream>

#include "tools/tur/command.h"
#include "tools/tur/input.h"
#include "tools/tur/messages.h"

#ifndef ORV_VERSION
// Has to be a string literal, because TurMain joins it to its neighbours at compile time.
#define ORV_VERSION "unknown"
#endif

namespace orv::tur {
namespace {

constexpr std::string_view kAbout =
    "Lists, assembles, runs, draws and tests the programs of the Orvelta simulator. A\n"
    "PROGRAM is a program file (.tur) or a text source, which is assembled in memory\n"
    "first; the two are told apart by what the file holds. \"-\" names standard input,\n"
    "and \"-o -\" standard output.\n";

constexpr std::string_view kExitStatus =
    "Exit status: 0 the program halted, every case passed or the command succeeded; 1\n"
    "a run ended otherwise, a case failed or a source has errors; 2 bad arguments or\n"
    "a file that cannot be read or written; 3 the program never halts; 130 Ctrl-C\n"
    "stopped the run.\n"
    "See tur(1).\n";

std::string Usage() {
  std::string text;
  for (const Command* c : Commands()) {
    // Only the first command finds the text empty and gets "usage:"; the others get spaces of the
    // same width, so the names line up.
    text += SynopsisLines(text.empty() ? "usage: tur " : "       tur ", *c);
  }
  text += "       tur COMMAND --help | tur --help | tur --version\n";
  return text;
}

std::string Help() {
  std::string text = Usage() + "\n" + std::string(kAbout);
  for (const Command* c : Commands()) {
    text += "\n";
    text += SynopsisLines("", *c);
    text += c->help;
  }
  text += "\n";
  text += kExitStatus;
  return text;
}

const Command* FindCommand(std::string_view name) {
  for (const Command* c : Commands()) {
    if (c->name == name) return c;
  }
  return nullptr;
}

// A text for standard output that tur ends with: the help, the version.
int Answer(std::string_view text, Context& context, Reporter& report) {
  context.out << text;
  // Looked at after writing, so help that could not be written does not end as a success.
  if (auto failed = OutputFailure(context)) return report.Fail(*failed, kExitUsage);
  return kExitOk;
}

}  // namespace

int TurMain(const std::vector<std::string>& args, Context& context) {
  Reporter report(context.err);
  if (args.empty()) {
    // A bare `tur` counts as a mistake, unlike --help.
    context.err << Usage();
    return kExitUsage;
  }
  const std::string& name = args[0];
  if (name == "--help" || name == "-h" || name == "help") {
    // "tur help run" is "tur run --help".
    if (args.size() > 1) {
      if (const Command* c = FindCommand(args[1])) return Answer(CommandHelp(*c), context, report);
      return report.Usage("", "no command " + Quoted(args[1]));
    }
    return Answer(Help(), context, report);
  }
  if (name == "--version") {
    return Answer("tur (Orvelta) " ORV_VERSION "\n", context, report);
  }
  const Command* command = FindCommand(name);
  if (!command) return report.Usage("", "unknown command " + Quoted(name));
  Arguments arguments;
  // `args` is not empty here, so `begin() + 1` is valid; with a command name alone, `rest` is
  // empty.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (auto mistake = ReadArguments(command->name, command->options, rest, arguments)) {
    return report.Usage(command->name, *mistake);
  }
  if (arguments.help) return Answer(CommandHelp(*command), context, report);
  return command->run(arguments, context);
}

int TurMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            FileSystem& fs) {
  // A command that reads standard input meets its end at once.
  std::istringstream none;
  Context context{none, out, err, fs};
  return TurMain(args, context);
}

}  // namespace orv::tur
