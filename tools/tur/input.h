// Reading what a command is given, a program file, a source or a cases file, from a file or from
// standard input, never more than kMaxInputBytes; and writing a text or records to a file or to
// standard output. Both report failures in the words of messages.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/tur/context.h"

namespace orv::tur {

struct Input {
  std::string bytes;       // at most kMaxInputBytes
  bool truncated = false;  // there was more than that
};

// The bytes of `name` ("-": standard input). On failure returns the whole message
// ("NAME: cannot read it: REASON").
std::optional<std::string> ReadInput(const std::string& name, Context& context, Input& input);

// Writes `text` to `name` ("-": standard output), replacing any file there. On failure returns
// the whole message ("NAME: cannot write it: REASON").
std::optional<std::string> WriteOutput(const std::string& name, std::string_view text,
                                       Context& context);

}  // namespace orv::tur
