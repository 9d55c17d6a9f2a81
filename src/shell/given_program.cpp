#include "shell/given_program.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "files/store/memory_file.h"
#include "files/store/program_file.h"
#include "source/program_source.h"
#include "source/source_text.h"
#include "text/words.h"

namespace orv {

namespace {

// The names the argument may stand for, in the order they are tried: itself, then as Cargar
// names a program file.
std::vector<std::string> NamesOf(const std::string& argument) {
  std::vector<std::string> names = {argument};
  if (!argument.ends_with(".tur")) names.push_back(argument + ".tur");
  return names;
}

// The records of a text source, or its errors.
void Assemble(std::string_view text, GivenProgram& given) {
  ProgramArgument& taken = given.argument;
  taken.fromSource = true;
  source::LoadedProgram loaded;
  const source::LoadProblem problem = source::LoadProgramBytes(taken.file, text, loaded);
  if (problem.failure != source::LoadFailure::kNone) {
    for (const source::SourceNote& e : problem.errors)
      given.errors.push_back(source::NoteLine(taken.file, e, "error"));
    taken.refused = LoadOutcome::kIllegalFormat;  // loads as a damaged file does
    return;
  }
  for (int i = 1; i <= loaded.count; ++i) {
    const Record r = EncodeRecord(loaded.program[i]);
    given.records.insert(given.records.end(), r.begin(), r.end());
  }
}

}  // namespace

GivenProgram ReadGivenProgram(FileSystem& fs, const std::string& argument) {
  GivenProgram given;
  ProgramArgument& taken = given.argument;
  taken.file = argument;
  const std::vector<std::string> names = NamesOf(argument);
  FileHandle file = kNoFile;
  const auto opened = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
    return fs.OpenRead(name, file).ok();
  });
  if (opened == names.end()) {
    // Nothing to read: the first name that stands for something says what it is.
    for (const std::string& name : names) {
      FileKind kind = FileKind::kOrdinary;
      if (fs.KindOf(name, kind).ok() && kind != FileKind::kOrdinary) {
        taken.file = name;
        taken.kind = kind;
        return given;
      }
    }
    taken.refused = LoadOutcome::kNoSuchFile;
    return given;
  }

  taken.file = *opened;
  std::vector<uint8_t> bytes;
  const FileStatus read = fs.ReadAll(file, bytes, source::kMaxProgramBytes);
  (void)fs.Close(file);  // everything there is to take has been taken
  if (read.error() == EFBIG) {
    // Far more records than the table holds, or a source no program comes near.
    taken.refused = LoadOutcome::kTooBig;
    given.errors.push_back(DisplayName(taken.file) + ": larger than " +
                           std::to_string(source::kMaxProgramBytes >> 20) +
                           " MiB, more than any program or its source can be; nothing read");
    return given;
  }
  if (!read.ok()) {
    taken.refused = LoadOutcome::kIllegalFormat;  // as the loader says of a read that fails
    return given;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (source::GuessForm(taken.file, text).form == source::ProgramForm::kTextSource) {
    Assemble(text, given);
  } else {
    given.records = std::move(bytes);
  }
  return given;
}

void LoadGivenProgram(MachineState& m, const GivenProgram& given) {
  MemoryFile records(given.records);
  LoadProgramArgument(m, records, given.argument);
}

}  // namespace orv
