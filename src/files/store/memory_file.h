// One program file held in memory and offered through the file layer, so that bytes read from
// anywhere (standard input, a pipe, a fuzzer's input) are loaded exactly as the simulator loads a
// file. It can only be opened for reading; every other call fails and is counted, so that a caller
// can tell that a load asked for nothing else.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "files/store/file_system.h"

namespace orv {

class MemoryFile final : public FileSystem {
 public:
  // `name`: the one name it answers to (any other is missing); empty: it answers to every name.
  explicit MemoryFile(std::span<const uint8_t> bytes, std::string name = {})
      : bytes_(bytes), name_(std::move(name)) {}

  bool open() const { return open_; }
  // Calls a load never makes.
  int otherCalls() const { return otherCalls_; }

  FileStatus OpenRead(const std::string& path, FileHandle& file) override;
  FileStatus ReadRecord(FileHandle file, Record& record) override;
  FileStatus AtEnd(FileHandle file, bool& atEnd) override;
  FileStatus Close(FileHandle file) override;

  FileStatus OpenReadWrite(const std::string&, FileHandle& file) override { return Other(file); }
  FileStatus CreateTemp(const std::string&, FileHandle& file, std::string&) override {
    return Other(file);
  }
  FileStatus WriteRecord(FileHandle, const Record&) override { return Other(); }
  FileStatus ReadAll(FileHandle, std::vector<uint8_t>&, std::size_t) override { return Other(); }
  FileStatus Rewind(FileHandle) override { return Other(); }
  FileStatus WriteBytes(FileHandle, std::span<const uint8_t>) override { return Other(); }
  FileStatus Truncate(FileHandle, std::size_t) override { return Other(); }
  FileStatus GetInfo(FileHandle, FileInfo&) override { return Other(); }
  FileStatus SetMode(FileHandle, unsigned) override { return Other(); }
  FileStatus SetOwner(FileHandle, unsigned, unsigned) override { return Other(); }
  FileStatus Sync(FileHandle) override { return Other(); }
  FileStatus Rename(const std::string&, const std::string&) override { return Other(); }
  FileStatus Remove(const std::string&) override { return Other(); }
  FileStatus SyncDirectory(const std::string&) override { return Other(); }
  FileStatus FindFirst(const std::string&, FindState&, std::string&) override { return Other(); }
  FileStatus FindNext(FindState&, std::string&) override { return Other(); }
  FileStatus ResolveLink(const std::string&, std::string&) override { return Other(); }
  FileStatus KindOf(const std::string&, FileKind&) override { return Other(); }

 private:
  static constexpr FileHandle kHandle = 3;
  bool Mine(FileHandle file) const { return open_ && file == kHandle; }
  FileStatus Other();
  FileStatus Other(FileHandle& file) {
    file = kNoFile;
    return Other();
  }

  std::span<const uint8_t> bytes_;
  std::string name_;
  std::size_t at_ = 0;
  bool open_ = false;
  int otherCalls_ = 0;
};

}  // namespace orv
