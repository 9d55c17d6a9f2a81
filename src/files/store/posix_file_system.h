// The file layer over POSIX. It keeps no state: a handle is the file descriptor itself.
#pragma once

#include "files/store/file_system.h"

namespace orv {

class PosixFileSystem final : public FileSystem {
 public:
  FileStatus OpenRead(const std::string& path, FileHandle& file) override;
  FileStatus OpenReadWrite(const std::string& path, FileHandle& file) override;
  // The new file is ".NAME.XXXXXX" beside NAME. Those of NAME that a process killed in mid-save
  // left there (this user's ordinary files of exactly that pattern, untouched for ten minutes)
  // are removed first.
  FileStatus CreateTemp(const std::string& besidePath, FileHandle& file,
                        std::string& tempPath) override;
  FileStatus ReadRecord(FileHandle file, Record& record) override;
  FileStatus WriteRecord(FileHandle file, const Record& record) override;
  FileStatus AtEnd(FileHandle file, bool& atEnd) override;
  FileStatus ReadAll(FileHandle file, std::vector<uint8_t>& bytes, std::size_t limit) override;
  FileStatus Rewind(FileHandle file) override;
  FileStatus WriteBytes(FileHandle file, std::span<const uint8_t> bytes) override;
  FileStatus Truncate(FileHandle file, std::size_t length) override;
  FileStatus GetInfo(FileHandle file, FileInfo& info) override;
  FileStatus SetMode(FileHandle file, unsigned mode) override;
  FileStatus SetOwner(FileHandle file, unsigned owner, unsigned group) override;
  FileStatus Sync(FileHandle file) override;
  FileStatus Close(FileHandle file) override;
  FileStatus Rename(const std::string& from, const std::string& to) override;
  FileStatus Remove(const std::string& path) override;
  FileStatus SyncDirectory(const std::string& path) override;
  FileStatus FindFirst(const std::string& mask, FindState& state, std::string& name) override;
  FileStatus FindNext(FindState& state, std::string& name) override;
  FileStatus ResolveLink(const std::string& path, std::string& resolved) override;
  FileStatus KindOf(const std::string& path, FileKind& kind) override;
};

}  // namespace orv
