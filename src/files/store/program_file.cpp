/*
 * Converts instructions to and from fixed-size records, and moves whole programs between a
 * ProgramTable and a file. Reading decodes record by record into the caller's working table until
 * the end of the file or the first failure; writing hands SaveFile a callback that encodes the
 * slots in order.
 */
#include "files/store/program_file.h"

#include <cerrno>

#include "text/cp437.h"

namespace orv {

Record EncodeRecord(const Instruction& in) {
  // Going through the unsigned type gives a negative target well-defined bytes: -2 becomes 0xFFFE,
  // stored as FE FF.
  const auto target = static_cast<uint16_t>(in.target);
  return {in.op, in.symbol, static_cast<uint8_t>(target & 0xFF), static_cast<uint8_t>(target >> 8)};
}

Instruction DecodeRecord(const Record& record) {
  const auto target = static_cast<uint16_t>(record[2] | (record[3] << 8));
  return {record[0], record[1], static_cast<int16_t>(target)};
}

std::string ProgramFilePath(std::string_view pathName, std::string_view fileName) {
  return Cp437ToUtf8(pathName) + Cp437ToUtf8(fileName) + ".tur";
}

LoadOutcome ReadProgramFile(FileSystem& fs, const std::string& path, LoadMode mode, int16_t count,
                            ProgramTable& workCopy, CharSet& alphabet, int16_t& newCount) {
  FileHandle file = kNoFile;
  if (!fs.OpenRead(path, file).ok()) return LoadOutcome::kNoSuchFile;
  alphabet.Clear();
  // Holds the last filled slot and is raised before each store, so appending to 10 instructions
  // starts at slot 11.
  int i = mode == LoadMode::kLoad ? 0 : count;
  LoadOutcome outcome = LoadOutcome::kLoaded;
  for (;;) {
    bool atEnd = false;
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
    // The sum is computed as int, so it cannot wrap before the comparison. With count 10, target 5
    // becomes 15; a target that would pass ProgramCapacity stays as read.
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
  // The length must match what the callback writes, since an in-place save truncates to it.
  // SaveFile may call the callback twice, when a refused rename leads to an in-place rewrite, so
  // each call starts again from instruction 1.
  const FileBody records = {kRecordBytes * static_cast<std::size_t>(count),
                            [&](FileSystem& to, FileHandle file) {
                              for (int i = 1; i <= count; ++i) {
                                if (!to.WriteRecord(file, EncodeRecord(program[i])).ok()) {
                                  return false;
                                }
                              }
                              return true;
                            }};
  return SaveFile(fs, name, records);
}

}  // namespace orv
