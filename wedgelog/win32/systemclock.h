// The Windows clock as wedgelog's inactivity limits read it.
#pragma once

#include "clock.h"

namespace wedgelog {

class SystemClock : public Clock {
 public:
  // Local time of day in hundredths of a second since midnight.
  std::int32_t TimeOfDay() override;
};

}  // namespace wedgelog
