// Reading what a command is given, a program file, a source or a cases file, from a file or from
// standard input, never more than kMaxInputBytes; and writing a text or records to a file or to
// standard output. Both report failures in the words of messages.h.
#pragma once

#include <optional>
#include <span>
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

// What a file may be to be read. A command reads any file its user names, a device as well as an
// ordinary file (a named pipe, a block device or a directory is refused for what it is, without
// waiting on it); a submission to be graded is read only from an ordinary file, and through a
// symbolic link only when it leads to a file inside the link's own folder, so that a submission
// cannot bring the grader's own files (its environment, its secrets) into the reports.
enum class InputRule { kAnyFile, kSubmission };

// The bytes of `name` ("-": standard input, which may be anything). On failure returns the whole
// message ("NAME: cannot read it: REASON").
std::optional<std::string> ReadInput(const std::string& name, Context& context, Input& input,
                                     InputRule rule = InputRule::kAnyFile);

// Whether `a` and `b` name one file: spelled alike, or leading to the same file (the device and
// inode, links followed), so that "./a.txt", a link to it and another name of it are all "a.txt".
// Never for standard input or output.
bool SameFile(const std::string& a, const std::string& b);

// The message that refuses to write `what` ("the picture") to `output` when that is the file of
// one of `inputs`, which the write would destroy: "p.png: the picture would overwrite the
// program", `whose` being "the program". Nothing when it is none of them.
std::optional<std::string> WouldOverwrite(const std::string& output, std::string_view what,
                                          std::string_view whose,
                                          std::span<const std::string> inputs);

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
