/*
 * Serves one span of bytes as a read-only file with a single read position, which each open puts
 * back to the start.
 */
#include "files/store/memory_file.h"

#include <cerrno>
#include <cstring>

namespace orv {

FileStatus MemoryFile::OpenRead(const std::string& path, FileHandle& file) {
  file = kNoFile;
  if (!name_.empty() && path != name_) return FileStatus(ENOENT);
  at_ = 0;
  open_ = true;
  file = kHandle;
  return {};
}

FileStatus MemoryFile::ReadRecord(FileHandle file, Record& record) {
  if (!Mine(file)) return FileStatus(EBADF);
  // The subtraction cannot wrap, since `at_` never passes the size. With 10 bytes, the third read
  // finds 2 left, fails and moves to 10, so AtEnd then says true.
  if (bytes_.size() - at_ < record.size()) {
    at_ = bytes_.size();
    return FileStatus(ENODATA);  // the file ends inside the record
  }
  std::memcpy(record.data(), bytes_.data() + at_, record.size());
  at_ += record.size();
  return {};
}

FileStatus MemoryFile::AtEnd(FileHandle file, bool& atEnd) {
  if (!Mine(file)) return FileStatus(EBADF);
  atEnd = at_ >= bytes_.size();
  return {};
}

FileStatus MemoryFile::Close(FileHandle file) {
  if (!Mine(file)) return FileStatus(EBADF);
  open_ = false;
  return {};
}

FileStatus MemoryFile::Other() {
  ++otherCalls_;
  return FileStatus(EROFS);
}

}  // namespace orv
