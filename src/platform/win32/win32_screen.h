#pragma once
#include "platform/screen.h"

namespace lirko::win32 {

class Win32Screen : public Screen {
 public:
  ScreenPoint CursorPos() override;
  ScreenRect WorkArea() override;
  double TwipsPerPixelX() override;
  double TwipsPerPixelY() override;
  int SystemMetric(int index) override;
};

}  // namespace lirko::win32
