#include "tools/tur/tur_cli.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>

#include "files/store/program_file.h"
#include "text/cp437.h"
#include "tools/tur/assembler.h"
#include "tools/tur/atomic_file.h"
#include "tools/tur/dot.h"
#include "tools/tur/lister.h"
#include "tools/tur/picture_file.h"
#include "tools/tur/runner.h"
#include "tools/tur/symbols.h"

#ifndef ORV_VERSION
#define ORV_VERSION "unknown"
#endif

namespace orv::tur {
namespace {

constexpr std::string_view kUsage =
    "usage: tur list FILE.tur\n"
    "       tur asm FILE.txt [-o FILE.tur]\n"
    "       tur run FILE.tur [--tape TEXT] [--at CELL] [--max-steps N] [--trace] "
    "[--detect-loops]\n"
    "                        [--picture FILE.png [--rows N]]\n"
    "       tur dot FILE [--blocks]\n"
    "       tur --help | --version\n";

constexpr std::string_view kHelp =
    "\n"
    "Lists, assembles and runs the program files (.tur) of the Orvelta simulator.\n"
    "\n"
    "  list FILE.tur       print the program as text, one instruction per line\n"
    "  asm FILE.txt        read a program written as text and write it as FILE.tur\n"
    "    -o FILE.tur         write it there instead\n"
    "  run FILE.tur        run the program on a blank tape and say how it ended\n"
    "    --tape TEXT         write TEXT on the tape first, from the head's cell on\n"
    "    --at CELL           the cell where the head starts (1 to 1000, default 500)\n"
    "    --max-steps N       stop after N steps\n"
    "    --trace             print every step before it runs\n"
    "    --detect-loops      stop as soon as a state repeats: the program never halts\n"
    "    --picture FILE.png  draw the run as a space-time diagram: a row for each step\n"
    "    --rows N            at most N rows, evenly sampled from a longer run (default 2000)\n"
    "  dot FILE            print the program as a Graphviz graph (.tur or a text source)\n"
    "    --blocks            one node for each straight run of moves and writes\n"
    "\n"
    "Exit status: 0 the program halted (or the command succeeded), 1 it ended otherwise (or the\n"
    "source has errors), 2 bad arguments or a file that cannot be read or written, 3 the\n"
    "program never halts. See tur(1).\n";

// The rest of every message after a usage error.
constexpr std::string_view kSeeHelp = " (see tur --help)";

// Where the messages go, each prefixed with "tur: " and ended by a newline.
class Reporter {
 public:
  explicit Reporter(std::ostream& err) : err_(err) {}
  int Usage(std::string_view message) {
    err_ << "tur: " << message << kSeeHelp << '\n';
    return kExitUsage;
  }
  int Fail(std::string_view message, int status = kExitUsage) {
    err_ << "tur: " << message << '\n';
    return status;
  }
  std::ostream& stream() { return err_; }

