/*
 * Sorts a byte string into program records or text source and fills a LoadedProgram by the
 * matching route. LoadProgramBytes asks GuessForm first; records then go through an in-memory file
 * to ReadProgramFile, while text goes to Assemble and reaches the table only when it has no
 * errors. LoadProgramBytes does not consult KnownContent, so a caller that wants an image or
 * archive turned away has to ask it beforehand.
 */
#include "source/program_source.h"

#include <algorithm>
#include <array>

#include "files/store/memory_file.h"
#include "files/store/program_file.h"
#include "source/assembler.h"
#include "text/ascii.h"
#include "text/words.h"

namespace orv::source {
namespace {

// UTF-8 without control characters other than the tab and the line ends.
bool IsPrintableText(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t cp = 0;
    const std::size_t n = WellFormedUtf8(bytes.substr(i), cp);
    // Zero marks a malformed sequence; without this return the loop would also stand still, since
    // i would not advance.
    if (n == 0) return false;
    if (cp != '\t' && cp != '\n' && cp != '\r' && NeedsEscape(cp)) return false;
    i += n;
  }
  return true;
}

bool IsInstructionWord(std::string word) {
  for (char& c : word) c = AsciiLower(c);
  static constexpr std::array<std::string_view, 6> kWords = {"left", "right", "write",
                                                             "if",   "goto",  "halt"};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

// A text that reads as a program: an instruction word outside the comments, or nothing but
// comments and blank lines.
bool ReadsAsSource(std::string_view text) {
  // Set once anything but blanks stands outside a comment: "# note" alone reads as a source,
  // "hello" does not, and "hello" followed by "halt" does.
  bool code = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t end = std::min(text.find('\n', i), text.size());
    std::string_view line = text.substr(i, end - i);
    line = line.substr(0, line.find('#'));
    std::string word;
    // Runs one step past the end, where a made-up space closes a word that ends the line, such as
    // a bare "halt".
    for (std::size_t k = 0; k <= line.size(); ++k) {
      const char c = k < line.size() ? line[k] : ' ';
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        word += c;
        continue;
      }
      // Any character that is not a letter ends the word, so "goto3" is tested as "goto".
      if (!word.empty() && IsInstructionWord(word)) return true;
      if (!word.empty()) code = true;
      word.clear();
      if (c != ' ' && c != '\t' && c != '\r') code = true;
    }
    i = end + 1;
  }
  return !code;
}

// The first bytes of the kinds of file most often named by mistake, each with what it is.
struct Signature {
  // Built from a plain literal, so it ends at the first zero byte; a signature containing one
  // would be cut short.
  std::string_view magic;
  std::string_view what;
};
constexpr Signature kSignatures[] = {
    {"\x89PNG\r\n\x1a\n", "a PNG image"},
    {"\xFF\xD8\xFF", "a JPEG image"},
    {"GIF87a", "a GIF image"},
    {"GIF89a", "a GIF image"},
    {"%PDF-", "a PDF document"},
    {"PK\x03\x04", "a ZIP archive"},
    {"\x1F\x8B", "gzip-compressed data"},
    {"\x7F"
     "ELF",
     "an executable (ELF)"},
};

}  // namespace

std::string_view KnownContent(std::string_view bytes) {
  for (const Signature& s : kSignatures) {
    if (bytes.starts_with(s.magic)) return s.what;
  }
  return {};
}

bool LooksLikeRecords(std::string_view bytes) {
  if (bytes.empty() || bytes.size() % kRecordBytes != 0) return false;
  for (std::size_t i = 0; i < bytes.size(); i += kRecordBytes) {
    // The cast matters where char is signed: 0x89 would be negative there and pass as a known
    // kind.
    if (static_cast<unsigned char>(bytes[i]) > OpWrite) return false;
  }
  return true;
}

