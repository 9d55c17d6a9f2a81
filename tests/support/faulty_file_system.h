// A file layer for tests and the fuzzer: it passes every call on to another layer, counts the calls
// by kind, and makes the ones it was told to fail report an error instead of running. A write of
// bytes that is made to fail writes the first half of them first, as a disk that fills up would.
#pragma once

#include <array>
#include <cerrno>
#include <vector>

#include "files/store/file_system.h"

namespace orv {

class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  // The call of kind `call` after `skip` more successful ones fails with `error`; with `sticky`
  // every later call of that kind fails too.
  void Fail(FileCall call, int skip = 0, int error = EIO, bool sticky = false) {
    faults_.push_back({call, skip, error, sticky});
  }
  void ClearFaults() { faults_.clear(); }
  // How many calls of a kind were made, the failed ones included.
  int Calls(FileCall call) const { return calls_[static_cast<int>(call)]; }

  FileStatus OpenRead(const std::string& path, FileHandle& file) override;
  FileStatus OpenReadWrite(const std::string& path, FileHandle& file) override;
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

 private:
  struct Fault {
    FileCall call;
    int skip;
    int error;
    bool sticky;
  };
  // Counts the call and answers whether it is to fail, and with what.
  int Injected(FileCall call);

  FileSystem& inner_;
  std::vector<Fault> faults_;
  std::array<int, kFileCallCount> calls_{};
};

}  // namespace orv
