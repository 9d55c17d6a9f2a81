// Saving a whole file so that a failed save never harms the file that was there: the program files
// of the simulator and of tur, and what tur writes besides them (pictures, reports).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "files/store/file_system.h"

namespace orv {

enum class SaveOutcome {
  kSaved,
  kNotCreated,   // the file may not be written, or a new one cannot be made in its directory
  kWriteFailed,  // writing or flushing failed; the file as it was is still there
};

// What a file is to hold: its length, and how to write it where an open file stands (false when a
// write failed). `placed`, when given, is called the moment the file holds the body for good (the
// new file renamed into its place, or the file written over and flushed), with the signals that end
// the process held back: a signal handler can then learn, from what it records, that the body is
// in the file before the save has returned.
struct FileBody {
  std::size_t length;
  std::function<bool(FileSystem& fs, FileHandle file)> write;
  std::function<void()> placed = nullptr;
};

// Writes `body` to `name` without ever putting the old file at risk. Where a new file can take the
// old one's place with everything it had (a file with no other name, in a directory that takes a
// new file and lets it be renamed over the old one, with the old file's owner and group), the body
// goes to a new file beside it, which is flushed to the disk and only then renamed over the old
// one, taking over its permission bits. Anywhere else the file is written over in place, and what
// it held is put back should that fail; a signal that would end the process meanwhile waits until
// the file is whole again. An existing file that may not be written is left alone.
// Saving through a symbolic link writes the file it points to and keeps the link.
SaveOutcome SaveFile(FileSystem& fs, const std::string& name, const FileBody& body);

// The same for bytes in memory.
SaveOutcome SaveFile(FileSystem& fs, const std::string& name, std::span<const uint8_t> bytes);

// For a signal that ends the process in the middle of a save: removes the new file that the save
// under way has made beside its target and not yet renamed into its place, so that no temporary
// outlives the process; the target stays as it was. The save records that file's name before a
// signal can find the file made, and forgets it in the step that renames or removes it. Nothing
// when no save has a file of its own. Async-signal-safe: it calls nothing but unlink().
void RemoveUnfinishedSave();

// Whether a save to `name` could begin: the file is there and may be written, or a new file can be
// made beside it (one is made and removed again to learn it). The error of the call that said no
// otherwise, so that a long job whose result goes to `name` can learn it first.
FileStatus CheckSavable(FileSystem& fs, const std::string& name);

}  // namespace orv
