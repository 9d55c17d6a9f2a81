#include "support/faulty_file_system.h"

namespace orv {

int FaultyFileSystem::Injected(FileCall call) {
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

namespace {

// A failed open or create hands out no file, as the real layer does.
FileStatus Refused(FileHandle& file, int error) {
  file = kNoFile;
  return FileStatus(error);
}

}  // namespace

FileStatus FaultyFileSystem::OpenRead(const std::string& path, FileHandle& file) {
  if (int e = Injected(FileCall::kOpenRead)) return Refused(file, e);
  return inner_.OpenRead(path, file);
}

FileStatus FaultyFileSystem::OpenReadWrite(const std::string& path, FileHandle& file) {
  if (int e = Injected(FileCall::kOpenReadWrite)) return Refused(file, e);
  return inner_.OpenReadWrite(path, file);
}

FileStatus FaultyFileSystem::CreateTemp(const std::string& besidePath, FileHandle& file,
                                        std::string& tempPath) {
  if (int e = Injected(FileCall::kCreateTemp)) return Refused(file, e);
  return inner_.CreateTemp(besidePath, file, tempPath);
}

FileStatus FaultyFileSystem::ReadRecord(FileHandle file, Record& record) {
  if (int e = Injected(FileCall::kReadRecord)) return FileStatus(e);
  return inner_.ReadRecord(file, record);
}

FileStatus FaultyFileSystem::WriteRecord(FileHandle file, const Record& record) {
  if (int e = Injected(FileCall::kWriteRecord)) return FileStatus(e);
  return inner_.WriteRecord(file, record);
}

FileStatus FaultyFileSystem::AtEnd(FileHandle file, bool& atEnd) {
  if (int e = Injected(FileCall::kAtEnd)) return FileStatus(e);
  return inner_.AtEnd(file, atEnd);
}

FileStatus FaultyFileSystem::ReadAll(FileHandle file, std::vector<uint8_t>& bytes,
                                     std::size_t limit) {
  if (int e = Injected(FileCall::kReadAll)) return FileStatus(e);
  return inner_.ReadAll(file, bytes, limit);
}

FileStatus FaultyFileSystem::Rewind(FileHandle file) {
  if (int e = Injected(FileCall::kRewind)) return FileStatus(e);
  return inner_.Rewind(file);
}

FileStatus FaultyFileSystem::WriteBytes(FileHandle file, std::span<const uint8_t> bytes) {
  if (int e = Injected(FileCall::kWriteBytes)) {
    (void)inner_.WriteBytes(file, bytes.first(bytes.size() / 2));
    return FileStatus(e);
  }
  return inner_.WriteBytes(file, bytes);
}

FileStatus FaultyFileSystem::Truncate(FileHandle file, std::size_t length) {
  if (int e = Injected(FileCall::kTruncate)) return FileStatus(e);
  return inner_.Truncate(file, length);
}

FileStatus FaultyFileSystem::GetInfo(FileHandle file, FileInfo& info) {
  if (int e = Injected(FileCall::kGetInfo)) return FileStatus(e);
  return inner_.GetInfo(file, info);
}

FileStatus FaultyFileSystem::SetMode(FileHandle file, unsigned mode) {
  if (int e = Injected(FileCall::kSetMode)) return FileStatus(e);
  return inner_.SetMode(file, mode);
}

FileStatus FaultyFileSystem::SetOwner(FileHandle file, unsigned owner, unsigned group) {
  if (int e = Injected(FileCall::kSetOwner)) return FileStatus(e);
  return inner_.SetOwner(file, owner, group);
}

FileStatus FaultyFileSystem::Sync(FileHandle file) {
  if (int e = Injected(FileCall::kSync)) return FileStatus(e);
  return inner_.Sync(file);
}

// A close that is made to fail still releases the file underneath, as close() does.
FileStatus FaultyFileSystem::Close(FileHandle file) {
  const int e = Injected(FileCall::kClose);
  const FileStatus closed = inner_.Close(file);
  return e ? FileStatus(e) : closed;
}

FileStatus FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  if (int e = Injected(FileCall::kRename)) return FileStatus(e);
  return inner_.Rename(from, to);
}

FileStatus FaultyFileSystem::Remove(const std::string& path) {
  if (int e = Injected(FileCall::kRemove)) return FileStatus(e);
  return inner_.Remove(path);
}

FileStatus FaultyFileSystem::SyncDirectory(const std::string& path) {
  if (int e = Injected(FileCall::kSyncDirectory)) return FileStatus(e);
  return inner_.SyncDirectory(path);
}

FileStatus FaultyFileSystem::FindFirst(const std::string& mask, FindState& state,
                                       std::string& name) {
  if (int e = Injected(FileCall::kFindFirst)) return FileStatus(e);
  return inner_.FindFirst(mask, state, name);
}

FileStatus FaultyFileSystem::FindNext(FindState& state, std::string& name) {
  if (int e = Injected(FileCall::kFindNext)) return FileStatus(e);
  return inner_.FindNext(state, name);
}

FileStatus FaultyFileSystem::ResolveLink(const std::string& path, std::string& resolved) {
  if (int e = Injected(FileCall::kResolveLink)) return FileStatus(e);
  return inner_.ResolveLink(path, resolved);
}

}  // namespace orv
