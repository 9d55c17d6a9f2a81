#include "tools/tur/input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <istream>
#include <ostream>

#include "tools/tur/messages.h"

namespace orv::tur {
namespace {

// Reads pieces into `input` until `read` gives none, up to one byte more than the limit, to learn
// whether there was more. `read` returns the bytes it put into the buffer, or -1 with `error` set.
template <typename ReadFn>
void ReadBounded(Input& input, int& error, ReadFn read) {
  constexpr std::size_t kWant = kMaxInputBytes + 1;
  char piece[64 * 1024];
  while (input.bytes.size() < kWant) {
    const long n = read(piece, std::min(sizeof piece, kWant - input.bytes.size()), error);
    if (n < 0) return;
    if (n == 0) break;
    input.bytes.append(piece, static_cast<std::size_t>(n));
  }
  input.truncated = input.bytes.size() > kMaxInputBytes;
  if (input.truncated) input.bytes.resize(kMaxInputBytes);
}

// What a file that tur will not read is, for the end of "cannot read it: ", or nothing for one
// it reads.
std::string_view NoFile(mode_t mode) {
  if (S_ISFIFO(mode)) {
    return "it is a named pipe, which tur does not wait on (give - and send it to standard "
           "input)";
  }
  if (S_ISBLK(mode)) return "it is a block device, not a file";
  return {};
}

// Why a file that is not an ordinary one is not read as a submission.
std::string NotOrdinary(mode_t mode) {
  if (S_ISDIR(mode)) return Reason(EISDIR);
  // A named pipe or a block device: what every command says of it.
  if (const std::string_view what = NoFile(mode); !what.empty()) return std::string(what);
  const char* what = S_ISSOCK(mode) ? "a socket" : S_ISCHR(mode) ? "a device" : "a special file";
  return std::string("it is ") + what + ", not an ordinary file";
}

// Opens a submission: an ordinary file, named itself or by a symbolic link that leads to a file
// inside the link's folder. Neither the open nor its check waits for a FIFO's writer or follows a
// link anywhere else. Returns the descriptor, or -1 and why not.
int OpenSubmission(const std::string& name, std::string& refused) {
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = ::open(name.c_str(), kFlags);
  if (fd < 0 && errno == ELOOP) {
    const std::filesystem::path link(name);
    std::error_code error;
    const auto folder = std::filesystem::canonical(
        link.has_parent_path() ? link.parent_path() : std::filesystem::path("."), error);
    const auto target = error ? std::filesystem::path() : std::filesystem::canonical(link, error);
    if (error) {
      refused = error.value() == ENOENT
                    ? "it is a link to nothing"
                    : "it is a link that cannot be followed: " + Reason(error.value());
      return -1;
    }
    const auto inside = target.lexically_relative(folder);
    if (inside.empty() || *inside.begin() == "..") {
      refused = "it is a link that leads out of its folder";
      return -1;
    }
    fd = ::open(target.c_str(), kFlags);
  }
  if (fd < 0) {
    refused = Reason(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    refused = Reason(errno);
  } else if (!S_ISREG(st.st_mode)) {
    refused = NotOrdinary(st.st_mode);
  }
  if (refused.empty()) return fd;
  ::close(fd);
  return -1;
}

}  // namespace

std::optional<std::string> ReadInput(const std::string& name, Context& context, Input& input,
                                     InputRule rule) {
  input = {};
  int error = 0;
  if (name == kStandardStream) {
    ReadBounded(input, error, [&](char* buffer, std::size_t want, int&) -> long {
      context.in.read(buffer, static_cast<std::streamsize>(want));
      return static_cast<long>(context.in.gcount());
    });
    if (context.in.bad()) return CannotRead(name, "a read error");
    return std::nullopt;
  }
  // An ordinary file or a device that gives bytes (/dev/zero is cut at the limit like any
  // file), but for a submission, which must be an ordinary file in its folder. A named pipe is
  // refused: its open waits for a writer and its reads for data, which may never come, so it is
  // opened without waiting just to learn what it is; a pipe belongs on standard input. A
  // directory opens but cannot be read, so it is told by what it is.
  std::string refused;
  const int fd = rule == InputRule::kSubmission
                     ? OpenSubmission(name, refused)
                     : ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return CannotRead(name, rule == InputRule::kSubmission ? refused : Reason(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (const std::string_view what = NoFile(st.st_mode); !what.empty()) {
    ::close(fd);
    return CannotRead(name, what);
  } else {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    ReadBounded(input, error, [&](char* buffer, std::size_t want, int& failure) -> long {
      for (;;) {
        const ssize_t n = ::read(fd, buffer, want);
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        failure = errno;
        return -1;
      }
    });
  }
  ::close(fd);
  if (error != 0) return CannotRead(name, Reason(error));
  return std::nullopt;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a == kStandardStream || b == kStandardStream) return false;
  if (a == b) return true;
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::optional<std::string> WouldOverwrite(const std::string& output, std::string_view what,
                                          std::string_view whose,
                                          std::span<const std::string> inputs) {
  for (const std::string& input : inputs) {
    if (SameFile(output, input)) {
      return DisplayName(output) + ": " + std::string(what) + " would overwrite " +
             std::string(whose);
    }
  }
  return std::nullopt;
}

std::optional<std::string> OutputFailure(Context& context) {
  context.out.flush();
  if (context.out) return std::nullopt;
  const int error = context.outError();
  return CannotWrite(kStandardStream, error != 0 ? Reason(error) : "a write error");
}

std::optional<std::string> WriteOutput(const std::string& name, std::string_view text,
                                       Context& context) {
  if (name == kStandardStream) {
    context.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return OutputFailure(context);
  }
  ErrorRecorder recorder(context.fs);
  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return SaveFailure(name, SaveFile(recorder, name, bytes), recorder);
}

std::optional<std::string> CheckOutput(const std::string& name, const Context& context) {
  if (name == kStandardStream) return std::nullopt;
  const FileStatus savable = CheckSavable(context.fs, name);
  if (savable.ok()) return std::nullopt;
  return CannotWrite(name, Reason(savable.error()));
}

std::optional<std::string> SaveFailure(const std::string& name, SaveOutcome outcome,
                                       const ErrorRecorder& recorder) {
  switch (outcome) {
    case SaveOutcome::kSaved: return std::nullopt;
    case SaveOutcome::kNotCreated: return CannotWrite(name, Reason(recorder.lastError()));
    case SaveOutcome::kWriteFailed:
      return CannotWrite(name, Reason(recorder.lastError()) + "; any file there is left as it was");
  }
  return CannotWrite(name, Reason(recorder.lastError()));
}

}  // namespace orv::tur
