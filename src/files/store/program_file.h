// Program files: the instructions of a program as 4-byte records one after another, instruction 1
// first, with no header and nothing behind the last record. A record is the op byte, the symbol
// byte and the jump target as a 16-bit signed number, low byte first; an empty program is an empty
// file. Nothing here draws or reads keys, so tools without a screen use it as it stands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/store/file_system.h"
#include "machine/core/program.h"
#include "text/char_set.h"

namespace orv {

Record EncodeRecord(const Instruction& in);
Instruction DecodeRecord(const Record& record);

// The file of a program: the path prefix, the name and ".tur" joined as they stand, turned from the
// program's CP437 into the platform's UTF-8.
std::string ProgramFilePath(std::string_view pathName, std::string_view fileName);

enum class LoadMode { kLoad, kAppend };

enum class LoadOutcome {
  kLoaded,
  kNoSuchFile,     // missing, or it cannot be read
  kTooBig,         // a record would go past the last slot of the table
  kIllegalFormat,  // a record cannot be read whole
};

// Reads the program file at `path` into `workCopy`: for Load from slot 1 on, for Append behind the
// `count` instructions already there, with the jump targets of the appended gotos and ifs moved on
// by `count` where they still fit the table. Once the file is open, `alphabet` is emptied and takes
// the symbol of every if and write read. On success `newCount` is the number of filled slots; on
// any other outcome `newCount` is left alone and the records read so far lie in `workCopy`, which
// the caller then throws away.
LoadOutcome ReadProgramFile(FileSystem& fs, const std::string& path, LoadMode mode, int16_t count,
                            ProgramTable& workCopy, CharSet& alphabet, int16_t& newCount);

enum class SaveOutcome {
  kSaved,
  kNotCreated,   // the file may not be written, or a new one cannot be made in its directory
  kWriteFailed,  // writing or flushing failed; the file as it was is still there
};

// Writes instructions 1..count to `path` without ever putting the old file at risk. Where a new
// file can take the old one's place with everything it had (a file with no other name, in a
// directory that takes a new file and lets it be renamed over the old one, with the old file's
// owner and group), the records go to a new file beside it, which is flushed to the disk and only
// then renamed over the old one, taking over its permission bits. Anywhere else the file is written
// over in place, and what it held is put back should that fail. An existing file that may not be
// written is left alone. Saving through a symbolic link writes the file it points to and keeps the
// link.
SaveOutcome WriteProgramFile(FileSystem& fs, const std::string& name, const ProgramTable& program,
                             int16_t count);

}  // namespace orv
