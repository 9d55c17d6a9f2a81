#include "files/store/rescue_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files/store/program_file.h"
#include "text/cp437.h"

namespace orv {

namespace {

// After this many names taken the directory is full of rescues already; give up.
constexpr int kRescueTries = 1000;

// The records of a whole table, encoded where a signal handler may reach them.
std::array<uint8_t, kRecordBytes * ProgramCapacity> recordBytes;

// Appends to a NUL-terminated name, as far as the room goes; false when it did not fit.
class NameWriter {
 public:
  explicit NameWriter(RescueName& name) : name_(name) { Reset(0); }
  bool Put(std::string_view bytes) {
    if (name_.length + bytes.size() >= name_.text.size()) return false;
    for (char c : bytes) name_.text[name_.length++] = c;
    name_.text[name_.length] = '\0';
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
  std::size_t length() const { return name_.length; }
  void Reset(std::size_t length) {
    name_.length = length;
    name_.text[length] = '\0';
  }

 private:
  RescueName& name_;
};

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
  NameWriter name(written);
  if (!name.PutCp437(pathName) || !name.PutCp437(fileName) || !name.Put(".tur.save")) {
    return false;
  }
  const std::size_t stem = name.length();
  int fd = CreateNew(written.text.data());
  for (int n = 1; fd < 0 && errno == EEXIST && n < kRescueTries; ++n) {
    name.Reset(stem);
    if (!name.Put(".") || !name.PutNumber(n)) return false;
    fd = CreateNew(written.text.data());
  }
  if (fd < 0) return false;

  const int records = count < 0 ? 0 : count > ProgramCapacity ? ProgramCapacity : count;
  for (int i = 1; i <= records; ++i) {
    const Record r = EncodeRecord(program[i]);
    for (std::size_t b = 0; b < kRecordBytes; ++b) recordBytes[kRecordBytes * (i - 1) + b] = r[b];
  }
  const bool ok = WriteAll(fd, recordBytes.data(), kRecordBytes * records) && ::fsync(fd) == 0;
  ::close(fd);  // once the records are on the disk, a failing close cannot take them back
  if (!ok) ::unlink(written.text.data());  // half a program would only mislead
  return ok;
}

}  // namespace orv
