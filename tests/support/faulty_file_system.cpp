#include "support/faulty_file_system.h"

namespace orv {

int FaultyFileSystem::Refuse(FileCall call) {
  ++calls_[static_cast<int>(call)];
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->call != call) continue;
    if (it->skip > 0) {
      --it->skip;
      continue;
    }
    const int error = it->error;
    if (!it->sticky) faults_.erase(it);
    return error;
  }
  return 0;
}

FileStatus FaultyFileSystem::WriteBytes(FileHandle file, std::span<const uint8_t> bytes) {
  if (int e = Refuse(FileCall::kWriteBytes)) {
    (void)inner().WriteBytes(file, bytes.first(bytes.size() / 2));
    return FileStatus(e);
  }
  return inner().WriteBytes(file, bytes);
}

}  // namespace orv
