#include "files/store/program_file.h"

#include <cerrno>

#include "text/cp437.h"

namespace orv {

Record EncodeRecord(const Instruction& in) {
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

namespace {

// The records, flushed to the disk and closed; false when any of it failed (the file is closed
// all the same).
bool WriteRecords(FileSystem& fs, FileHandle file, const ProgramTable& program, int16_t count,
                  const unsigned* keepMode) {
  bool ok = keepMode == nullptr || fs.SetMode(file, *keepMode).ok();
  for (int i = 1; ok && i <= count; ++i) ok = fs.WriteRecord(file, EncodeRecord(program[i])).ok();
  ok = ok && fs.Sync(file).ok();
  // A close can be where a late write error shows, so it counts as part of the writing.
  return fs.Close(file).ok() && ok;
}

}  // namespace

SaveOutcome WriteProgramFile(FileSystem& fs, const std::string& name, const ProgramTable& program,
                             int16_t count) {
  // Through a symbolic link the file it names is replaced and the link stays; when the name does
  // not resolve, it is used as it stands.
  std::string path;
  if (!fs.ResolveLink(name, path).ok()) path = name;
  unsigned oldMode = 0;
  FileHandle old = kNoFile;
  const FileStatus opened = fs.OpenReadWrite(path, old);
  const bool exists = opened.ok();
  if (exists) {
    // Only opened to learn that it may be written, and its permission bits.
    const bool gotMode = fs.GetMode(old, oldMode).ok();
    (void)fs.Close(old);
    if (!gotMode) return SaveOutcome::kWriteFailed;
  } else if (opened.error() != ENOENT) {
    return SaveOutcome::kNotCreated;  // there, but not ours to replace
  }

  FileHandle file = kNoFile;
  std::string tempPath;
  if (!fs.CreateTemp(path, file, tempPath).ok()) return SaveOutcome::kNotCreated;
  if (!WriteRecords(fs, file, program, count, exists ? &oldMode : nullptr) ||
      !fs.Rename(tempPath, path).ok()) {
    (void)fs.Remove(tempPath);  // best effort; the old file is untouched either way
    return SaveOutcome::kWriteFailed;
  }
  // The new file is in place; should the directory not reach the disk now, it will later.
  (void)fs.SyncDirectory(path);
  return SaveOutcome::kSaved;
}

}  // namespace orv
