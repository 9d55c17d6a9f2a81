// The file services the program needs, as one thin layer: open, create, read and write whole
// 4-byte records, end of file, close, the pieces of a safe save (a temporary file beside the
// target, flush to disk, rename, permission bits and ownership, remove; for a file that cannot be
// replaced, reading it whole and writing it over in place) and a directory search with a mask.
// Every call reports an error result; nothing above this layer touches the platform's files
// directly, so tests and the fuzzer can put any failure in its way.
//
// Paths are the platform's own (UTF-8); the callers convert the program's CP437 texts first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orv {

// The outcome of one call: no error, or the platform's error number.
class [[nodiscard]] FileStatus {
 public:
  constexpr FileStatus() = default;
  constexpr explicit FileStatus(int error) : error_(error) {}
  constexpr bool ok() const { return error_ == 0; }
  constexpr int error() const { return error_; }

 private:
  int error_ = 0;
};

constexpr std::size_t kRecordBytes = 4;
using Record = std::array<uint8_t, kRecordBytes>;

// An open file, as the layer hands it out.
using FileHandle = int;
constexpr FileHandle kNoFile = -1;

// What a directory search found, sorted; FindNext walks it.
struct FindState {
  std::vector<std::string> names;
  std::size_t next = 0;
};

// What a save needs to know of an existing file to decide whether a new file may take its place.
struct FileInfo {
  unsigned mode = 0;   // the permission bits
  unsigned links = 1;  // how many names the file has
  unsigned owner = 0;
  unsigned group = 0;
};

// What a name stands for.
enum class FileKind { kOrdinary, kDirectory, kDevice, kPipe, kOther };

// The calls, by name, so a test can pick the one to fail.
enum class FileCall {
  kOpenRead,
  kOpenReadWrite,
  kCreateTemp,
  kReadRecord,
  kWriteRecord,
  kAtEnd,
  kGetInfo,
  kSetMode,
  kSetOwner,
  kReadAll,
  kRewind,
  kWriteBytes,
  kTruncate,
  kSync,
  kClose,
  kRename,
  kRemove,
  kSyncDirectory,
  kFindFirst,
  kFindNext,
  kResolveLink,
  kKindOf,
};
constexpr int kFileCallCount = static_cast<int>(FileCall::kKindOf) + 1;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // An existing ordinary file, for reading only. A directory is refused with EISDIR, anything else
  // that is not an ordinary file (a device, a FIFO) with EINVAL.
  virtual FileStatus OpenRead(const std::string& path, FileHandle& file) = 0;
  // An existing ordinary file, for reading and writing: it fails for a file that may not be
  // written, which is how a save learns that it may not replace it.
  virtual FileStatus OpenReadWrite(const std::string& path, FileHandle& file) = 0;
  // A new, empty file with a name of its own in the directory of `besidePath`, with the permission
  // bits a newly created file gets. Its name goes to `tempPath`.
  virtual FileStatus CreateTemp(const std::string& besidePath, FileHandle& file,
                                std::string& tempPath) = 0;

  // One whole record; a file that ends inside the record is an error.
  virtual FileStatus ReadRecord(FileHandle file, Record& record) = 0;
  virtual FileStatus WriteRecord(FileHandle file, const Record& record) = 0;
  // Whether the file has no byte left to read. Judged by reading, not by the size the file
  // reports, which is 0 for many files that have content (/proc) and too much for others (/sys).
  virtual FileStatus AtEnd(FileHandle file, bool& atEnd) = 0;

  // Every byte of an open file, from its first to its real end, whatever size it reports; an
  // error (EFBIG) when it holds more than `limit` bytes. The position of the file stays.
  virtual FileStatus ReadAll(FileHandle file, std::vector<uint8_t>& bytes, std::size_t limit) = 0;
  // The next read or write starts at the first byte.
  virtual FileStatus Rewind(FileHandle file) = 0;
  virtual FileStatus WriteBytes(FileHandle file, std::span<const uint8_t> bytes) = 0;
  // Cuts the file, or fills it with zeros, to `length` bytes.
  virtual FileStatus Truncate(FileHandle file, std::size_t length) = 0;

  // The permission bits, link count, owner and group of an open file.
  virtual FileStatus GetInfo(FileHandle file, FileInfo& info) = 0;
  virtual FileStatus SetMode(FileHandle file, unsigned mode) = 0;
  // Fails where the process may not give the file that owner and group.
  virtual FileStatus SetOwner(FileHandle file, unsigned owner, unsigned group) = 0;
  // Everything written so far is on the disk.
  virtual FileStatus Sync(FileHandle file) = 0;
  virtual FileStatus Close(FileHandle file) = 0;

  // Puts `from` in the place of `to` in one step.
  virtual FileStatus Rename(const std::string& from, const std::string& to) = 0;
  virtual FileStatus Remove(const std::string& path) = 0;
  // The directory of `path` records its entries on the disk.
  virtual FileStatus SyncDirectory(const std::string& path) = 0;

  // The ordinary files that match `mask` (a directory part, then a pattern with "*" and "?"),
  // without names that start with a dot, in name order. The first name goes to `name`; an error
  // when there is none.
  virtual FileStatus FindFirst(const std::string& mask, FindState& state, std::string& name) = 0;
  // The next name of the same search; an error when there is no further name.
  virtual FileStatus FindNext(FindState& state, std::string& name) = 0;

  // The file that `path` names in the end: for a symbolic link the file it points to, so that a
  // save replaces that file and keeps the link; otherwise `path` itself.
  virtual FileStatus ResolveLink(const std::string& path, std::string& resolved) = 0;

  // What `path` names, a link followed, told without opening it: so that what OpenRead refuses
  // can be named. An error (ENOENT) when nothing has that name.
  virtual FileStatus KindOf(const std::string& path, FileKind& kind) = 0;
};

}  // namespace orv
