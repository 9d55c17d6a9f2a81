#include "files/store/safe_save.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <vector>

namespace orv {

namespace {

// The most of an existing file that an in-place save holds in memory to put back should the
// writing fail. A program file is at most 12 KB and a picture a few; a larger file is left alone
// rather than risked.
constexpr std::size_t kKeptBytesLimit = 16 * 1024 * 1024;

// Set-user-id and set-group-id: the permission bits that writing to a file clears.
constexpr unsigned kSetIdBits = 06000;

// Holds back, while it lives, the signals that could end the process in the middle of a step that
// must be whole as a signal handler sees it; one that comes meanwhile is handled once it ends. The
// signals that a fault raises where it happens are left alone: held back, they would not wait.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigfillset(&held);
    for (const int sig : {SIGBUS, SIGFPE, SIGILL, SIGSEGV}) sigdelset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

// The new file of the save under way, where a signal handler can find it: its name is recorded in
// the step that makes the file and forgotten in the step that renames or removes it, so a handler
// never misses the file nor removes a name that is no longer the save's own.
struct OwnedTemp {
  std::array<char, PATH_MAX> name{};  // NUL-terminated
  volatile sig_atomic_t owned = 0;
};
OwnedTemp ownedTemp;

// A new file beside `path`, its name recorded for RemoveUnfinishedSave. A name too long to record
// (longer than any path the system opens) is not, and the file stays should a signal come.
FileStatus MakeTemp(FileSystem& fs, const std::string& path, FileHandle& file,
                    std::string& tempPath) {
  const SignalsHeld held;
  const FileStatus made = fs.CreateTemp(path, file, tempPath);
  if (made.ok() && tempPath.size() < ownedTemp.name.size()) {
    *std::copy(tempPath.begin(), tempPath.end(), ownedTemp.name.begin()) = '\0';
    ownedTemp.owned = 1;
  }
  return made;
}

// Removes the new file again (best effort; the old file is untouched either way).
void DropTemp(FileSystem& fs, const std::string& tempPath) {
  const SignalsHeld held;
  (void)fs.Remove(tempPath);
  ownedTemp.owned = 0;
}

// Renames the new file over the old one. Once it is in place the file holds the body: the body
// hears it in the same step, before a signal could ask.
FileStatus PlaceTemp(FileSystem& fs, const std::string& tempPath, const std::string& path,
                     const FileBody& body) {
  const SignalsHeld held;
  const FileStatus renamed = fs.Rename(tempPath, path);
  if (renamed.ok()) {
    ownedTemp.owned = 0;
    if (body.placed) body.placed();
  }
  return renamed;
}

// The body into a new file, flushed to the disk and closed; false when any of it failed (the
// file is closed all the same). An existing file's owner and group are taken over first, and its
// permission bits only once the body is written: a change of owner and a write both clear the
// set-user-id and set-group-id bits.
enum class TempWrite { kWritten, kOwnerRefused, kFailed };
TempWrite WriteTemp(FileSystem& fs, FileHandle file, const FileBody& body, const FileInfo* keep) {
  if (keep != nullptr && !fs.SetOwner(file, keep->owner, keep->group).ok()) {
    (void)fs.Close(file);
    return TempWrite::kOwnerRefused;
  }
  bool ok = body.write(fs, file);
  ok = ok && (keep == nullptr || fs.SetMode(file, keep->mode).ok()) && fs.Sync(file).ok();
  // A close can be where a late write error shows, so it counts as part of the writing.
  ok = fs.Close(file).ok() && ok;
  return ok ? TempWrite::kWritten : TempWrite::kFailed;
}

// Whether the file holds exactly `bytes` again, flushed to the disk.
bool PutBack(FileSystem& fs, FileHandle file, const std::vector<uint8_t>& bytes) {
  return fs.Rewind(file).ok() && fs.WriteBytes(file, bytes).ok() &&
         fs.Truncate(file, bytes.size()).ok() && fs.Sync(file).ok();
}

// Writes the body over the file itself, so that it keeps its identity: every name, the owner,
// the group, the permission bits. What it held is read first and written back should any step
// fail, so a failed save still leaves what the file held; a signal that would end the process
// meanwhile is held back until the file is whole again.
SaveOutcome RewriteInPlace(FileSystem& fs, const std::string& path, const FileBody& body,
                           const FileInfo& info) {
  FileHandle file = kNoFile;
  if (!fs.OpenReadWrite(path, file).ok()) return SaveOutcome::kWriteFailed;
  std::vector<uint8_t> old;
  if (!fs.ReadAll(file, old, kKeptBytesLimit).ok()) {
    (void)fs.Close(file);  // nothing has been written yet
    return SaveOutcome::kWriteFailed;
  }
  // Writing clears the set-id bits; the file's owner may put them back, anyone else may not, and
  // the save does not fail for it.
  const auto keepSetIdBits = [&] {
    if ((info.mode & kSetIdBits) != 0) (void)fs.SetMode(file, info.mode);
  };
  // The file is half new while it is written over: an ending signal waits until it is wholly new
  // again, or wholly old once more.
  const SignalsHeld held;
  bool written =
      fs.Rewind(file).ok() && body.write(fs, file) && fs.Truncate(file, body.length).ok();
  if (written) keepSetIdBits();
  written = written && fs.Sync(file).ok();
  if (!written) {
    // Should even this fail there is nothing more to try; the save says it failed either way.
    (void)PutBack(fs, file, old);
    keepSetIdBits();
    (void)fs.Close(file);
    return SaveOutcome::kWriteFailed;
  }
  if (body.placed) body.placed();
  // The new body is on the disk already; a close that fails now cannot take it back.
  (void)fs.Close(file);
  return SaveOutcome::kSaved;
}

// A rename that the directory refuses (a sticky directory, a file that is not ours), as against
// one that failed on the way.
bool Refused(FileStatus status) { return status.error() == EPERM || status.error() == EACCES; }

}  // namespace

SaveOutcome SaveFile(FileSystem& fs, const std::string& name, const FileBody& body) {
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
  // A file with further names would lose them to a new file: those names keep what it held.
  if (exists && info.links > 1) return RewriteInPlace(fs, path, body, info);

  FileHandle file = kNoFile;
  std::string tempPath;
  if (!MakeTemp(fs, path, file, tempPath).ok()) {
    // No new file can be made beside it (a directory that may not be written, a full disk), but
    // the file itself may be written.
    if (exists) return RewriteInPlace(fs, path, body, info);
    return SaveOutcome::kNotCreated;
  }
  switch (WriteTemp(fs, file, body, exists ? &info : nullptr)) {
    case TempWrite::kWritten: break;
    case TempWrite::kOwnerRefused:
      // A new file would not be the owner's, or not in the file's group.
      DropTemp(fs, tempPath);
      return RewriteInPlace(fs, path, body, info);
    case TempWrite::kFailed: DropTemp(fs, tempPath); return SaveOutcome::kWriteFailed;
  }
  if (const FileStatus renamed = PlaceTemp(fs, tempPath, path, body); !renamed.ok()) {
    DropTemp(fs, tempPath);
    if (exists && Refused(renamed)) return RewriteInPlace(fs, path, body, info);
    return SaveOutcome::kWriteFailed;
  }
  // The new file is in place; should the directory not reach the disk now, it will later.
  (void)fs.SyncDirectory(path);
  return SaveOutcome::kSaved;
}

SaveOutcome SaveFile(FileSystem& fs, const std::string& name, std::span<const uint8_t> bytes) {
  return SaveFile(fs, name, {bytes.size(), [bytes](FileSystem& to, FileHandle file) {
                               return to.WriteBytes(file, bytes).ok();
                             }});
}

FileStatus CheckSavable(FileSystem& fs, const std::string& name) {
  std::string path;
  if (!fs.ResolveLink(name, path).ok()) path = name;
  FileHandle file = kNoFile;
  const FileStatus opened = fs.OpenReadWrite(path, file);
  if (opened.ok()) {
    (void)fs.Close(file);
    return {};
  }
  if (opened.error() != ENOENT) return opened;
  std::string tempPath;
  if (const FileStatus made = MakeTemp(fs, path, file, tempPath); !made.ok()) return made;
  (void)fs.Close(file);
  DropTemp(fs, tempPath);
  return {};
}

void RemoveUnfinishedSave() {
  if (ownedTemp.owned == 0) return;
  ::unlink(ownedTemp.name.data());
  ownedTemp.owned = 0;
}

}  // namespace orv
