// The clock of wedgelog's inactivity limits on Windows: GetTickCount64, the
// milliseconds since the system started, which no setting of the wall clock
// moves and which does not wrap after 49 days as GetTickCount does.
#include <windows.h>

#include "clock.h"

namespace wedgelog {
namespace {

class TickClock : public Clock {
 public:
  std::int64_t Ticks() override { return static_cast<std::int64_t>(GetTickCount64() / 10); }
};

}  // namespace

Clock& SystemClock() {
  static TickClock clock;
  return clock;
}

}  // namespace wedgelog
