// Program files: the instructions of a program as 4-byte records one after another, instruction 1
// first, with no header and nothing behind the last record. A record is the op byte, the symbol
// byte and the jump target as a 16-bit signed number, low byte first; an empty program is an empty
// file. Nothing here draws or reads keys, so tools without a screen use it as it stands.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "files/store/file_system.h"
#include "files/store/safe_save.h"
#include "machine/core/program.h"
#include "text/char_set.h"

namespace orv {

Record EncodeRecord(const Instruction& in);
Instruction DecodeRecord(const Record& record);
// Instructions 1..count (at most the table's capacity) as a file holds them, the one after the
// other from the start of `records`, which has room for them. Async-signal-safe: it only writes
// into `records`.
void EncodeRecords(const ProgramTable& program, int count, std::span<uint8_t> records);

// The most characters of a file name, as the file-name prompt takes it: the name without the path
// and without ".tur".
constexpr int16_t kFileNameChars = 20;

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

// Writes instructions 1..count to `path` as SaveFile saves a file: never putting the old file at
// risk, keeping its identity, through a symbolic link to the file it names.
SaveOutcome WriteProgramFile(FileSystem& fs, const std::string& name, const ProgramTable& program,
                             int16_t count);

// Whether instructions 1..count are what the last program file saved holds: true from the moment
// that save put its file in place (before it has returned, and so before its caller could mark
// the program saved) until the next save begins. For a signal handler that must learn whether a
// program would be lost: async-signal-safe, it only reads.
bool ProgramInSavedFile(const ProgramTable& program, int16_t count);

}  // namespace orv
