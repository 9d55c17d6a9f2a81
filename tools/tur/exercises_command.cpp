// tur exercises: the exercise library, listed with its titles, and an exercise started in the
// current folder (its statement, its cases and an empty program beside them).
#include <algorithm>
#include <cerrno>
#include <ostream>
#include <span>

#include "tools/tur/command.h"
#include "tools/tur/exit_status.h"
#include "tools/tur/input.h"
#include "tools/tur/messages.h"

namespace orv::tur {
namespace {

// An exercise is a pair of files that share a name and differ in these endings; the same endings
// are used for the copies Start writes.
constexpr std::string_view kStatement = ".statement";
constexpr std::string_view kCases = ".cases";

// `name` keeps its number, because the library's files are opened by it; ShortName takes the
// number off for display and for the copies.
struct Exercise {
  std::string name;   // "06-unary-addition": the number orders the list
  std::string title;  // the statement's first line
};

// The name without its number: "unary-addition", what a student types and the files are named.
std::string_view ShortName(std::string_view name) {
  const std::size_t dash = name.find('-');
  // A leading dash has to be ruled out here: all_of is true for an empty range, so "-x" would
  // otherwise count as numbered and lose its dash.
  if (dash == std::string_view::npos || dash == 0) return name;
  const bool numbered = std::all_of(name.begin(), name.begin() + static_cast<long>(dash),
                                    [](char c) { return c >= '0' && c <= '9'; });
  // "06-unary-addition" becomes "unary-addition", while "unary-addition" stays whole because
  // "unary" is not made of digits. The view points into the caller's string, which must outlive
  // it.
  return numbered ? name.substr(dash + 1) : name;
}

std::string TitleOf(const std::string& statement) {
  // Without a newline, find gives npos and substr takes the whole text, so a one-line statement is
  // its own title.
  std::string title = statement.substr(0, statement.find('\n'));
  // A statement with CRLF line ends would otherwise carry the carriage return into the list and
  // into the program's first line.
  if (title.ends_with('\r')) title.pop_back();
  return title;
}

// The folder of the library: the one given, else the first of the context's that holds it.
std::optional<std::string> Folder(const Arguments& args, Context& context) {
  // A folder given by hand is taken as it is, without looking for a README; if it holds no
  // exercises, List or Start reports that.
  if (auto dir = args.Value("--dir")) return *dir;
  for (const std::string& dir : context.exercises) {
    std::string resolved;
    // The README marks a folder as the library. The first folder that has one wins, even if a
    // later one has it too.
    if (context.fs.ResolveLink(dir + "/README", resolved).ok()) return dir;
  }
  return std::nullopt;
}

// Names every folder that was tried, as in "no exercises found in A or B", so the user sees where
// tur looked.
std::string NoFolder(const Context& context) {
  std::string message = "no exercises found";
  if (!context.exercises.empty()) {
    message += " in " + Shown(context.exercises.front());
    for (std::size_t i = 1; i < context.exercises.size(); ++i) {
      message += " or " + Shown(context.exercises[i]);
    }
  }
  return message + " (--dir names another folder)";
}

// Every exercise of the folder, in the order of their names; a cases file without a statement
// is no exercise.
std::vector<Exercise> ExercisesIn(const std::string& dir, Context& context) {
  std::vector<Exercise> found;
  FindState search;
  std::string name;
  // The search runs until a status that is not ok, so a folder that cannot be searched gives an
  // empty list, just like one with no cases files.
  for (FileStatus s = context.fs.FindFirst(dir + "/*.cases", search, name); s.ok();
       s = context.fs.FindNext(search, name)) {
    Exercise e;
    // The pattern makes each name end in ".cases", so the subtraction cannot wrap around:
    // "06-unary-addition.cases" leaves "06-unary-addition".
    e.name = name.substr(0, name.size() - kCases.size());
    Input statement;
    // ReadInput returns a message when it fails, so a value here means the statement could not be
    // read, and the entry is skipped without a report.
    if (ReadInput(dir + "/" + e.name + std::string(kStatement), context, statement)) continue;
    e.title = TitleOf(statement.bytes);
    found.push_back(std::move(e));
  }
  return found;
}

int List(const std::string& dir, Context& context, Reporter& report) {
  const std::vector<Exercise> exercises = ExercisesIn(dir, context);
  if (exercises.empty()) return report.Fail("no exercises found in " + Shown(dir), kExitUsage);
  std::size_t widest = 0;
  // Measured on the short names, since those are what is printed.
  for (const Exercise& e : exercises) widest = std::max(widest, ShortName(e.name).size());
  for (const Exercise& e : exercises) {
    const std::string_view name = ShortName(e.name);
    // Titles start two columns after the longest name: with a widest of 14, a name of 8 gets 8
    // blanks. `widest` is the maximum, so the count never drops below 2.
    context.out << "  " << Shown(name) << std::string(widest + 2 - name.size(), ' ')
                << Shown(e.title) << '\n';
  }
  context.out << "\nStart one with: tur exercises start NAME\n";
  if (auto failed = OutputFailure(context)) return report.Fail(*failed, kExitUsage);
  return kExitOk;
}

// A file to write and what it is to hold.
using NewFile = std::pair<std::string, std::string_view>;

// The message that names those of `files` that are there already (a link to nowhere too), or
// nothing when none is.
std::optional<std::string> ThereAlready(std::span<const NewFile> files, Context& context) {
  std::vector<std::string> there;
  for (const auto& [file, text] : files) {
    std::string resolved;
    const FileStatus s = context.fs.ResolveLink(file, resolved);
    if (s.ok() || s.error() != ENOENT) there.push_back(file);
  }
  if (there.empty()) return std::nullopt;
  std::string which = Shown(there[0]);
  for (std::size_t i = 1; i < there.size(); ++i) which += ", " + Shown(there[i]);
  return which + (there.size() == 1 ? " is" : " are") +
         " there already; nothing written (move or remove " + (there.size() == 1 ? "it" : "them") +
         " to start again)";
}

// Writes every one of `files` or none, so that a set cut short (a full disk, a size limit) never
// stands in the way of starting again: each is written whole under a temporary name beside its
// own first, and only when all are written do they take their names, none over a file that has
// come there meanwhile. On failure whatever was written is removed again and the message returned.
std::optional<std::string> WriteAll(std::span<const NewFile> files, Context& context) {
  FileSystem& fs = context.fs;
  std::vector<std::string> written;  // temporary names, then the files' own
  const auto undo = [&](std::string message) {
    for (const std::string& path : written) (void)fs.Remove(path);
    return message;
  };
  for (const auto& [file, text] : files) {
    FileHandle handle = kNoFile;
    std::string temp;
    FileStatus s = fs.CreateTemp(file, handle, temp);
    if (s.ok()) {
      written.push_back(temp);
      s = fs.WriteBytes(handle,
                        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
      if (s.ok()) s = fs.Sync(handle);
      const FileStatus closed = fs.Close(handle);
      if (s.ok()) s = closed;
    }
    if (!s.ok()) return undo(CannotWrite(file, Reason(s.error()) + "; nothing written"));
  }
  if (auto refused = ThereAlready(files, context)) return undo(*refused);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i].first;
    if (const FileStatus s = fs.Rename(written[i], file); !s.ok()) {
      return undo(CannotWrite(file, Reason(s.error()) + "; nothing written"));
    }
    written[i] = file;
  }
  (void)fs.SyncDirectory(files[0].first);
  return std::nullopt;
}

int Start(const std::string& dir, const std::string& wanted, Context& context, Reporter& report) {
  const std::vector<Exercise> exercises = ExercisesIn(dir, context);
  const auto it = std::find_if(exercises.begin(), exercises.end(), [&](const Exercise& e) {
    return e.name == wanted || ShortName(e.name) == wanted;
  });
  if (it == exercises.end()) {
    return report.Fail("no exercise " + Quoted(wanted) + " (tur exercises lists them)", kExitUsage);
  }
  const std::string name(ShortName(it->name));
  Input statement, cases;
  for (auto [from, into] : {std::pair{kStatement, &statement}, std::pair{kCases, &cases}}) {
    if (auto failed = ReadInput(dir + "/" + it->name + std::string(from), context, *into)) {
      return report.Fail(*failed, kExitUsage);
    }
  }
  const std::string program = "# " + it->title + ": your program. What it must do is in " + name +
                              ".statement;\n# check it with: tur test " + name + ".cases " + name +
                              ".txt\n\n";
  const NewFile files[] = {
      {name + std::string(kStatement), statement.bytes},
      {name + std::string(kCases), cases.bytes},
      {name + ".txt", program},
  };
  // Nothing is written over: a program already begun is the student's work.
  if (auto refused = ThereAlready(files, context)) return report.Fail(*refused, kExitUsage);
  if (auto failed = WriteAll(files, context)) return report.Fail(*failed, kExitUsage);
  context.out << "wrote " << Shown(files[0].first) << ", " << Shown(files[1].first) << " and "
              << Shown(files[2].first) << "\ncheck your program with: tur test "
              << Shown(files[1].first) << ' ' << Shown(files[2].first) << '\n';
  if (auto failed = OutputFailure(context)) return report.Fail(*failed, kExitUsage);
  return kExitOk;
}

int Exercises(const Arguments& args, Context& context) {
  Reporter report(context.err);
  const std::vector<std::string>& ops = args.operands;
  const bool start = !ops.empty() && ops[0] == "start";
  // Two forms pass: no operands, which lists, or exactly "start" and a name. "start" alone or any
  // other word gets the usage.
  if (!(ops.empty() || (start && ops.size() == 2))) {
    return report.Usage("exercises", "exercises takes nothing, or start and the exercise's name");
  }
  const std::optional<std::string> dir = Folder(args, context);
  if (!dir) return report.Fail(NoFolder(context), kExitUsage);
  // ops[1] exists whenever `start` is true, because the check above let "start" through only with
  // two operands.
  return start ? Start(*dir, ops[1], context, report) : List(*dir, context, report);
}

constexpr OptionSpec kOptions[] = {{"--dir", ValueKind::kText}};

}  // namespace

const Command kExercisesCommand{
    "exercises",
    "[start NAME] [--dir DIR]",
    "  Lists the exercises that come with the simulator, each with its title. With\n"
    "  start and an exercise's name, writes its statement (NAME.statement), its cases\n"
    "  (NAME.cases) and an empty program (NAME.txt) in the current folder, and\n"
    "  writes nothing if any of them is there already. Check the program with\n"
    "  tur test NAME.cases NAME.txt.\n"
    "    --dir DIR           the exercises in DIR instead of those installed\n",
    kOptions,
    Exercises,
};

}  // namespace orv::tur