FormGuess GuessForm(std::string_view name, std::string_view bytes) {
  const bool namedText = name.ends_with(".txt");
  const bool namedProgram = name.ends_with(".tur");
  if (bytes.empty()) return {};  // an empty program either way
  if (LooksLikeRecords(bytes)) {
    if (!namedText) return {};
    return {ProgramForm::kProgramFile,
            "holds program records, not text; read it as a program file"};
  }
  const bool printable = IsPrintableText(bytes);
  // A length that is not a multiple of 4 rules out records, so the 5 bytes "hello" go to the
  // assembler even without an instruction word. The 8 bytes "hi there" could be records by length
  // and need ReadsAsSource to decide.
  if (printable && (bytes.size() % kRecordBytes != 0 || ReadsAsSource(bytes))) {
    if (!namedProgram) return {ProgramForm::kTextSource, ""};
    return {ProgramForm::kTextSource, "holds a text source, not program records; assembled it"};
  }
  if (namedText) {
    return {ProgramForm::kTextSource,
            printable ? "text without instructions; read it as a source, as its name says"
                      : "neither program records nor text; read it as a source, as its name says"};
  }
  return {ProgramForm::kProgramFile,
          printable      ? "text without instructions; read it as a program file, as its name says"
          : namedProgram ? ""
                         : "neither program records nor text; read it as a program file"};
}

std::string LoadRecords(std::string_view bytes, ProgramTable& program, int16_t& count) {
  MemoryFile file({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  CharSet alphabet;
  // The alphabet is dropped on return; only the table and the count reach the caller.
  switch (ReadProgramFile(file, "", LoadMode::kLoad, 0, program, alphabet, count)) {
    case LoadOutcome::kLoaded: return "";
    case LoadOutcome::kTooBig:
      return "programa muy grande, more than " + std::to_string(ProgramCapacity) + " instructions";
    case LoadOutcome::kIllegalFormat:
      return "formato ilegal, its length, " + Plural(bytes.size(), "byte") +
             ", is not a multiple of 4";
    case LoadOutcome::kNoSuchFile: break;
  }
  return "no tal archivo,";
}

LoadProblem LoadProgramBytes(const std::string& name, std::string_view bytes,
                             LoadedProgram& loaded) {
  LoadProblem problem;
  const FormGuess guess = GuessForm(name, bytes);
  // Form and note are set before anything can fail, so they hold for a refused load too. After
  // source errors the table and count stay as the caller passed them.
  loaded.form = guess.form;
  loaded.note = guess.note.empty() ? "" : DisplayName(name) + ": " + guess.note;
  problem.note = loaded.note;
  if (guess.form == ProgramForm::kProgramFile) {
    const std::string refused = LoadRecords(bytes, loaded.program, loaded.count);
    if (!refused.empty()) {
      problem.failure = LoadFailure::kUnreadable;
      problem.message = DisplayName(name) + ": " + refused;
    }
    return problem;
  }
  AsmResult r = Assemble(bytes);
  if (!r.ok()) {
    problem.failure = LoadFailure::kSourceErrors;
    // The first error as the assembler reports it, and how many more there are.
    problem.message = NoteLine(name, r.errors.front(), "error");
    // Three errors in a text read to its end count 2 more; 100 errors with reading stopped count
    // 99 "or more".
    if (r.errors.size() > 1 || r.stoppedAtLine != 0) {
      problem.message += " (and " + Plural(r.errors.size() - 1, "more error") +
                         (r.stoppedAtLine != 0 ? " or more)" : ")");
    }
    // Moved only after the message has been built from the first error and the count.
    problem.errors = std::move(r.errors);
    problem.stoppedAtLine = r.stoppedAtLine;
    return problem;
  }
  loaded.count = 0;
  // The count goes up before the store, so the first instruction lands in slot 1 and slot 0 is
  // left alone. The loop has no bound of its own and relies on Assemble's limit,
  // kLoadableInstructions.
  for (const Instruction& ins : r.program) loaded.program[++loaded.count] = ins;
  loaded.warnings = std::move(r.warnings);
  loaded.labels = std::move(r.labels);
  return problem;
}

}  // namespace orv::source
