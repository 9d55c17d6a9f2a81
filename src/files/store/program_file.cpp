/*
 * Turns programs into file records and back, and loads and saves them through a FileSystem. A load
 * decodes record after record into the work copy; a save hands SaveFile a size, a writer and a
 * callback that copies the placed records into static memory. WriteProgramFile voids that copy
 * before each save, and ProgramInSavedFile compares against it.
 */
#include "files/store/program_file.h"

#include <signal.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "text/cp437.h"

namespace orv {

namespace {

// The records of the last program file put in place, kept where a signal handler may read them;
// `count` is -1 while a save is under way or none has put its file in place.
struct PlacedProgram {
  std::array<uint8_t, kRecordBytes * ProgramCapacity> records{};
  volatile sig_atomic_t count = -1;
};
PlacedProgram placedProgram;

}  // namespace

Record EncodeRecord(const Instruction& in) {
  // Unsigned, so a negative target splits into plain bytes: -2 becomes 0xFFFE and is stored as FE
  // FF.
  const auto target = static_cast<uint16_t>(in.target);
  return {in.op, in.symbol, static_cast<uint8_t>(target & 0xFF), static_cast<uint8_t>(target >> 8)};
}

Instruction DecodeRecord(const Record& record) {
  const auto target = static_cast<uint16_t>(record[2] | (record[3] << 8));
  return {record[0], record[1], static_cast<int16_t>(target)};
}

void EncodeRecords(const ProgramTable& program, int count, std::span<uint8_t> records) {
  for (int i = 1; i <= count; ++i) {
    const Record r = EncodeRecord(program[i]);
    // Instructions count from 1 but records from 0: instruction 3 starts at byte 8.
    std::copy(r.begin(), r.end(), records.begin() + kRecordBytes * (i - 1));
  }
}

std::string ProgramFilePath(std::string_view pathName, std::string_view fileName) {
  return Cp437ToUtf8(pathName) + Cp437ToUtf8(fileName) + ".tur";
}

LoadOutcome ReadProgramFile(FileSystem& fs, const std::string& path, LoadMode mode, int16_t count,
                            ProgramTable& workCopy, CharSet& alphabet, int16_t& newCount) {
  FileHandle file = kNoFile;
  if (!fs.OpenRead(path, file).ok()) return LoadOutcome::kNoSuchFile;
  alphabet.Clear();
  // `i` is the last slot filled: appending to 10 instructions puts the first record in slot 11.
  int i = mode == LoadMode::kLoad ? 0 : count;
  LoadOutcome outcome = LoadOutcome::kLoaded;
  for (;;) {
    bool atEnd = false;
    // Asked before each record to tell a proper end from a cut one: 10 bytes give two records,
    // then kIllegalFormat.
    if (!fs.AtEnd(file, atEnd).ok()) {
      outcome = LoadOutcome::kIllegalFormat;
      break;
    }
    if (atEnd) break;
    // Every slot of the table can be filled, so every program that can be saved loads again.
    if (++i > ProgramCapacity) {
      outcome = LoadOutcome::kTooBig;
      break;
    }
    Record record{};
    if (!fs.ReadRecord(file, record).ok()) {
      outcome = LoadOutcome::kIllegalFormat;
      break;
    }
    Instruction in = DecodeRecord(record);
    // With 10 instructions present, a target of 3 becomes 13; one that would pass the capacity
    // stays as read.
    if (mode == LoadMode::kAppend && in.op <= OpIf && in.target + count <= ProgramCapacity) {
      in.target = static_cast<int16_t>(in.target + count);
    }
    if (in.op == OpIf || in.op == OpWrite) alphabet.Add(in.symbol);
    workCopy[i] = in;
  }
  // Everything there is to take from the file has been taken; a failing close changes nothing.
  (void)fs.Close(file);
  if (outcome == LoadOutcome::kLoaded) newCount = static_cast<int16_t>(i);
  return outcome;
}

SaveOutcome WriteProgramFile(FileSystem& fs, const std::string& name, const ProgramTable& program,
                             int16_t count) {
  const FileBody records = {kRecordBytes * static_cast<std::size_t>(count),
                            [&](FileSystem& to, FileHandle file) {
                              // Writes go to the layer passed in, not to `fs`, so a layer wrapped
                              // around it sees each record.
                              for (int i = 1; i <= count; ++i) {
                                if (!to.WriteRecord(file, EncodeRecord(program[i])).ok()) {
                                  return false;
                                }
                              }
                              return true;
                            },
                            [&] {
                              // A count outside the table would overrun the fixed array; the copy
                              // then stays void at -1.
                              if (count < 0 || count > ProgramCapacity) return;
                              EncodeRecords(program, count, placedProgram.records);
                              // Set after the records, as it vouches for them.
                              placedProgram.count = count;
                            }};
  placedProgram.count = -1;
  return SaveFile(fs, name, records);
}

bool ProgramInSavedFile(const ProgramTable& program, int16_t count) {
  // Also false after a failed save that placed no file, since the count is still -1.
  if (placedProgram.count != count) return false;
  for (int i = 1; i <= count; ++i) {
    const Record r = EncodeRecord(program[i]);
    if (!std::equal(r.begin(), r.end(), placedProgram.records.begin() + kRecordBytes * (i - 1))) {
      return false;
    }
  }
  return true;
}

}  // namespace orv
