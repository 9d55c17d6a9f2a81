// A program from whatever a user names: a program file, or a text source that is assembled in
// memory first, told apart by what the bytes are rather than by the name alone. Every command of
// tur that takes a program and the simulator's command line read it here, so they all take the
// same things and say the same things. The callers read the bytes, each through its own file layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/core/program.h"
#include "source/assembler.h"
#include "source/source_text.h"

namespace orv::source {

// The most bytes a program is read from: a program file is at most 11996 bytes, and a source of
// 2999 instructions with room for comments fits many times over.
constexpr std::size_t kMaxProgramBytes = std::size_t{1} << 20;

enum class ProgramForm { kProgramFile, kTextSource };

// How the bytes look, and which form is taken with them.
struct FormGuess {
  ProgramForm form = ProgramForm::kProgramFile;
  // Why, when the name does not say it or says the other form: "holds a text source, not
  // program records; assembled it". Empty when the name and the bytes agree.
  std::string note;
};

// A program file is a sequence of 4-byte records whose first byte, the kind, is one of the six
// small numbers; a text source is printable UTF-8 with the instruction words in it. The two never
// look alike, since the kinds are control codes a text does not hold; bytes that fit neither are
// taken as the name says (".txt" a source, anything else a program file), and the note says so.
FormGuess GuessForm(std::string_view name, std::string_view bytes);

struct LoadedProgram {
  ProgramTable program{};
  int16_t count = 0;
  std::vector<SourceLabel> labels;  // a text source's, as the assembler found them
  ProgramForm form = ProgramForm::kProgramFile;
  std::string note;                  // from FormGuess, with the name in front
  std::vector<SourceNote> warnings;  // the assembler's, for a text source
};

enum class LoadFailure {
  kNone,
  kUnreadable,    // the file cannot be read, or the loader refuses it
  kSourceErrors,  // a text source with errors: no program came out of it
};

struct LoadProblem {
  LoadFailure failure = LoadFailure::kNone;
  // One line with the name in front: "p.tur: cannot read it: no such file or directory",
  // "p.tur: formato ilegal, its length, 5 bytes, is not a multiple of 4",
  // "p.txt:3:1: error: unknown word "jump" (...) (and 1 more error)".
  std::string message;
  std::vector<SourceNote> errors;  // all of them, for a text source
  int stoppedAtLine = 0;           // as AsmResult says
  // Which form the bytes were taken for, as LoadedProgram's.
  std::string note;
};

// What the bytes are when they begin as a kind of file that holds neither a program nor a text,
// "a PNG image" (a picture tur drew, named where a program was meant), or nothing. The loader
// would take such bytes for records of unknown kinds when their length is a multiple of 4, so a
// reader asks this first. None of them begins with a kind of instruction or reads as a source.
std::string_view KnownContent(std::string_view bytes);

// Whether the bytes are program records: a whole number of records, each of a known kind.
bool LooksLikeRecords(std::string_view bytes);

// The program that the bytes of the file `name` hold, read into `loaded`: a program file loaded as
// the simulator loads one, a text source assembled.
LoadProblem LoadProgramBytes(const std::string& name, std::string_view bytes,
                             LoadedProgram& loaded);

// The loader's outcome for records in memory: empty when they load, otherwise the simulator's
// message and what it means, without the name.
std::string LoadRecords(std::string_view bytes, ProgramTable& program, int16_t& count);

}  // namespace orv::source
