// A file layer for tests and the fuzzer: it passes every call on to another layer, counts the calls
// by kind, keeps their order, and makes the ones it was told to fail report an error instead of
// running. A write of bytes that is made to fail writes the first half of them first, as a disk
// that fills up would.
#pragma once

#include <array>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "files/store/forwarding_file_system.h"

namespace orv {

class FaultyFileSystem final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  // The call of kind `call` after `skip` more successful ones fails with `error`; with `sticky`
  // every later call of that kind fails too.
  void Fail(FileCall call, int skip = 0, int error = EIO, bool sticky = false) {
    faults_.push_back({call, skip, error, sticky});
  }
  void ClearFaults() { faults_.clear(); }
  // How many calls of a kind were made, the failed ones included.
  int Calls(FileCall call) const { return calls_[static_cast<int>(call)]; }
  // Every call since the last ClearLog, in the order they were made, the failed ones included, as
  // their names with a space between: "open-rw get-info close ...".
  std::string CallsInOrder() const;
  void ClearLog() { log_.clear(); }

  FileStatus WriteBytes(FileHandle file, std::span<const uint8_t> bytes) override;

 protected:
  // Counts the call and answers whether it is to fail, and with what.
  int Refuse(FileCall call) override;
  void Seen(FileCall call, FileStatus /*status*/) override { log_.push_back(call); }

 private:
  struct Fault {
    FileCall call;
    int skip;
    int error;
    bool sticky;
  };

  std::vector<Fault> faults_;
  std::array<int, kFileCallCount> calls_{};
  std::vector<FileCall> log_;
};

// A call's name in CallsInOrder.
std::string_view FileCallName(FileCall call);

}  // namespace orv
