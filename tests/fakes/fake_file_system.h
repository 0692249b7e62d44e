#pragma once
// An in-memory Windows-like file system: paths compare without case, the
// last component may hold wildcards, files can be hidden, system or locked.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace lirko::testing {

class FakeFileSystem : public FileSystem {
 public:
  struct Entry {
    std::string storedPath;  // as created, for the stored spelling
    std::string data;
    bool hidden = false;
    bool system = false;
    bool readOnly = false;
    bool locked = false;  // reads and writes fail as with a sharing violation
  };

  std::string windowsDir = "C:\\WINDOWS";
  std::string tempDir = "C:\\TEMP";

  void AddFile(const std::string& path, const std::string& data = {});
  void AddFolder(const std::string& path);
  Entry* Find(const std::string& path);
  bool Exists(const std::string& path) const;
  std::string Contents(const std::string& path) const;  // empty when missing
  void Remove(const std::string& path);
  // A short form to hand out for a path; others get none.
  void SetShortPath(const std::string& path, const std::string& shortPath);
  int writes = 0;

  bool OrdinaryFileMatches(const std::string& pattern) override;
  std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern) override;
  std::optional<std::string> ShortPath(const std::string& path) override;
  std::optional<std::string> StoredName(const std::string& path) override;
  std::string WindowsDirectory() override { return windowsDir; }
  std::string TempDirectory() override { return tempDir; }
  std::string ReadWholeFile(const std::string& path) override;
  void WriteWholeFile(const std::string& path, const std::string& data) override;

  static std::string Key(const std::string& path);
  static std::string Parent(const std::string& path);

 private:
  std::map<std::string, Entry> files_;
  std::set<std::string> folders_;
  std::map<std::string, std::string> shortPaths_;
};

}  // namespace lirko::testing