 private:
  std::ostream& err_;
};

std::string Plural(uint64_t n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

// A whole number from `text`, all of it digits.
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text[0] == '-' || text[0] == '+' || ec != std::errc{} ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// --- Loading a program file ---

struct LoadedProgram {
  ProgramTable program{};
  int16_t count = 0;
};

// The loader's outcomes in the simulator's words, with what a user needs to know beyond them.
std::optional<std::string> LoadProgramFile(FileSystem& fs, const std::string& path,
                                           LoadedProgram& loaded) {
  CharSet alphabet;
  switch (ReadProgramFile(fs, path, LoadMode::kLoad, 0, loaded.program, alphabet, loaded.count)) {
    case LoadOutcome::kLoaded: return std::nullopt;
    case LoadOutcome::kNoSuchFile: return "no tal archivo, it is missing or may not be read";
    case LoadOutcome::kTooBig:
      return "programa muy grande, more than " + std::to_string(ProgramCapacity) + " instructions";
    case LoadOutcome::kIllegalFormat:
      return "formato ilegal, its length is not a multiple of 4 bytes, or it could not be read";
  }
  return "cannot be read";
}

// --- tur list ---

int ListCommand(const std::vector<std::string>& args, std::ostream& out, Reporter& report,
                FileSystem& fs) {
  if (args.size() != 1) return report.Usage("list takes one program file");
  if (args[0].starts_with("-")) {
    return report.Usage("list has no option " + args[0]);
  }
  auto loaded = std::make_unique<LoadedProgram>();
  if (auto error = LoadProgramFile(fs, args[0], *loaded)) {
    return report.Fail(args[0] + ": " + *error);
  }
  out << ListProgram(loaded->program, loaded->count);
  out.flush();
  return out ? kExitOk : report.Fail("cannot write the listing");
}

// --- tur asm ---

// The output file beside the source: FILE.txt becomes FILE.tur, any other name gains ".tur".
std::string DefaultOutput(std::string_view source) {
  std::string name(source);
  if (name.ends_with(".txt")) name.resize(name.size() - 4);
  return name + ".tur";
}

// The whole source text. A source is a text file for any editor, outside the file layer, which
// deals in program records.
bool ReadSource(const std::string& path, std::string& text, Reporter& report) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    report.Fail(path + ": cannot read it: it is a directory");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    report.Fail(path + ": cannot read it: " + std::strerror(errno));
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  if (in.bad() || all.bad()) {
    report.Fail(path + ": cannot read it");
    return false;
  }
  text = std::move(all).str();
  return true;
}

// What the assembler said about `source`, one line each as FILE:LINE:COLUMN: error: message: its
// first errors, or the warnings of a source without errors.
void ReportNotes(const std::string& source, const AsmResult& r, Reporter& report) {
  constexpr std::size_t kShownErrors = 50;
  auto note = [&](const SourceNote& n, std::string_view kind) {
    report.stream() << source << ':' << n.line << ':' << n.column << ": " << kind << ": "
                    << n.message << '\n';
  };
  for (std::size_t i = 0; i < r.errors.size() && i < kShownErrors; ++i) note(r.errors[i], "error");
  if (r.errors.size() > kShownErrors) {
    report.stream() << source << ": " << r.errors.size() - kShownErrors << " more errors\n";
  }
  if (r.ok()) {
    for (const SourceNote& w : r.warnings) note(w, "warning");
  }
}

int AsmCommand(const std::vector<std::string>& args, Reporter& report, FileSystem& fs) {
  std::optional<std::string> source, output;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-o") {
      if (i + 1 == args.size()) return report.Usage("-o needs a file name");
      output = args[++i];
    } else if (a.starts_with("-o")) {
      output = a.substr(2);
    } else if (a.starts_with("-") && a.size() > 1) {
      return report.Usage("asm has no option " + a);
    } else if (source) {
      return report.Usage("asm takes one source file");
    } else {
      source = a;
    }
  }
  if (!source) return report.Usage("asm needs a source file");
  if (!output) output = DefaultOutput(*source);
  if (*output == *source) return report.Fail(*source + ": the output would overwrite the source");

  std::string text;
  if (!ReadSource(*source, text, report)) return kExitUsage;

  const AsmResult r = Assemble(text);
  ReportNotes(*source, r, report);
  if (!r.ok()) {
    return report.Fail(*source + ": " + Plural(r.errors.size(), "error") + ", nothing written",
                       kExitNotHalted);
  }

  auto table = std::make_unique<ProgramTable>();
  int16_t count = 0;
  for (const Instruction& ins : r.program) (*table)[++count] = ins;
  switch (WriteProgramFile(fs, *output, *table, count)) {
    case SaveOutcome::kSaved: return kExitOk;
    case SaveOutcome::kNotCreated: return report.Fail(*output + ": cannot create it");
    case SaveOutcome::kWriteFailed:
      return report.Fail(*output + ": writing failed; any file there is left as it was");
  }
  return kExitUsage;
}

// --- tur run ---

struct RunArgs {
  std::string file;
  std::string tape;  // CP437
  int at = kStartHead;
  std::optional<uint64_t> maxSteps;
  bool trace = false;
  bool detectLoops = false;
  std::optional<std::string> picture;
  std::optional<int> rows;
};

// The tape text in the code page of the tape; a character outside it is refused.
std::optional<std::string> TapeText(std::string_view utf8, std::string& bad) {
  std::string cp437;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const Utf8Step step = DecodeUtf8(utf8.substr(i));
    const auto byte = step.cp == 0xFFFD ? std::nullopt : Cp437FromUnicode(step.cp);
    if (!byte) {
      bad = std::string(utf8.substr(i, step.length));
      return std::nullopt;
    }
    cp437 += static_cast<char>(*byte);
    i += step.length;
  }
  return cp437;
}

