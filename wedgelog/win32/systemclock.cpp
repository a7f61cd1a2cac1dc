// The local time of day from Windows, in hundredths of a second.
#include "systemclock.h"

#include <windows.h>

namespace wedgelog {

std::int32_t SystemClock::TimeOfDay() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return ((now.wHour * 60 + now.wMinute) * 60 + now.wSecond) * 100 + now.wMilliseconds / 10;
}

}  // namespace wedgelog
