// The whole state of the simulator: the tape and its head, the program table and its read head,
// the flags that describe the program, the file names, the menu selections, the two screen images
// and the console they are all drawn on. main() owns the one instance; every operation takes it by
// reference.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/screen.h"
#include "machine/core/program.h"
#include "text/char_set.h"

namespace orv {

constexpr int kTapeViewCells = 40;
constexpr int kListingSlots = 80;

struct MachineState {
  explicit MachineState(Device& device) : con(device) {}
  MachineState(const MachineState&) = delete;
  MachineState& operator=(const MachineState&) = delete;

  Console con;

  int16_t count = 0;       // instructions in the program, 0..2999
  int16_t head = 0;        // tape cell under the read-write head, 1..1000
  int16_t pc = 0;          // next instruction to execute
  int16_t headColumn = 0;  // screen column of the head: 1 + 2 * (head - tapeLeft)
  int16_t speed = 0;       // 1..4; the pause after a step is (4 - speed) * 30 ms
  int16_t tapeLeft = 0;    // tape cell shown in screen column 1, 1..961
  int16_t listTop = 0;     // first instruction of the listing
  int16_t cursor = 0;      // the editor's current instruction
  int16_t fileMenuSel = 0;
  int16_t optionsSel = 0;
  int16_t mainSel = 0;
  Tape tape{};
  bool checked = false;    // passed the jump check and unchanged since
  bool jumpError = false;  // the last check found a target outside 1..count
  bool traceOn = false;
  bool cancelled = false;  // the user left a prompt or an entry with Esc, or a load gave up
  bool stopRun = false;
  bool saved = false;  // no unsaved changes
  ProgramTable program{};
  CharSet alphabet;   // tape symbols of the program: the space plus those of its ifs and writes
  CharSet symbolSet;  // what may be typed as an instruction's symbol
  std::string fileName;
  std::string pathName;
  std::string maskName;
  uint8_t* screenPtr = nullptr;  // the text page
  ScreenImage menuSave{};        // the screen around a main-menu command
  ScreenImage dialogSave{};      // the screen around a dialog
  bool extendedKey = false;      // out-flag of every ReadKeyIn
};

// A one-character text over a single byte, for the many one-cell writes.
inline std::string_view OneChar(const uint8_t& c) {
  return {reinterpret_cast<const char*>(&c), 1};
}

}  // namespace orv
