// FakeClock: a Clock for tests, moved by hand. It also keeps a wall clock
// (the time of day a user sees), so a test can step that clock as a user or
// a time sync would and check that the inactivity limits do not notice.
#pragma once

#include "clock.h"

namespace wedgelog {

// Hundredths of a second in one day.
inline constexpr std::int32_t kHundredthsPerDay = 24 * 60 * 60 * 100;

class FakeClock : public Clock {
 public:
  explicit FakeClock(std::int64_t startTicks = 0, std::int32_t startTimeOfDay = 0)
      : ticks(startTicks), timeOfDay(startTimeOfDay) {}

  std::int64_t Ticks() override { return ticks; }

  // Time passes: both clocks move on by `hundredths`, the wall clock wrapping
  // at midnight.
  void Advance(std::int32_t hundredths) {
    ticks += hundredths;
    StepWallClock(hundredths);
  }

  // The wall clock alone is set forward or back by `hundredths`.
  void StepWallClock(std::int32_t hundredths) {
    timeOfDay = ((timeOfDay + hundredths) % kHundredthsPerDay + kHundredthsPerDay) % kHundredthsPerDay;
  }

  std::int64_t ticks;
  std::int32_t timeOfDay;
};

}  // namespace wedgelog
