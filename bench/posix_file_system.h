#pragma once
// The file system port on POSIX calls, for native tools only: "\" in paths
// becomes "/". Just what the archive layer needs to run on a real disk.
#include "platform/file_system.h"

namespace lirko::bench {

class PosixFileSystem : public FileSystem {
 public:
  bool OrdinaryFileMatches(const std::string& pattern) override;
  std::optional<std::string> ShortPath(const std::string& path) override { return path; }
  std::optional<std::string> StoredName(const std::string& path) override;
  std::string WindowsDirectory() override { return "/tmp"; }
  std::string TempDirectory() override { return "/tmp"; }
  std::string ReadWholeFile(const std::string& path) override;
  void WriteWholeFile(const std::string& path, const std::string& data) override;
  std::optional<PathInfo> Lookup(const std::string& path) override;
  std::vector<FolderEntry> ListFolder(const std::string& folder) override;
  std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern) override;
  void MakeFolder(const std::string& path) override;
  void RemoveFile(const std::string& path) override;
  void RemoveFolder(const std::string& path) override;
  std::string CurrentFolder() override;
  void ChangeFolder(const std::string& path) override;
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override;
  std::unique_ptr<WritableFile> CreateForWriting(const std::string& path) override;
};

}  // namespace lirko::bench
