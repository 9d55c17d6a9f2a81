#include "files/store/rescue_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files/store/program_file.h"
#include "files/store/safe_save.h"
#include "text/cp437.h"

namespace orv {

namespace {

// After this many names taken the directory is full of rescues already; give up.
constexpr int kRescueTries = 1000;

// The records of a whole table, encoded where a signal handler may reach them.
std::array<uint8_t, kRecordBytes * ProgramCapacity> recordBytes;

// Appends to a NUL-terminated name in a fixed buffer, as far as the room goes; false when it did
// not fit.
class NameWriter {
 public:
  template <std::size_t N>
  NameWriter(std::array<char, N>& text, std::size_t& length)
      : text_(text.data()), room_(N), length_(length) {
    Reset(0);
  }
  bool Put(std::string_view bytes) {
    if (length_ + bytes.size() >= room_) return false;
    for (char c : bytes) text_[length_++] = c;
    text_[length_] = '\0';
    return true;
  }
  bool PutCp437(std::string_view cp437) {
    for (char c : cp437) {
      const Utf8Bytes u = EncodeUtf8(kCp437Glyph[static_cast<unsigned char>(c)]);
      if (!Put({u.bytes.data(), u.length})) return false;
    }
    return true;
  }
  bool PutNumber(int n) {
    char digits[12];
    std::size_t first = sizeof digits;
    do {
      digits[--first] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
    return Put({digits + first, sizeof digits - first});
  }
  std::size_t length() const { return length_; }
  void Reset(std::size_t length) {
    length_ = length;
    text_[length] = '\0';
  }

 private:
  char* text_;
  std::size_t room_;
  std::size_t& length_;
};

constexpr std::string_view kRescueWord = "rescue";

std::size_t Digits(int n) {
  std::size_t digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

// The name to type for the n-th try (from 1): as much of the file name as leaves room for
// "-rescue" and the number, which the first try goes without.
bool PutTyped(NameWriter& typed, std::string_view fileName, int n) {
  const std::size_t number = n >= 2 ? Digits(n) : 0;
  const std::size_t room = kFileNameChars - kRescueWord.size() - 1 - number;
  const std::string_view stem = fileName.substr(0, room);
  typed.Reset(0);
  if (!stem.empty() && !(typed.PutCp437(stem) && typed.Put("-"))) return false;
  return typed.Put(kRescueWord) && (n < 2 || typed.PutNumber(n));
}

bool WriteAll(int fd, const uint8_t* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

// A new file of that name, never one that is there already, nor through a link; -1 and errno as
// open() leaves it when there is none.
int CreateNew(const char* name) {
  for (;;) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

}  // namespace

bool WriteRescueFile(std::string_view pathName, std::string_view fileName,
                     const ProgramTable& program, int16_t count, RescueName& written) {
  NameWriter name(written.text, written.length);
  NameWriter typed(written.typed, written.typedLength);
  if (!name.PutCp437(pathName)) return false;
  const std::size_t path = written.pathLength = name.length();
  int fd = -1;
  errno = EEXIST;
  for (int n = 1; fd < 0 && errno == EEXIST && n <= kRescueTries; ++n) {
    name.Reset(path);
    if (!PutTyped(typed, fileName, n) || !name.Put({written.typed.data(), written.typedLength}) ||
        !name.Put(".tur")) {
      return false;
    }
    fd = CreateNew(written.text.data());
  }
  if (fd < 0) return false;

  const int records = count < 0 ? 0 : count > ProgramCapacity ? ProgramCapacity : count;
  EncodeRecords(program, records, recordBytes);
  const bool ok = WriteAll(fd, recordBytes.data(), kRecordBytes * records) && ::fsync(fd) == 0;
  ::close(fd);  // once the records are on the disk, a failing close cannot take them back
  if (!ok) ::unlink(written.text.data());  // half a program would only mislead
  return ok;
}

RescueOutcome RescueAtTheEnd(int sig, std::string_view pathName, std::string_view fileName,
                             const ProgramTable& program, int16_t count, bool saved,
                             RescueName& written) {
  RemoveUnfinishedSave();
  if (sig != SIGHUP && sig != SIGTERM && sig != SIGQUIT) return RescueOutcome::kNotNeeded;
  // An empty program has nothing to lose, and an empty file would only mislead.
  if (saved || count <= 0 || ProgramInSavedFile(program, count)) return RescueOutcome::kNotNeeded;
  return WriteRescueFile(pathName, fileName, program, count, written) ? RescueOutcome::kWritten
                                                                      : RescueOutcome::kFailed;
}

}  // namespace orv
