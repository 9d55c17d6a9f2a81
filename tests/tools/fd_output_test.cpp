// tur's text for a terminal whose locale is not UTF-8: each character the locale has stays, the
// others become their nearest ASCII, also where a character is cut between two writes.
#include "tools/tur/fd_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <ostream>
#include <string>

namespace orv::tur {
namespace {

// The C locale's character set for LC_CTYPE while it lives.
class CLocale {
 public:
  CLocale() : before_(std::setlocale(LC_CTYPE, nullptr)) { std::setlocale(LC_CTYPE, "C"); }
  ~CLocale() { std::setlocale(LC_CTYPE, before_.c_str()); }

 private:
  std::string before_;
};

TEST(InLocaleTest, WhatTheCLocaleLacksBecomesItsNearestAscii) {
  CLocale c;
  EXPECT_EQ(InLocale("no hay instrucción HALT,"), "no hay instruccion HALT,");
  EXPECT_EQ(InLocale("tape 500..502: añ☺ ▲ → ║"), "tape 500..502: an@ ^ > |");
  EXPECT_EQ(InLocale("日本"), "??") << "nothing near";
  EXPECT_EQ(InLocale("a\xFFz"), "a?z") << "not UTF-8";
}

TEST(InLocaleTest, ACharacterCutBetweenTwoFlushesComesOutWhole) {
  CLocale c;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    FdOutput buffer(fds[1], true);
    std::ostream out(&buffer);
    out << "instrucci\xC3" << std::flush << "\xB3n\n" << std::flush;
    EXPECT_EQ(buffer.error(), 0);
  }
  ::close(fds[1]);
  char got[64] = {};
  const ssize_t n = ::read(fds[0], got, sizeof got);
  ::close(fds[0]);
  EXPECT_EQ(std::string(got, static_cast<std::size_t>(n > 0 ? n : 0)), "instruccion\n");
}

}  // namespace
}  // namespace orv::tur
