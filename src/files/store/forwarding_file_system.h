// A file layer that passes every call on to another one. The layers that watch or disturb the
// calls build on it: the failing layer of the tests and the fuzzers, and the recorder that keeps
// the reason a save failed for a message.
#pragma once

#include "files/store/file_system.h"

namespace orv {

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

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
  FileStatus KindOf(const std::string& path, FileKind& kind) override;

 protected:
  ~ForwardingFileSystem() override = default;

  // Before each call: an error number to answer with instead of making the call, or 0 to make it.
  // A refused open hands out no file; a refused close still closes the file underneath, as
  // close() does.
  virtual int Refuse(FileCall /*call*/) { return 0; }
  // After each call, made or refused: its outcome.
  virtual void Seen(FileCall /*call*/, FileStatus /*status*/) {}

  FileSystem& inner() { return inner_; }

 private:
  template <typename Make>
  FileStatus Pass(FileCall call, Make make) {
    const int refused = Refuse(call);
    const FileStatus status = refused != 0 ? FileStatus(refused) : make();
    Seen(call, status);
    return status;
  }
  template <typename Make>
  FileStatus Open(FileCall call, FileHandle& file, Make make) {
    file = kNoFile;
    return Pass(call, make);
  }

  FileSystem& inner_;
};

// Keeps the error of the last call that failed: why a save failed, for its message.
class ErrorRecorder final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  int lastError() const { return lastError_; }

 protected:
  void Seen(FileCall /*call*/, FileStatus status) override {
    if (!status.ok()) lastError_ = status.error();
  }

 private:
  int lastError_ = 0;
};

}  // namespace orv
