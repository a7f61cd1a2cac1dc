// FakeClock: a Clock for tests, moved by hand.
#pragma once

#include "clock.h"

namespace wedgelog {

class FakeClock : public Clock {
 public:
  explicit FakeClock(std::int64_t startTicks = 0) : ticks(startTicks) {}

  std::int64_t Ticks() override { return ticks; }

  // Time passes: the clock moves on by `hundredths`.
  void Advance(std::int32_t hundredths) { ticks += hundredths; }

  std::int64_t ticks;
};

}  // namespace wedgelog
