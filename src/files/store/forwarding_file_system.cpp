/*
 * Hands every file call to the layer underneath, wrapped in a lambda so that the hooks of the
 * class can stand around it. Pass asks Refuse first, runs the lambda only on 0, and gives Seen the
 * same status the caller gets. The calls that hand out a file go through Open, which sets the
 * handle to kNoFile before Pass begins. Close spells the steps out itself, because its inner call
 * must run whatever Refuse answers.
 */
#include "files/store/forwarding_file_system.h"

namespace orv {

FileStatus ForwardingFileSystem::OpenRead(const std::string& path, FileHandle& file) {
  // The lambda holds references to the arguments; they stay valid because Open runs it, if at all,
  // before returning.
  return Open(FileCall::kOpenRead, file, [&] { return inner_.OpenRead(path, file); });
}

FileStatus ForwardingFileSystem::OpenReadWrite(const std::string& path, FileHandle& file) {
  return Open(FileCall::kOpenReadWrite, file, [&] { return inner_.OpenReadWrite(path, file); });
}

FileStatus ForwardingFileSystem::CreateTemp(const std::string& besidePath, FileHandle& file,
                                            std::string& tempPath) {
  // On a refusal only `file` is reset; `tempPath` keeps what the caller had in it.
  return Open(FileCall::kCreateTemp, file,
              [&] { return inner_.CreateTemp(besidePath, file, tempPath); });
}

FileStatus ForwardingFileSystem::ReadRecord(FileHandle file, Record& record) {
  return Pass(FileCall::kReadRecord, [&] { return inner_.ReadRecord(file, record); });
}

FileStatus ForwardingFileSystem::WriteRecord(FileHandle file, const Record& record) {
  // One call for the hooks even where the inner layer writes a record through its own WriteBytes,
  // since that inner call does not come back through here.
  return Pass(FileCall::kWriteRecord, [&] { return inner_.WriteRecord(file, record); });
}

FileStatus ForwardingFileSystem::AtEnd(FileHandle file, bool& atEnd) {
  // A refusal leaves `atEnd` as it was, so the status must be looked at before the flag.
  return Pass(FileCall::kAtEnd, [&] { return inner_.AtEnd(file, atEnd); });
}

FileStatus ForwardingFileSystem::ReadAll(FileHandle file, std::vector<uint8_t>& bytes,
                                         std::size_t limit) {
  return Pass(FileCall::kReadAll, [&] { return inner_.ReadAll(file, bytes, limit); });
}

FileStatus ForwardingFileSystem::Rewind(FileHandle file) {
  return Pass(FileCall::kRewind, [&] { return inner_.Rewind(file); });
}

FileStatus ForwardingFileSystem::WriteBytes(FileHandle file, std::span<const uint8_t> bytes) {
  return Pass(FileCall::kWriteBytes, [&] { return inner_.WriteBytes(file, bytes); });
}

FileStatus ForwardingFileSystem::Truncate(FileHandle file, std::size_t length) {
  return Pass(FileCall::kTruncate, [&] { return inner_.Truncate(file, length); });
}

FileStatus ForwardingFileSystem::GetInfo(FileHandle file, FileInfo& info) {
  return Pass(FileCall::kGetInfo, [&] { return inner_.GetInfo(file, info); });
}

FileStatus ForwardingFileSystem::SetMode(FileHandle file, unsigned mode) {
  return Pass(FileCall::kSetMode, [&] { return inner_.SetMode(file, mode); });
}

FileStatus ForwardingFileSystem::SetOwner(FileHandle file, unsigned owner, unsigned group) {
  return Pass(FileCall::kSetOwner, [&] { return inner_.SetOwner(file, owner, group); });
}

FileStatus ForwardingFileSystem::Sync(FileHandle file) {
  return Pass(FileCall::kSync, [&] { return inner_.Sync(file); });
}

FileStatus ForwardingFileSystem::Close(FileHandle file) {
  const int refused = Refuse(FileCall::kClose);
  const FileStatus closed = inner_.Close(file);
  // The refusal outranks the real result: with 5 from Refuse and a successful inner close the
  // caller gets 5, and with both failing the inner error is dropped.
  const FileStatus status = refused != 0 ? FileStatus(refused) : closed;
  Seen(FileCall::kClose, status);
  return status;
}

FileStatus ForwardingFileSystem::Rename(const std::string& from, const std::string& to) {
  return Pass(FileCall::kRename, [&] { return inner_.Rename(from, to); });
}

FileStatus ForwardingFileSystem::Remove(const std::string& path) {
  return Pass(FileCall::kRemove, [&] { return inner_.Remove(path); });
}

FileStatus ForwardingFileSystem::SyncDirectory(const std::string& path) {
  return Pass(FileCall::kSyncDirectory, [&] { return inner_.SyncDirectory(path); });
}

FileStatus ForwardingFileSystem::FindFirst(const std::string& mask, FindState& state,
                                           std::string& name) {
  return Pass(FileCall::kFindFirst, [&] { return inner_.FindFirst(mask, state, name); });
}

FileStatus ForwardingFileSystem::FindNext(FindState& state, std::string& name) {
  // The end of a listing is a failed status too (ENOENT from the POSIX layer), so Seen gets it
  // like an error.
  return Pass(FileCall::kFindNext, [&] { return inner_.FindNext(state, name); });
}

FileStatus ForwardingFileSystem::ResolveLink(const std::string& path, std::string& resolved) {
  return Pass(FileCall::kResolveLink, [&] { return inner_.ResolveLink(path, resolved); });
}

FileStatus ForwardingFileSystem::KindOf(const std::string& path, FileKind& kind) {
  return Pass(FileCall::kKindOf, [&] { return inner_.KindOf(path, kind); });
}

}  // namespace orv
