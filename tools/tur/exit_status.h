// How tur ends, the same for every command. A run that halts is a success; every other end of a
// run is a failure of the program, told apart from a failure of the command itself.
#pragma once

namespace orv::tur {

constexpr int kExitOk = 0;
constexpr int kExitNotHalted = 1;  // a run that did not halt, a source with errors, a failed case
constexpr int kExitUsage = 2;      // bad arguments, or a file that cannot be read or written
constexpr int kExitNeverHalts = 3;
constexpr int kExitInterrupted = 130;  // Ctrl-C stopped a run: 128 + SIGINT, as a shell counts

}  // namespace orv::tur
