#include "files/save_load.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "console/box.h"
#include "console/dialog_box.h"
#include "console/key_filter.h"
#include "console/menu.h"
#include "console/screen.h"
#include "editor/listing.h"
#include "files/file_items.h"
#include "files/file_prompts.h"
#include "machine/tape_view.h"
#include "text/cp437.h"

namespace orv {

namespace {

// The overwrite question, in a narrow prompt box: lower-case answers only, echoed, no way out.
constexpr int16_t kOverwriteAnswerColumn = 25;
constexpr int16_t kOverwriteRow = 14;
constexpr KeySet kOverwriteKeys = KeySet::Of("sn");

// The save question, 34 columns wide from column 20 on rows 5 to 7.
constexpr Box kQuestionBox = {20, 5, 34};
constexpr std::array<std::string_view, 1> kQuestionRows = {"Salvar archivo           ? (s/n)"};
constexpr int16_t kQuestionRow = kQuestionBox.top + 1;
constexpr int16_t kQuestionWordColumn = 38;
constexpr int16_t kQuestionAnswerColumn = 51;   // under the n of "(s/n)"
constexpr int16_t kQuestionChoicesColumn = 48;  // its "("
static_assert(kQuestionBox.left + 1 + kQuestionRows[0].find("(s/n)") == kQuestionChoicesColumn &&
              kQuestionChoicesColumn + 3 == kQuestionAnswerColumn);
constexpr KeySet kQuestionKeys = KeySet{key::kEsc} | KeySet::Of("NSns");

// A click on the s or the n of a question's "(s/n)" at (column, row) is that answer.
std::vector<KeyEvent> AnswerUnder(const KeyEvent& e, int column, int row) {
  if (e.pointer != Pointer::kClick || e.y != row) return {};
  if (e.x == column + 1) return {Plain('s')};
  if (e.x == column + 3) return {Plain('n')};
  return {};
}

// Whether the user lets an existing file be replaced. The box stays up until the menu bar puts
// its screen back.
bool MayOverwrite(MachineState& m) {
  PromptBox(m.con, std::string("Reescribir: ") + m.fileName, false);
  WriteAt(m.con, kOverwriteAnswerColumn, kOverwriteRow, "(s/n)? ");
  CursorOn(m.con);
  const PointerKeys clicks(
      [](const KeyEvent& e) { return AnswerUnder(e, kOverwriteAnswerColumn, kOverwriteRow); });
  const uint8_t answer = ReadKeyIn(m.con, kOverwriteKeys, m.extendedKey, true, &clicks);
  CursorOff(m.con);
  return answer == 's';
}

// The file opens for reading and writing only when it exists and may be replaced; a file that is
// not there or not ours is saved, or refused, without a question.
bool ExistsWritable(FileSystem& fs, const std::string& path) {
  FileHandle file = kNoFile;
  if (!fs.OpenReadWrite(path, file).ok()) return false;
  (void)fs.Close(file);  // only opened to see that it is there
  return true;
}

void ShowLoadFailure(MachineState& m, LoadOutcome outcome) {
  switch (outcome) {
    case LoadOutcome::kLoaded: return;
    case LoadOutcome::kNoSuchFile: MessageBox(m.con, m.dialogSave, "no tal archivo,"); return;
    case LoadOutcome::kTooBig: MessageBox(m.con, m.dialogSave, "programa muy grande,"); return;
    case LoadOutcome::kIllegalFormat: MessageBox(m.con, m.dialogSave, "formato ilegal,"); return;
  }
}

// What a name given at the start stands for when it is no file a program is read from.
void ShowNotAFile(MachineState& m, FileKind kind) {
  switch (kind) {
    case FileKind::kOrdinary: return;
    case FileKind::kDirectory: MessageBox(m.con, m.dialogSave, "es un directorio,"); return;
    case FileKind::kDevice: MessageBox(m.con, m.dialogSave, "es un dispositivo,"); return;
    case FileKind::kPipe: MessageBox(m.con, m.dialogSave, "es una tubería,"_cp437); return;
    case FileKind::kOther: MessageBox(m.con, m.dialogSave, "no es un archivo,"); return;
  }
}

}  // namespace

void SaveProgram(MachineState& m, FileSystem& fs, bool markItem, bool& closeMenu) {
  m.fileMenuSel = ItemNumber(FileItem::kSave);
  if (markItem) HighlightFileItem(m);
  AskFileName(m, m.cancelled);
  if (m.cancelled) return;
  const std::string path = ProgramFilePath(m.pathName, m.fileName);
  if (ExistsWritable(fs, path) && !MayOverwrite(m)) {
    closeMenu = true;
    return;
  }
  switch (WriteProgramFile(fs, path, m.program, m.count)) {
    case SaveOutcome::kSaved:
      m.saved = true;
      closeMenu = true;
      return;
    case SaveOutcome::kNotCreated:
      return;  // a file that may not be written or made ends the save without a word
    case SaveOutcome::kWriteFailed: MessageBox(m.con, m.dialogSave, "error escribiendo ,"); return;
  }
}

void AskSave(MachineState& m, FileSystem& fs, std::string_view word, bool& escaped,
             bool& closeMenu) {
  SaveScreen(m.screenPtr, m.dialogSave);
  escaped = false;
  DrawBox(m.con, kQuestionBox, kQuestionRows);
  WriteAt(m.con, kQuestionWordColumn, kQuestionRow, word);
  m.con.GoTo(kQuestionAnswerColumn, kQuestionRow);
  CursorOn(m.con);
  // The extended-key flag is not looked at: Del, whose code is that of S, answers S.
  const PointerKeys clicks(
      [](const KeyEvent& e) { return AnswerUnder(e, kQuestionChoicesColumn, kQuestionRow); });
  const uint8_t answer = ReadKeyIn(m.con, kQuestionKeys, m.extendedKey, false, &clicks);
  CursorOff(m.con);
  escaped = answer == key::kEsc;
  RestoreScreen(m.screenPtr, m.dialogSave);
  if (answer != 'S' && answer != 's') return;
  m.fileMenuSel = ItemNumber(FileItem::kSave);
  SaveProgram(m, fs, false, closeMenu);
}

namespace {

// A program that comes from outside the file menu as the simulator starts (the command line, a
// link): `read` fills a copy of the table as the loader does and says how it went. A failure shows
// the loader's message and leaves the program, its alphabet too, as it was; a program that loaded
// takes the table's place, the listing from its top. Whether it loaded.
template <typename Read>
bool TakeProgramAtStart(MachineState& m, Read read) {
  const CharSet alphabet = m.alphabet;
  ProgramTable workCopy = m.program;
  int16_t newCount = 0;
  const LoadOutcome outcome = read(workCopy, newCount);
  if (outcome != LoadOutcome::kLoaded) {
    m.alphabet = alphabet;
    ShowLoadFailure(m, outcome);
    return false;
  }
  m.program = workCopy;
  m.count = newCount;
  m.checked = false;
  m.cursor = 1;
  m.listTop = 1;
  return true;
}

// The tape of `handed` onto the machine's, if it is one the tape editor could have made.
void TakeHandedTape(MachineState& m, FileSystem& fs, const HandedProgram& handed) {
  if (handed.tapePath.empty() || handed.head < 1 || handed.head > TapeCapacity) return;
  FileHandle file = kNoFile;
  if (!fs.OpenRead(handed.tapePath, file).ok()) return;
  Tape tape = m.tape;
  bool whole = true;
  for (int i = 1; i <= TapeCapacity && whole; i += static_cast<int>(kRecordBytes)) {
    Record cells{};
    whole = fs.ReadRecord(file, cells).ok();
    for (std::size_t k = 0; k < kRecordBytes && whole; ++k) {
      whole = cells[k] == ' ' || m.alphabet.Has(cells[k]);
      tape[i + static_cast<int>(k)] = cells[k];
    }
  }
  bool atEnd = false;
  whole = whole && fs.AtEnd(file, atEnd).ok() && atEnd;
  (void)fs.Close(file);
  if (!whole) return;
  m.tape = tape;
  m.head = static_cast<int16_t>(handed.head);
  // The view of a start where it shows the head, as the tape editor leaves it; else the view
  // with the head in its middle.
  const bool inStartView =
      handed.head >= kStartTapeLeft && handed.head < kStartTapeLeft + kTapeViewCells;
  m.tapeLeft = static_cast<int16_t>(inStartView ? kStartTapeLeft
                                                : std::clamp(handed.head - kTapeViewCells / 2, 1,
                                                             TapeCapacity - kTapeViewCells + 1));
  m.headColumn = HeadColumnOf(m.head, m.tapeLeft);
  DrawTapeFrame(m);
  RedrawTape(m);
  UpdateTapeView(m);
}

}  // namespace

void OpenHandedProgram(MachineState& m, FileSystem& fs, const HandedProgram& handed) {
  const bool loaded = TakeProgramAtStart(m, [&](ProgramTable& workCopy, int16_t& newCount) {
    return handed.unreadable ? LoadOutcome::kIllegalFormat
                             : ReadProgramFile(fs, handed.path, LoadMode::kLoad, 0, workCopy,
                                               m.alphabet, newCount);
  });
  if (!loaded) return;
  m.fileName = handed.name;
  m.saved = m.count == 0;
  DrawListing(m);
  TakeHandedTape(m, fs, handed);
}

void LoadProgram(MachineState& m, FileSystem& fs, LoadMode mode, bool& closeMenu) {
  m.cancelled = false;
  if (mode == LoadMode::kLoad) {
    bool escaped = false;
    if (!m.saved) AskSave(m, fs, m.fileName, escaped, closeMenu);
    m.fileMenuSel = ItemNumber(FileItem::kLoad);
    if (escaped) return;
  } else {
    m.fileMenuSel = ItemNumber(FileItem::kAppend);
  }
  HighlightFileItem(m);
  AskFileName(m, m.cancelled);
  if (m.cancelled) return;

  ProgramTable workCopy = m.program;
  int16_t newCount = 0;
  const LoadOutcome outcome = ReadProgramFile(fs, ProgramFilePath(m.pathName, m.fileName), mode,
                                              m.count, workCopy, m.alphabet, newCount);
  // An Append counts as a change as soon as it is tried, whether or not the file was there.
  if (mode == LoadMode::kAppend) m.saved = false;
  ShowLoadFailure(m, outcome);
  if (outcome == LoadOutcome::kNoSuchFile) return;
  closeMenu = true;
  if (outcome != LoadOutcome::kLoaded) {
    m.cancelled = true;
    return;
  }
  m.program = workCopy;
  m.count = newCount;
  m.checked = false;
  m.cursor = 1;
  if (mode == LoadMode::kLoad) m.saved = true;
}

void LoadProgramArgument(MachineState& m, FileSystem& fs, const ProgramArgument& given) {
  const std::string_view file = given.file;
  const std::size_t slash = file.rfind('/');
  const std::string_view folder =
      slash == std::string_view::npos ? std::string_view{} : file.substr(0, slash + 1);
  std::string_view name = file.substr(folder.size());
  const bool programFile = name.size() > 4 && name.ends_with(".tur");
  if (programFile || (name.size() > 4 && name.ends_with(".txt"))) name.remove_suffix(4);
  const std::string pathName = Utf8ToCp437(folder);
  const std::string fileName = Utf8ToCp437(name);
  // A name the code page cannot spell would open another file than the one asked for; the path
  // and the name then stay as they were.
  const bool spelled = Cp437ToUtf8(pathName) == folder && Cp437ToUtf8(fileName) == name;
  if (spelled) {
    m.pathName = pathName;
    m.fileName = fileName;
  }
  if (given.kind != FileKind::kOrdinary) {
    ShowNotAFile(m, given.kind);
    return;
  }

  const bool loaded = TakeProgramAtStart(m, [&](ProgramTable& workCopy, int16_t& newCount) {
    if (given.refused) return *given.refused;
    return ReadProgramFile(fs, given.file, LoadMode::kLoad, 0, workCopy, m.alphabet, newCount);
  });
  if (!loaded) return;
  // Anything but Cargar's own file for the name (a source assembled in memory, records under
  // another name) has no program file yet: leaving asks to save it as one.
  m.saved = spelled && programFile && !given.fromSource;
  DrawListing(m);
}

}  // namespace orv
