#pragma once
#include "platform/file_system.h"

namespace lirko::win32 {

class Win32FileSystem : public FileSystem {
 public:
  bool OrdinaryFileMatches(const std::string& pattern) override;
  std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern) override;
  std::optional<std::string> ShortPath(const std::string& path) override;
  std::optional<std::string> StoredName(const std::string& path) override;
  std::string WindowsDirectory() override;
  std::string TempDirectory() override;
  std::string ReadWholeFile(const std::string& path) override;
  void WriteWholeFile(const std::string& path, const std::string& data) override;
};

}  // namespace lirko::win32
