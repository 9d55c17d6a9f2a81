// Reading what a command is given, a program file, a source or a cases file, from a file or from
// standard input, never more than kMaxInputBytes; and writing a text or records to a file or to
// standard output. Both report failures in the words of messages.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/store/forwarding_file_system.h"
#include "files/store/safe_save.h"
#include "tools/tur/context.h"

namespace orv::tur {

struct Input {
  std::string bytes;       // at most kMaxInputBytes
  bool truncated = false;  // there was more than that
};

// What a file may be to be read. A command reads any file its user names, a pipe or a device as
// well; a submission to be graded is read only from an ordinary file, and through a symbolic link
// only when it leads to a file inside the link's own folder, so that a submission cannot bring the
// grader's own files (its environment, its secrets) into the reports.
enum class InputRule { kAnyFile, kSubmission };

// The bytes of `name` ("-": standard input). On failure returns the whole message
// ("NAME: cannot read it: REASON").
std::optional<std::string> ReadInput(const std::string& name, Context& context, Input& input,
                                     InputRule rule = InputRule::kAnyFile);

// Flushes standard output; when it could not all be written, the message with the cause
// ("standard output: cannot write it: no space left on device").
std::optional<std::string> OutputFailure(Context& context);

// Writes `text` to `name` ("-": standard output). A file is saved as the simulator saves a
// program: all of it or nothing, any file there left as it was should that fail, its permission
// bits, owner and other names kept, a symbolic link followed. On failure returns the whole message
// ("NAME: cannot write it: REASON").
std::optional<std::string> WriteOutput(const std::string& name, std::string_view text,
                                       Context& context);

// The whole message of why nothing could be saved to the file `name`, learnt before a long job
// whose result goes there, or nothing.
std::optional<std::string> CheckOutput(const std::string& name, const Context& context);

// The message for a save through `recorder` that ended in `outcome`, or nothing when it saved.
std::optional<std::string> SaveFailure(const std::string& name, SaveOutcome outcome,
                                       const ErrorRecorder& recorder);

}  // namespace orv::tur
