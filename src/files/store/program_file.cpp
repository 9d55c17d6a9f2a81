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

// The most of an existing file that an in-place save holds in memory to put back should the
// writing fail. A program file is at most 12 KB; a larger file is left alone rather than risked.
constexpr std::size_t kKeptBytesLimit = 16 * 1024 * 1024;

// Records 1..count where the file stands.
bool WriteRecords(FileSystem& fs, FileHandle file, const ProgramTable& program, int16_t count) {
  for (int i = 1; i <= count; ++i) {
    if (!fs.WriteRecord(file, EncodeRecord(program[i])).ok()) return false;
  }
  return true;
}

// The records into a new file, flushed to the disk and closed; false when any of it failed (the
// file is closed all the same). An existing file's owner, group and permission bits are taken
// over first, the owner before the bits, since a change of owner may clear the set-id bits.
enum class TempWrite { kWritten, kOwnerRefused, kFailed };
TempWrite WriteTemp(FileSystem& fs, FileHandle file, const ProgramTable& program, int16_t count,
                    const FileInfo* keep) {
  if (keep != nullptr && !fs.SetOwner(file, keep->owner, keep->group).ok()) {
    (void)fs.Close(file);
    return TempWrite::kOwnerRefused;
  }
  bool ok = keep == nullptr || fs.SetMode(file, keep->mode).ok();
  ok = ok && WriteRecords(fs, file, program, count) && fs.Sync(file).ok();
  // A close can be where a late write error shows, so it counts as part of the writing.
  ok = fs.Close(file).ok() && ok;
  return ok ? TempWrite::kWritten : TempWrite::kFailed;
}

// Whether the file holds exactly `bytes` again, flushed to the disk.
bool PutBack(FileSystem& fs, FileHandle file, const std::vector<uint8_t>& bytes) {
  return fs.Rewind(file).ok() && fs.WriteBytes(file, bytes).ok() &&
         fs.Truncate(file, bytes.size()).ok() && fs.Sync(file).ok();
}

// Writes the program over the file itself, so that it keeps its identity: every name, the owner,
// the group, the permission bits. What it held is read first and written back should any step
// fail, so a failed save still leaves the old program.
SaveOutcome RewriteInPlace(FileSystem& fs, const std::string& path, const ProgramTable& program,
                           int16_t count) {
  FileHandle file = kNoFile;
  if (!fs.OpenReadWrite(path, file).ok()) return SaveOutcome::kWriteFailed;
  std::vector<uint8_t> old;
  if (!fs.ReadAll(file, old, kKeptBytesLimit).ok()) {
    (void)fs.Close(file);  // nothing has been written yet
    return SaveOutcome::kWriteFailed;
  }
  const bool written = fs.Rewind(file).ok() && WriteRecords(fs, file, program, count) &&
                       fs.Truncate(file, kRecordBytes * static_cast<std::size_t>(count)).ok() &&
                       fs.Sync(file).ok();
  if (!written) {
    // Should even this fail there is nothing more to try; the save says it failed either way.
    (void)PutBack(fs, file, old);
    (void)fs.Close(file);
    return SaveOutcome::kWriteFailed;
  }
  // The new program is on the disk already; a close that fails now cannot take it back.
  (void)fs.Close(file);
  return SaveOutcome::kSaved;
}

// A rename that the directory refuses (a sticky directory, a file that is not ours), as against
// one that failed on the way.
bool Refused(FileStatus status) { return status.error() == EPERM || status.error() == EACCES; }

}  // namespace

SaveOutcome WriteProgramFile(FileSystem& fs, const std::string& name, const ProgramTable& program,
                             int16_t count) {
  // Through a symbolic link the file it names is replaced and the link stays; when the name does
  // not resolve, it is used as it stands.
  std::string path;
  if (!fs.ResolveLink(name, path).ok()) path = name;
  FileInfo info;
  FileHandle old = kNoFile;
  const FileStatus opened = fs.OpenReadWrite(path, old);
  const bool exists = opened.ok();
  if (exists) {
    // Only opened to learn that it may be written, and what a new file would have to keep.
    const bool gotInfo = fs.GetInfo(old, info).ok();
    (void)fs.Close(old);
    if (!gotInfo) return SaveOutcome::kWriteFailed;
  } else if (opened.error() != ENOENT) {
    return SaveOutcome::kNotCreated;  // there, but not ours to write
  }
  // A file with further names would lose them to a new file: those names keep the old program.
  if (exists && info.links > 1) return RewriteInPlace(fs, path, program, count);

  FileHandle file = kNoFile;
  std::string tempPath;
  if (!fs.CreateTemp(path, file, tempPath).ok()) {
    // No new file can be made beside it (a directory that may not be written, a full disk), but
    // the file itself may be written.
    if (exists) return RewriteInPlace(fs, path, program, count);
    return SaveOutcome::kNotCreated;
  }
  switch (WriteTemp(fs, file, program, count, exists ? &info : nullptr)) {
    case TempWrite::kWritten: break;
    case TempWrite::kOwnerRefused:
      // A new file would not be the owner's, or not in the file's group.
      (void)fs.Remove(tempPath);
      return RewriteInPlace(fs, path, program, count);
    case TempWrite::kFailed:
      (void)fs.Remove(tempPath);  // best effort; the old file is untouched either way
      return SaveOutcome::kWriteFailed;
  }
  if (const FileStatus renamed = fs.Rename(tempPath, path); !renamed.ok()) {
    (void)fs.Remove(tempPath);
    if (exists && Refused(renamed)) return RewriteInPlace(fs, path, program, count);
    return SaveOutcome::kWriteFailed;
  }
  // The new file is in place; should the directory not reach the disk now, it will later.
  (void)fs.SyncDirectory(path);
  return SaveOutcome::kSaved;
}

}  // namespace orv
