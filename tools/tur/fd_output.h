// Standard output as tur writes it: a buffer over a file descriptor that keeps the cause of the
// first write that failed, so that "cannot write it" can say why (a full disk, a closed pipe)
// rather than only that it failed. On a terminal whose locale is not UTF-8 it also turns tur's
// UTF-8 into what the locale shows.
#pragma once

#include <array>
#include <streambuf>
#include <string>
#include <string_view>

namespace orv::tur {

// Whether a terminal is to be shown text in another character set than UTF-8: the user names a
// locale (LC_ALL, LC_CTYPE or LANG) whose character set is not UTF-8. Sets LC_CTYPE from it.
bool TerminalWantsLocaleText();

// UTF-8 in the character set of the current locale: each character the locale has as itself, the
// others as their nearest ASCII ("instrucción" stays so in ISO-8859-1, is "instruccion" in ASCII).
std::string InLocale(std::string_view utf8);

class FdOutput final : public std::streambuf {
 public:
  // `inLocale`: the text goes out through InLocale.
  explicit FdOutput(int fd, bool inLocale = false) : fd_(fd), inLocale_(inLocale) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  FdOutput(const FdOutput&) = delete;
  FdOutput& operator=(const FdOutput&) = delete;

  // errno of the first write that failed; 0 while none has.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  int fd_;
  bool inLocale_;
  int error_ = 0;
  std::array<char, 1 << 16> buffer_{};
};

}  // namespace orv::tur