std::optional<int> ParseRunArgs(const std::vector<std::string>& args, RunArgs& ra,
                                Reporter& report) {
  bool haveFile = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    if (optionsEnded || !a.starts_with("--")) {
      if (haveFile) return report.Usage("run takes one program file");
      ra.file = a;
      haveFile = true;
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    std::optional<std::string> value;
    if (const auto eq = a.find('='); eq != std::string::npos) {
      value = a.substr(eq + 1);
      a.resize(eq);
    }
    const bool takesValue =
        a == "--tape" || a == "--at" || a == "--max-steps" || a == "--picture" || a == "--rows";
    if (takesValue && !value) {
      if (i + 1 == args.size()) return report.Usage(a + " needs a value");
      value = args[++i];
    }
    if (!takesValue && value) return report.Usage(a + " takes no value");
    if (a == "--trace") {
      ra.trace = true;
    } else if (a == "--detect-loops") {
      ra.detectLoops = true;
    } else if (a == "--tape") {
      std::string bad;
      const auto text = TapeText(*value, bad);
      if (!text) return report.Usage("--tape: \"" + bad + "\" is not a symbol of the tape");
      ra.tape = *text;
    } else if (a == "--at") {
      const auto cell = ParseNumber<int>(*value);
      if (!cell || *cell < 1 || *cell > TapeCapacity) {
        return report.Usage("--at needs a cell from 1 to " + std::to_string(TapeCapacity) +
                            ", not \"" + *value + "\"");
      }
      ra.at = *cell;
    } else if (a == "--max-steps") {
      const auto n = ParseNumber<uint64_t>(*value);
      if (!n) return report.Usage("--max-steps needs a whole number, not \"" + *value + "\"");
      ra.maxSteps = *n;
    } else if (a == "--picture") {
      ra.picture = *value;
    } else if (a == "--rows") {
      const auto n = ParseNumber<int>(*value);
      if (!n || *n < kMinPictureRows || *n > kMaxPictureRows) {
        return report.Usage("--rows needs a number from " + std::to_string(kMinPictureRows) +
                            " to " + std::to_string(kMaxPictureRows) + ", not \"" + *value + "\"");
      }
      ra.rows = *n;
    } else {
      return report.Usage("run has no option " + a);
    }
  }
  if (!haveFile) return report.Usage("run needs a program file");
  if (ra.rows && !ra.picture) return report.Usage("--rows goes with --picture");
  if (ra.at + static_cast<int>(ra.tape.size()) - 1 > TapeCapacity) {
    return report.Usage("--tape: the text runs past cell " + std::to_string(TapeCapacity));
  }
  return std::nullopt;
}

// The non-blank part of the tape, from its first to its last non-blank cell.
std::string TapeLine(const Tape& tape) {
  int first = 1, last = TapeCapacity;
  while (first <= TapeCapacity && tape[first] == ' ') ++first;
  if (first > TapeCapacity) return "tape: blank";
  while (tape[last] == ' ') --last;
  const std::string_view cells(reinterpret_cast<const char*>(&tape[first]),
                               static_cast<std::size_t>(last - first + 1));
  return "tape " + std::to_string(first) + ".." + std::to_string(last) + ": " + Cp437ToUtf8(cells);
}

std::string StateLine(const MachineRun& s) {
  return "head " + std::to_string(s.head) + ", pc " + std::to_string(s.pc);
}

// The simulator's message for each way a run ends, as the screen shows it. Its texts end in a comma
// or in a comma and a space, and the rest of the line follows them.
std::string EndWords(RunEnd end) {
  if (end == RunEnd::kStepLimit) return "step limit,";
  return Cp437ToUtf8(EndingWords(end));
}

std::string WithRest(std::string_view words, std::string_view rest) {
  std::string line(words);
  if (!line.ends_with(' ')) line += ' ';
  return line + std::string(rest);
}

// How the run ended, for the picture's text: the words the run's result begins with, without the
// comma that leads on to the rest of the line.
std::string PictureEnding(RunEnd end) {
  if (end == RunEnd::kEmpty) return "the program is empty";
  if (end == RunEnd::kLoop) return "never halts";
  std::string words = EndWords(end);
  while (words.ends_with(' ') || words.ends_with(',')) words.pop_back();
  return words;
}

