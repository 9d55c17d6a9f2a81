// The ways a run of the machine ends, and the words the simulator's message box says for those it
// reports. The run loop on the screen, its check and the command-line runner share them, so that a
// run ends in the same words wherever it runs.
#pragma once

#include <string_view>

#include "text/cp437.h"

namespace orv {

enum class RunEnd {
  kEmpty,      // no instructions: nothing runs
  kJumpError,  // the check refused a jump target; nothing ran
  kHalt,
  kOffTape,    // a left on cell 1 or a right on cell 1000
  kPastEnd,    // execution went past the last instruction
  kStepLimit,  // a step budget ran out (the command-line runner's own ending)
  kLoop,       // the machine came back to a state it had been in, so it never halts
  kBreak,      // the program counter reached the instruction a run was to stop at (the
               // command-line runner's own ending)
};

// The message box texts, in CP437. Each ends in a comma, or a comma and a space, and the box puts
// "<RETURN> para  continuar " behind it.
inline constexpr auto kHaltedWords = "HALT,"_cp437;
inline constexpr auto kOffTheTapeWords = "Fuera de la cinta, "_cp437;
inline constexpr auto kNoHaltWords = "no hay instrucción HALT,"_cp437;
inline constexpr auto kJumpTooFarWords = "salto muy largo,"_cp437;

// The simulator's words for an ending it reports; empty for the endings only the command-line
// runner knows.
constexpr std::string_view EndingWords(RunEnd end) {
  switch (end) {
    case RunEnd::kHalt: return kHaltedWords;
    case RunEnd::kOffTape: return kOffTheTapeWords;
    case RunEnd::kPastEnd: return kNoHaltWords;
    case RunEnd::kJumpError: return kJumpTooFarWords;
    default: return {};
  }
}

}  // namespace orv
