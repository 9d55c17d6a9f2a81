#include "tools/tur/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "tools/tur/messages.h"

namespace orv::tur {
namespace {

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that `path` names in the end: through a symbolic link the file it points to; a link to
// nowhere is replaced itself.
std::string Resolved(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string resolved = real;
  std::free(real);
  return resolved;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  std::size_t put = 0;
  while (put < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    put += static_cast<std::size_t>(n);
  }
  return true;
}

// The bits a file made by creat(name, 0666) would get.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The permission bits the file at `path` is to have, or why it may not be written there.
std::optional<std::string> ModeFor(const std::string& path, mode_t& mode) {
  mode = NewFileMode();
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      return S_ISDIR(st.st_mode) ? Reason(EISDIR) : "it is not an ordinary file";
    }
    if (::access(path.c_str(), W_OK) != 0) return Reason(errno);
    mode = st.st_mode & 07777;
    return std::nullopt;
  }
  if (errno != ENOENT) return Reason(errno);
  if (::access(DirectoryOf(path).c_str(), W_OK | X_OK) != 0) return Reason(errno);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckWritable(const std::string& name) {
  mode_t mode = 0;
  return ModeFor(Resolved(name), mode);
}

std::optional<std::string> WriteFileAtomically(const std::string& name,
                                               std::span<const uint8_t> bytes) {
  const std::string path = Resolved(name);
  mode_t mode = 0;
  if (auto refused = ModeFor(path, mode)) return refused;

  // A dot name, so that a directory listing never shows a file being written or one cut short.
  std::string temp = DirectoryOf(path) + "/." + BaseOf(path) + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  const bool written = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = !written ? writeError : errno;
    ::unlink(temp.c_str());
    return Reason(error) + "; any file there is left as it was";
  }
  // The new file is in place; should the directory not reach the disk now, it will later.
  const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

}  // namespace orv::tur
