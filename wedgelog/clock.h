// Clock: the time wedgelog's inactivity limits count in, in hundredths of a
// second on a clock that only runs forward: setting the wall clock (by hand,
// by a time sync, at the end of summer time) and midnight do not move it.
// The Win32 front end reads GetTickCount64; natively CLOCK_MONOTONIC; tests
// use FakeClock (fake_clock.h) and move it by hand.
#pragma once

#include <cstdint>

namespace wedgelog {

class Clock {
 public:
  virtual ~Clock() = default;

  // Hundredths of a second since some fixed moment (the system's start);
  // never smaller than an earlier reading.
  virtual std::int64_t Ticks() = 0;
};

// The clock of this platform. Defined by the platform layer.
Clock& SystemClock();

}  // namespace wedgelog