int RunCommand(const std::vector<std::string>& args, std::ostream& out, Reporter& report,
               FileSystem& fs) {
  RunArgs ra;
  if (auto status = ParseRunArgs(args, ra, report)) return *status;
  auto loaded = std::make_unique<LoadedProgram>();
  if (auto error = LoadProgramFile(fs, ra.file, *loaded)) {
    return report.Fail(ra.file + ": " + *error);
  }
  const ProgramTable& program = loaded->program;
  const int16_t count = loaded->count;
  // Learnt before the run, which may be long, rather than after it.
  if (ra.picture) {
    std::error_code ec;
    if (*ra.picture == ra.file || std::filesystem::equivalent(*ra.picture, ra.file, ec)) {
      return report.Fail(*ra.picture + ": the picture would overwrite the program");
    }
    if (auto refused = CheckWritable(*ra.picture)) {
      return report.Fail(*ra.picture + ": " + *refused);
    }
  }

  auto state = std::make_unique<MachineRun>();
  for (std::size_t i = 0; i < ra.tape.size(); ++i) {
    state->tape[ra.at + i] = static_cast<uint8_t>(ra.tape[i]);
  }
  state->head = static_cast<int16_t>(ra.at);

  RunOptions options;
  options.maxSteps = ra.maxSteps;
  options.detectLoops = ra.detectLoops;
  if (ra.trace) {
    // A table: the step, the instruction as the listing shows it, the head and what it reads.
    options.trace = [&](uint64_t step, const MachineRun& s) {
      std::string line = std::to_string(step);
      if (line.size() < 8) line.insert(0, 8 - line.size(), ' ');
      line += "  " + ListLine(s.pc, program[s.pc]);
      if (line.size() < 26) line.resize(26, ' ');
      line += "  head " + std::to_string(s.head);
      line += ' ' + SymbolText(s.tape[s.head]) + '\n';
      out << line;
    };
  }
  std::unique_ptr<SpaceTime> picture;
  if (ra.picture) picture = std::make_unique<SpaceTime>(ra.rows.value_or(kDefaultPictureRows));
  const RunResult r = picture ? RunDrawing(program, count, *state, options, *picture)
                              : RunMachine(program, count, *state, options);

  switch (r.end) {
    case RunEnd::kEmpty: out << "the program is empty: nothing to run\n"; break;
    case RunEnd::kJumpError: {
      const Instruction& bad = program[r.faulty];
      out << WithRest(EndWords(r.end), "instruction " + std::to_string(r.faulty) + " jumps to " +
                                           std::to_string(bad.target) + ", outside 1.." +
                                           std::to_string(count))
          << '\n';
      break;
    }
    case RunEnd::kLoop:
      out << "never halts: the state at step " << r.loopStart << " repeats every "
          << Plural(r.loopPeriod, "step") << '\n'
          << StateLine(*state) << '\n'
          << TapeLine(state->tape) << '\n';
      break;
    default:
      out << WithRest(EndWords(r.end), Plural(r.steps, "step") + ", " + StateLine(*state)) << '\n'
          << TapeLine(state->tape) << '\n';
      break;
  }
  out.flush();
  if (!out) return report.Fail("cannot write the result");
  if (picture) {
    const PictureFacts facts{ra.file, PictureEnding(r.end)};
    if (auto failed = WritePicture(*ra.picture, *picture, facts)) {
      return report.Fail(*ra.picture + ": " + *failed);
    }
  }
  if (r.end == RunEnd::kHalt) return kExitOk;
  return r.end == RunEnd::kLoop ? kExitNeverHalts : kExitNotHalted;
}

// --- tur dot ---

// A program file, or a text source (named .txt) assembled in memory, its errors reported as
// `tur asm` reports them.
std::optional<int> LoadAnyProgram(const std::string& path, LoadedProgram& loaded, Reporter& report,
                                  FileSystem& fs) {
  if (!path.ends_with(".txt")) {
    if (auto error = LoadProgramFile(fs, path, loaded)) return report.Fail(path + ": " + *error);
    return std::nullopt;
  }
  std::string text;
  if (!ReadSource(path, text, report)) return kExitUsage;
  const AsmResult r = Assemble(text);
  ReportNotes(path, r, report);
  if (!r.ok()) {
    return report.Fail(path + ": " + Plural(r.errors.size(), "error") + ", no graph",
                       kExitNotHalted);
  }
  for (const Instruction& ins : r.program) loaded.program[++loaded.count] = ins;
  return std::nullopt;
}

int DotCommand(const std::vector<std::string>& args, std::ostream& out, Reporter& report,
               FileSystem& fs) {
  std::optional<std::string> file;
  GraphOptions options;
  for (const std::string& a : args) {
    if (a == "--blocks") {
      options.blocks = true;
    } else if (a.starts_with("-")) {
      return report.Usage("dot has no option " + a);
    } else if (file) {
      return report.Usage("dot takes one program");
    } else {
      file = a;
    }
  }
  if (!file) return report.Usage("dot needs a program");
  auto loaded = std::make_unique<LoadedProgram>();
  if (auto status = LoadAnyProgram(*file, *loaded, report, fs)) return *status;
  options.title = std::filesystem::path(*file).filename().string();
  out << ProgramGraph(loaded->program, loaded->count, options);
  out.flush();
  return out ? kExitOk : report.Fail("cannot write the graph");
}

}  // namespace

int TurMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            FileSystem& fs) {
  Reporter report(err);
  if (args.empty()) {
    err << kUsage;
    return kExitUsage;
  }
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h" || command == "help") {
    out << kUsage << kHelp;
    return kExitOk;
  }
  if (command == "--version") {
    out << "tur (Orvelta) " ORV_VERSION "\n";
    return kExitOk;
  }
  if (command == "list") return ListCommand(rest, out, report, fs);
  if (command == "asm") return AsmCommand(rest, report, fs);
  if (command == "run") return RunCommand(rest, out, report, fs);
  if (command == "dot") return DotCommand(rest, out, report, fs);
  return report.Usage("unknown command \"" + command + "\"");
}

}  // namespace orv::tur
