// What tur says, written once: names and words from outside shown safely, the reasons a file
// cannot be read or written, and the one place where messages get their "tur: " prefix. Every
// command reports the same cause in the same words.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "source/program_source.h"
#include "tools/tur/grading.h"

namespace orv::tur {

// Why a call failed, for the end of a message ("no such file or directory"): the platform's
// words for `error`, with the first letter small, except that a directory is "it is a directory"
// and what is not an ordinary file (the file layer's EINVAL) "it is not an ordinary file".
std::string Reason(int error);

// The biggest file tur reads, a cases file as well as a program: as much as a program is read from.
constexpr std::size_t kMaxInputBytes = source::kMaxProgramBytes;

// The messages about files, the same in every command. `name` is shown safely here.
std::string CannotRead(std::string_view name, std::string_view reason);
std::string CannotWrite(std::string_view name, std::string_view reason);
std::string TooLarge(std::string_view name);

// Writes the messages on standard error: each line starts with "tur: " and ends with a newline.
class Reporter {
 public:
  explicit Reporter(std::ostream& err) : err_(err) {}
  // A usage error: the message and where the command's help is. Returns the usage status.
  int Usage(std::string_view command, std::string_view message);
  // A failure with its exit status.
  int Fail(std::string_view message, int status);
  void Note(std::string_view message);
  std::ostream& stream() { return err_; }

 private:
  std::ostream& err_;
};

}  // namespace orv::tur
