// The clock the terminal device paces itself by.
#pragma once

#include <cstdint>
#include <ctime>

namespace orv {

// A clock read that stays in user space (the vDSO), cheap enough for every step of a run.
inline int64_t CoarseNowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace orv
