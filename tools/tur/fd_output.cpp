#include "tools/tur/fd_output.h"

#include <unistd.h>

#include <cerrno>

namespace orv::tur {

FdOutput::int_type FdOutput::overflow(int_type c) {
  if (sync() != 0) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int FdOutput::sync() {
  const char* from = pbase();
  int failed = 0;
  while (from < pptr()) {
    const ssize_t n = ::write(fd_, from, static_cast<std::size_t>(pptr() - from));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed = n < 0 ? errno : EIO;
      break;
    }
    from += n;
  }
  // What could not be written is dropped: the stream has failed, and says so from now on.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (failed == 0) return 0;
  if (error_ == 0) error_ = failed;
  return -1;
}

}  // namespace orv::tur
