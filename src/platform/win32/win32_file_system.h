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
  std::optional<PathInfo> Lookup(const std::string& path) override;
  std::vector<FolderEntry> ListFolder(const std::string& folder) override;
  void MakeFolder(const std::string& path) override;
  void RemoveFile(const std::string& path) override;
  void RemoveFolder(const std::string& path) override;
  std::string CurrentFolder() override;
  void ChangeFolder(const std::string& path) override;
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override;
  std::unique_ptr<WritableFile> CreateForWriting(const std::string& path) override;
  std::optional<std::uint64_t> FreeSpace(const std::string& folder) override;
  std::string VirtualStorePath(const std::string& path) override;
  bool CanWriteFile(const std::string& path) override;
};

}  // namespace lirko::win32
