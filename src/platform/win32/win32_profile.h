#pragma once
#include "platform/profile.h"

namespace lirko::win32 {

class Win32ProfileFiles : public ProfileFiles {
 public:
  std::string Read(const std::string& file, const std::string& section, const std::string& key,
                   std::size_t bufferSize) override;
  std::uint32_t Write(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value) override;
};

}  // namespace lirko::win32
