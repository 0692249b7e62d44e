#pragma once
#include "platform/sounds.h"

namespace lirko::win32 {

class Win32Sounds : public Sounds {
 public:
  void StopAll() override;
  void PlayFileToEnd(const std::string& path) override;
};

}  // namespace lirko::win32
