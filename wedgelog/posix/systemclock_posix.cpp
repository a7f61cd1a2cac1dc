// The clock of wedgelog's inactivity limits natively: CLOCK_MONOTONIC, which
// no setting of the wall clock moves.
#include <time.h>

#include "clock.h"

namespace wedgelog {
namespace {

class MonotonicClock : public Clock {
 public:
  std::int64_t Ticks() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 100 + now.tv_nsec / 10000000;
  }
};

}  // namespace

Clock& SystemClock() {
  static MonotonicClock clock;
  return clock;
}

}  // namespace wedgelog
