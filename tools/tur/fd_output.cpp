/*
 * Writes buffered output to a descriptor, converting it from UTF-8 to the locale's character set
 * when asked. A full buffer or a flush leads to sync, which converts through InLocale, writes, and
 * remembers the first error. InLocale depends on the process's LC_CTYPE, which
 * TerminalWantsLocaleText sets, so that call has to come first.
 */
#include "tools/tur/fd_output.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "text/cp437.h"
#include "tools/tur/messages.h"

namespace orv::tur {

bool TerminalWantsLocaleText() {
  bool named = false;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    named = named || (value && *value);
  }
  // With no variable set, setlocale is not reached and LC_CTYPE stays as it was.
  if (!named || !std::setlocale(LC_CTYPE, "")) return false;
  const char* codeset = nl_langinfo(CODESET);
  return codeset && std::strcmp(codeset, "UTF-8") != 0 && std::strcmp(codeset, "utf8") != 0;
}

std::string InLocale(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    char32_t cp = 0;
    std::size_t length = WellFormedUtf8(utf8, cp);
    if (length == 0) {
      // One "?" for each byte that starts no well-formed character, then decoding resumes at the
      // next byte.
      out += '?';
      utf8.remove_prefix(1);
      continue;
    }
    utf8.remove_prefix(length);
    char bytes[MB_LEN_MAX];
    // A fresh state for each character, so a failed conversion cannot affect the next.
    std::mbstate_t state{};
    const std::size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(cp), &state);
    if (n == static_cast<std::size_t>(-1)) {
      out += NearestAscii(cp);
    } else {
      out.append(bytes, n);
    }
  }
  return out;
}

FdOutput::int_type FdOutput::overflow(int_type c) {
  // Emptying the buffer makes room for `c`; at most three held-back bytes remain in it.
  if (sync() != 0) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int FdOutput::sync() {
  std::string_view text(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  std::string kept;  // the front of a character whose last bytes are still to come
  std::string converted;
  if (inLocale_) {
    std::size_t whole = text.size();
    // At most the last three bytes can be a character cut short.
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
      const unsigned char c = static_cast<unsigned char>(text[text.size() - back]);
      if ((c & 0xC0) == 0x80) continue;
      const std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      // If the text ends in E2 82, the byte two from the end needs 3 and has 2, so both are held
      // back.
      if (need > back) whole = text.size() - back;
      break;
    }
    kept = std::string(text.substr(whole));
    converted = InLocale(text.substr(0, whole));
    text = converted;
  }
  const char* from = text.data();
  const char* end = text.data() + text.size();
  int failed = 0;
  while (from < end) {
    const ssize_t n = ::write(fd_, from, static_cast<std::size_t>(end - from));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno; treating it as EIO keeps the loop from spinning.
      failed = n < 0 ? errno : EIO;
      break;
    }
    from += n;
  }
  // What could not be written is dropped: the stream has failed, and says so from now on.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  // The held-back bytes go to the front of the emptied buffer, where the next output completes
  // them.
  for (const char c : kept) {
    *pptr() = c;
    pbump(1);
  }
  if (failed == 0) return 0;
  if (error_ == 0) error_ = failed;
  return -1;
}

}  // namespace orv::tur
