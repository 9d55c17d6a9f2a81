/*
 * Decides for each call whether a planned fault fires, lets a failing byte write leave part of its
 * data behind, and turns the log of calls into text that a test can compare.
 */
#include "support/faulty_file_system.h"

namespace orv {

// Plans are searched in the order they were added, and a call counts down the matching ones it
// passes until one fires. Two one-off plans with skip 1 both drop to 0 on the first call, then
// fail the second and the third.
int FaultyFileSystem::Refuse(FileCall call) {
  ++calls_[static_cast<int>(call)];
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->call != call) continue;
    if (it->skip > 0) {
      --it->skip;
      continue;
    }
    // Copied first, because erasing the plan invalidates the iterator.
    const int error = it->error;
    if (!it->sticky) faults_.erase(it);
    return error;
  }
  return 0;
}

FileStatus FaultyFileSystem::WriteBytes(FileHandle file, std::span<const uint8_t> bytes) {
  FileStatus status;
  // Half rounds down: 5 bytes leave 2, a single byte leaves none. The inner layer's own result is
  // dropped in favour of the planned error.
  if (int e = Refuse(FileCall::kWriteBytes)) {
    (void)inner().WriteBytes(file, bytes.first(bytes.size() / 2));
    status = FileStatus(e);
  } else {
    status = inner().WriteBytes(file, bytes);
  }
  Seen(FileCall::kWriteBytes, status);
  return status;
}

std::string FaultyFileSystem::CallsInOrder() const {
  std::string text;
  for (FileCall call : log_) {
    if (!text.empty()) text += ' ';
    text += FileCallName(call);
  }
  return text;
}

std::string_view FileCallName(FileCall call) {
  switch (call) {
    case FileCall::kOpenRead: return "open-read";
    case FileCall::kOpenReadWrite: return "open-rw";
    case FileCall::kCreateTemp: return "create-temp";
    case FileCall::kReadRecord: return "read-record";
    case FileCall::kWriteRecord: return "write-record";
    case FileCall::kAtEnd: return "at-end";
    case FileCall::kGetInfo: return "get-info";
    case FileCall::kSetMode: return "set-mode";
    case FileCall::kSetOwner: return "set-owner";
    case FileCall::kReadAll: return "read-all";
    case FileCall::kRewind: return "rewind";
    case FileCall::kWriteBytes: return "write-bytes";
    case FileCall::kTruncate: return "truncate";
    case FileCall::kSync: return "sync";
    case FileCall::kClose: return "close";
    case FileCall::kRename: return "rename";
    case FileCall::kRemove: return "remove";
    case FileCall::kSyncDirectory: return "sync-directory";
    case FileCall::kFindFirst: return "find-first";
    case FileCall::kFindNext: return "find-next";
    case FileCall::kResolveLink: return "resolve-link";
    case FileCall::kKindOf: return "kind-of";
  }
  return "?";
}

}  // namespace orv
