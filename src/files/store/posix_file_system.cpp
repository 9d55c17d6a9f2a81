#include "files/store/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "files/store/dos_mask.h"

namespace orv {

namespace {

FileStatus Errno() { return FileStatus(errno != 0 ? errno : EIO); }

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Opens an ordinary file only. O_NONBLOCK keeps a FIFO that happens to carry the name from
// stopping the program in open(); anything but a regular file is then refused.
FileStatus OpenRegular(const std::string& path, int flags, FileHandle& file) {
  file = kNoFile;
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Errno();
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return FileStatus(error);
  }
  // Reads and writes of an ordinary file never block; the flag only mattered for the open.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file = fd;
  return {};
}

// What a temporary name adds to the name it stands beside: a dot before, ".XXXXXX" after.
constexpr std::size_t kTempNameAdds = 8;

// The longest beginning of a file name that has at most `bytes` bytes and does not end inside a
// UTF-8 character; so a temporary name fits where the final one only just does.
std::string ShortenedTo(const std::string& name, std::size_t bytes) {
  if (name.size() <= bytes) return name;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// How old a temporary must be before a save takes it for one that a process killed in mid-save
// left (a save takes a moment; one of another process, still under way, is never that old).
constexpr std::time_t kLeftoverAge = 10 * 60;

// Whether `name` is a temporary that CreateTemp made with `prefix` ("." and the shortened name):
// the prefix, a dot and mkstemp's six letters or digits, and nothing else.
bool IsTempOf(std::string_view name, std::string_view prefix) {
  constexpr std::size_t kRandom = 6;
  if (name.size() != prefix.size() + 1 + kRandom || !name.starts_with(prefix) ||
      name[prefix.size()] != '.') {
    return false;
  }
  const std::string_view random = name.substr(prefix.size() + 1);
  return std::all_of(random.begin(), random.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

// Removes the temporaries of saves of this very name that a process ended beyond any handler's
// reach (SIGKILL, a power cut) left in `dir`: only ordinary files of the exact name pattern, this
// user's, untouched for a while. Anything else, a user's file of a like name included, stays.
void RemoveLeftovers(const std::string& dir, std::string_view prefix) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(d)) {
    if (!IsTempOf(entry->d_name, prefix)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && now - st.st_mtime >= kLeftoverAge) {
      (void)::unlinkat(::dirfd(d), entry->d_name, 0);
    }
  }
  ::closedir(d);
}

// The bits a file made by creat(name, 0666) would get.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool IsListable(int dirFd, const char* name) {
  if (name[0] == '.') return false;
  struct stat st {};
  return ::fstatat(dirFd, name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

FileStatus PosixFileSystem::OpenRead(const std::string& path, FileHandle& file) {
  return OpenRegular(path, O_RDONLY, file);
}

FileStatus PosixFileSystem::OpenReadWrite(const std::string& path, FileHandle& file) {
  return OpenRegular(path, O_RDWR, file);
}

FileStatus PosixFileSystem::CreateTemp(const std::string& besidePath, FileHandle& file,
                                       std::string& tempPath) {
  file = kNoFile;
  // A dot name, so a directory listing never shows a save in progress or one cut short.
  const std::string dir = DirectoryOf(besidePath);
  const std::size_t slash = besidePath.rfind('/');
  const std::string base = slash == std::string::npos ? besidePath : besidePath.substr(slash + 1);
  const std::string prefix = "." + ShortenedTo(base, NAME_MAX - kTempNameAdds);
  RemoveLeftovers(dir, prefix);
  std::string name = dir + "/" + prefix + ".XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return Errno();
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  if (::fchmod(fd, NewFileMode()) != 0) {
    const FileStatus failed = Errno();
    ::close(fd);
    ::unlink(name.c_str());
    return failed;
  }
  file = fd;
  tempPath = std::move(name);
  return {};
}

FileStatus PosixFileSystem::ReadRecord(FileHandle file, Record& record) {
  std::size_t got = 0;
  while (got < record.size()) {
    const ssize_t n = ::read(file, record.data() + got, record.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Errno();
    if (n == 0) return FileStatus(ENODATA);  // the file ends inside the record
    got += static_cast<std::size_t>(n);
  }
  return {};
}

FileStatus PosixFileSystem::WriteRecord(FileHandle file, const Record& record) {
  return WriteBytes(file, record);
}

FileStatus PosixFileSystem::AtEnd(FileHandle file, bool& atEnd) {
  const off_t at = ::lseek(file, 0, SEEK_CUR);
  if (at < 0) return Errno();
  // One byte more, read where the file stands without moving it: the only sure word on its end.
  uint8_t next = 0;
  for (;;) {
    const ssize_t n = ::pread(file, &next, 1, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Errno();
    atEnd = n == 0;
    return {};
  }
}

FileStatus PosixFileSystem::ReadAll(FileHandle file, std::vector<uint8_t>& bytes,
                                    std::size_t limit) {
  bytes.clear();
  std::array<uint8_t, 64 * 1024> chunk{};
  for (;;) {
    const auto at = static_cast<off_t>(bytes.size());
    const ssize_t n = ::pread(file, chunk.data(), chunk.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Errno();
    if (n == 0) return {};
    if (bytes.size() + static_cast<std::size_t>(n) > limit) return FileStatus(EFBIG);
    bytes.insert(bytes.end(), chunk.data(), chunk.data() + n);
  }
}

FileStatus PosixFileSystem::Rewind(FileHandle file) {
  if (::lseek(file, 0, SEEK_SET) != 0) return Errno();
  return {};
}

FileStatus PosixFileSystem::WriteBytes(FileHandle file, std::span<const uint8_t> bytes) {
  std::size_t put = 0;
  while (put < bytes.size()) {
    const ssize_t n = ::write(file, bytes.data() + put, bytes.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Errno();
    put += static_cast<std::size_t>(n);
  }
  return {};
}

FileStatus PosixFileSystem::Truncate(FileHandle file, std::size_t length) {
  for (;;) {
    if (::ftruncate(file, static_cast<off_t>(length)) == 0) return {};
    if (errno != EINTR) return Errno();
  }
}

FileStatus PosixFileSystem::GetInfo(FileHandle file, FileInfo& info) {
  struct stat st {};
  if (::fstat(file, &st) != 0) return Errno();
  info.mode = st.st_mode & 07777;
  info.links = static_cast<unsigned>(st.st_nlink);
  info.owner = st.st_uid;
  info.group = st.st_gid;
  return {};
}

FileStatus PosixFileSystem::SetMode(FileHandle file, unsigned mode) {
  if (::fchmod(file, static_cast<mode_t>(mode)) != 0) return Errno();
  return {};
}

FileStatus PosixFileSystem::SetOwner(FileHandle file, unsigned owner, unsigned group) {
  if (::fchown(file, static_cast<uid_t>(owner), static_cast<gid_t>(group)) != 0) return Errno();
  return {};
}

FileStatus PosixFileSystem::Sync(FileHandle file) {
  if (::fsync(file) != 0) return Errno();
  return {};
}

FileStatus PosixFileSystem::Close(FileHandle file) {
  // Not retried on EINTR: on Linux the descriptor is gone whatever close() says.
  if (::close(file) != 0) return Errno();
  return {};
}

FileStatus PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Errno();
  return {};
}

FileStatus PosixFileSystem::Remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return Errno();
  return {};
}

FileStatus PosixFileSystem::SyncDirectory(const std::string& path) {
  const int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Errno();
  const FileStatus synced = ::fsync(fd) == 0 ? FileStatus() : Errno();
  ::close(fd);
  return synced;
}

FileStatus PosixFileSystem::FindFirst(const std::string& mask, FindState& state,
                                      std::string& name) {
  state = {};
  const MaskParts parts = SplitMask(mask);
  if (parts.pattern.empty()) return FileStatus(ENOENT);
  DIR* dir = ::opendir(parts.directory.c_str());
  if (dir == nullptr) return Errno();
  while (const dirent* entry = ::readdir(dir)) {
    if (!MaskMatches(parts.pattern, entry->d_name)) continue;
    if (IsListable(::dirfd(dir), entry->d_name)) state.names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  std::sort(state.names.begin(), state.names.end(),
            [](const std::string& a, const std::string& b) { return NameLess(a, b); });
  return FindNext(state, name);
}

FileStatus PosixFileSystem::FindNext(FindState& state, std::string& name) {
  if (state.next >= state.names.size()) return FileStatus(ENOENT);
  name = state.names[state.next++];
  return {};
}

FileStatus PosixFileSystem::ResolveLink(const std::string& path, std::string& resolved) {
  resolved = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return Errno();
  if (!S_ISLNK(st.st_mode)) return {};
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return Errno();  // a link to nowhere: the save replaces the link itself
  resolved = real;
  std::free(real);
  return {};
}

FileStatus PosixFileSystem::KindOf(const std::string& path, FileKind& kind) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Errno();
  if (S_ISREG(st.st_mode)) {
    kind = FileKind::kOrdinary;
  } else if (S_ISDIR(st.st_mode)) {
    kind = FileKind::kDirectory;
  } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    kind = FileKind::kDevice;
  } else if (S_ISFIFO(st.st_mode)) {
    kind = FileKind::kPipe;
  } else {
    kind = FileKind::kOther;
  }
  return {};
}

}  // namespace orv
