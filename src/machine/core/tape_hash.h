// A running hash of the tape, for telling quickly that two machine states differ: the sum over the
// cells of each symbol times a random odd key of its cell. A write changes it by one multiply, so
// a run can keep it up to date on every step; equal hashes only say that two tapes are probably
// equal, and the tapes themselves decide.
#pragma once

#include <array>
#include <cstdint>

#include "machine/core/program.h"

namespace orv {

namespace tape_hash_detail {

// The finaliser of SplitMix64: well-mixed 64-bit keys from the cell numbers.
constexpr uint64_t Mix(uint64_t z) {
  z += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

constexpr std::array<uint64_t, TapeCapacity + 1> MakeKeys() {
  std::array<uint64_t, TapeCapacity + 1> keys{};
  for (int i = 0; i <= TapeCapacity; ++i) keys[i] = Mix(static_cast<uint64_t>(i)) | 1;
  return keys;
}

}  // namespace tape_hash_detail

// The key of each cell, indexed like the tape.
inline constexpr std::array<uint64_t, TapeCapacity + 1> kCellKeys = tape_hash_detail::MakeKeys();

// What writing `after` over `before` in `cell` adds to the hash.
constexpr uint64_t HashChange(int cell, uint8_t before, uint8_t after) {
  return (static_cast<uint64_t>(after) - before) * kCellKeys[cell];
}

inline uint64_t TapeHash(const Tape& tape) {
  uint64_t hash = 0;
  for (int i = 1; i <= TapeCapacity; ++i) hash += tape[i] * kCellKeys[i];
  return hash;
}

}  // namespace orv
