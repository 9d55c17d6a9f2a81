#include "tools/tur/input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <istream>
#include <ostream>

#include "tools/tur/messages.h"

namespace orv::tur {
namespace {

// Up to one byte more than the limit, to learn whether there was more.
bool ReadBounded(int fd, Input& input, int& error) {
  constexpr std::size_t kWant = kMaxInputBytes + 1;
  input.bytes.resize(kWant);
  std::size_t got = 0;
  while (got < kWant) {
    const ssize_t n = ::read(fd, input.bytes.data() + got, kWant - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  input.truncated = got > kMaxInputBytes;
  input.bytes.resize(std::min(got, kMaxInputBytes));
  return true;
}

}  // namespace

std::optional<std::string> ReadInput(const std::string& name, Context& context, Input& input) {
  input = {};
  if (name == kStandardStream) {
    input.bytes.resize(kMaxInputBytes + 1);
    context.in.read(input.bytes.data(), static_cast<std::streamsize>(input.bytes.size()));
    const auto got = static_cast<std::size_t>(context.in.gcount());
    if (context.in.bad()) return CannotRead(name, "a read error");
    input.truncated = got > kMaxInputBytes;
    input.bytes.resize(std::min(got, kMaxInputBytes));
    return std::nullopt;
  }
  // Any file that can be read will do, a pipe or a device as well as an ordinary file; a
  // directory opens but cannot be read, so it is told by what it is.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return CannotRead(name, Reason(errno));
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else {
    ReadBounded(fd, input, error);
  }
  ::close(fd);
  if (error != 0) return CannotRead(name, Reason(error));
  return std::nullopt;
}

std::optional<std::string> WriteOutput(const std::string& name, std::string_view text,
                                       Context& context) {
  if (name == kStandardStream) {
    context.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    context.out.flush();
    if (!context.out) return CannotWrite(name, "a write error");
    return std::nullopt;
  }
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return CannotWrite(name, Reason(errno));
  int error = 0;
  std::size_t put = 0;
  while (put < text.size()) {
    const ssize_t n = ::write(fd, text.data() + put, text.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    put += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return CannotWrite(name, Reason(error));
  return std::nullopt;
}

}  // namespace orv::tur
