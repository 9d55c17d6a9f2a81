// A locale named in the environment (LC_ALL) for as long as the object lives, as a user's shell
// would name it, for code that sets its locale from the environment. One that is not the C locale
// is made first with localedef into a temporary folder that LOCPATH names, so the test needs no
// locale generated on the machine (only the sources of Debian's locales package); the folder goes
// with the object, and the environment and the process's locale are put back.
#pragma once

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace orv::test {

class TempLocale {
 public:
  // `name` as LC_ALL takes it: "C", or LANGUAGE_TERRITORY.CHARSET ("es_ES.ISO-8859-1").
  explicit TempLocale(const std::string& name)
      : lcAll_(Get("LC_ALL")), locPath_(Get("LOCPATH")), before_(std::setlocale(LC_ALL, nullptr)) {
    if (name != "C" && name != "POSIX") {
      const std::size_t dot = name.find('.');
      dir_.emplace();
      const std::string command = "localedef -i '" + name.substr(0, dot) + "' -f '" +
                                  name.substr(dot + 1) + "' '" + (*dir_ / name) +
                                  "' >/dev/null 2>&1";
      if (dot == std::string::npos || std::system(command.c_str()) != 0) {
        error_ = "localedef cannot make " + name + " (Debian package locales)";
        return;
      }
      setenv("LOCPATH", dir_->path().c_str(), 1);
    }
    setenv("LC_ALL", name.c_str(), 1);
  }

  ~TempLocale() {
    Put("LC_ALL", lcAll_);
    Put("LOCPATH", locPath_);
    std::setlocale(LC_ALL, before_.c_str());
  }

  TempLocale(const TempLocale&) = delete;
  TempLocale& operator=(const TempLocale&) = delete;

  // Empty when the locale is named; otherwise why it could not be made.
  const std::string& error() const { return error_; }

 private:
  static std::optional<std::string> Get(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void Put(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  std::optional<std::string> lcAll_, locPath_;
  std::string before_;
  std::optional<TempDir> dir_;
  std::string error_;
};

}  // namespace orv::test
