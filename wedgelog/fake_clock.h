// FakeClock: a Clock for tests whose time of day the test sets by hand.
#pragma once

#include "clock.h"

namespace wedgelog {

class FakeClock : public Clock {
 public:
  explicit FakeClock(std::int32_t start = 0) : now(start) {}

  std::int32_t TimeOfDay() override { return now; }

  // Moves the time on by `hundredths`, wrapping at midnight.
  void Advance(std::int32_t hundredths) { now = (now + hundredths) % kHundredthsPerDay; }

  std::int32_t now;
};

}  // namespace wedgelog
