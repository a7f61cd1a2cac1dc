// Clock: the time of day as wedgelog's inactivity limits count it, in
// hundredths of a second since midnight. The Win32 front end reads the system
// clock; tests use FakeClock (fake_clock.h) and set the time by hand.
#pragma once

#include <cstdint>

namespace wedgelog {

// Hundredths of a second in one day: the time of day runs from 0 up to this.
constexpr std::int32_t kHundredthsPerDay = 24 * 60 * 60 * 100;

class Clock {
 public:
  virtual ~Clock() = default;

  // The current time of day in hundredths of a second since midnight,
  // 0 to kHundredthsPerDay - 1.
  virtual std::int32_t TimeOfDay() = 0;
};

}  // namespace wedgelog
