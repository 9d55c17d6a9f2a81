#include "tools/tur/messages.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "text/ascii.h"
#include "tools/tur/exit_status.h"

namespace orv::tur {

std::string Reason(int error) {
  if (error == EISDIR) return "it is a directory";
  // What the file layer answers for a file that is there but is not an ordinary file (a device, a
  // FIFO), which it will neither read as a program nor save over.
  if (error == EINVAL) return "it is not an ordinary file";
  std::string words = std::strerror(error);
  if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z' &&
      (words.size() < 2 || !(words[1] >= 'A' && words[1] <= 'Z'))) {
    words[0] = AsciiLower(words[0]);
  }
  return words;
}

std::string CannotRead(std::string_view name, std::string_view reason) {
  return DisplayName(name) + ": cannot read it: " + std::string(reason);
}

std::string CannotWrite(std::string_view name, std::string_view reason) {
  return (name == kStandardStream ? std::string("standard output") : Shown(name)) +
         ": cannot write it: " + std::string(reason);
}

std::string TooLarge(std::string_view name) {
  return DisplayName(name) + ": larger than " + std::to_string(kMaxInputBytes >> 20) +
         " MiB, more than any program or its source can be; nothing read";
}

int Reporter::Usage(std::string_view command, std::string_view message) {
  err_ << "tur: " << message << " (see tur " << command << (command.empty() ? "" : " ")
       << "--help)\n";
  return kExitUsage;
}

int Reporter::Fail(std::string_view message, int status) {
  err_ << "tur: " << message << '\n';
  return status;
}

void Reporter::Note(std::string_view message) { err_ << "tur: " << message << '\n'; }

}  // namespace orv::tur
