// Writing a whole file of any length so that it is either all there or not changed at all, the way
// the simulator saves a program: a new file beside the old one, on the disk, then renamed over it.
// The file layer writes program records only; this is for what tur writes besides them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace orv::tur {

// Puts `bytes` in the file `path`. An existing file keeps its permission bits and, when `path` is
// a symbolic link, the link stays and the file it names is replaced. A file that may not be
// written, or that is not an ordinary file, is refused. Returns why it could not be written, in
// the words of messages.h's Reason ("permission denied"), or nothing; on failure any file that
// was there is left as it was.
std::optional<std::string> WriteFileAtomically(const std::string& path,
                                               std::span<const uint8_t> bytes);

// What WriteFileAtomically would refuse before it writes anything, or nothing: so that a long job
// whose result goes to `path` can learn it first.
std::optional<std::string> CheckWritable(const std::string& path);

}  // namespace orv::tur
