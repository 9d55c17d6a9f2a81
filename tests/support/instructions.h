// Instructions written as a test spells them: Goto(5), If('1', 7), Write('x'), kRight.
#pragma once

#include <cstdint>

#include "machine/core/program.h"

namespace orv::test {

constexpr Instruction Goto(int n) { return {OpGoto, 0, static_cast<int16_t>(n)}; }
constexpr Instruction If(int s, int n) {
  return {OpIf, static_cast<uint8_t>(s), static_cast<int16_t>(n)};
}
constexpr Instruction Write(int s) { return {OpWrite, static_cast<uint8_t>(s), 0}; }
constexpr Instruction kRight = {OpRight, 0, 0};
constexpr Instruction kLeft = {OpLeft, 0, 0};
constexpr Instruction kHalt = {OpHalt, 0, 0};

}  // namespace orv::test
