#pragma once
// An in-memory Windows-like file system: paths compare without case, the
// last component may hold wildcards, files can be hidden, system or locked.
#include <cstdint>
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

  // A symbolic link or junction at path; it points nowhere the fake follows.
  void AddLink(const std::string& path, bool toFolder);
  bool FolderExists(const std::string& path) const;
  bool LinkExists(const std::string& path) const;
  // Every file, folder and link path below folder (keys, upper case).
  std::set<std::string> PathsBelow(const std::string& folder) const;
  std::string currentFolder = "C:\\";
  // Bytes handed out by streamed reads, to see what a reader touched.
  std::uint64_t bytesRead = 0;
  // When set, streamed writes fail as on a full disk once it is used up.
  std::optional<std::uint64_t> spaceLeft;

  bool OrdinaryFileMatches(const std::string& pattern) override;
  std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern) override;
  std::optional<std::string> ShortPath(const std::string& path) override;
  std::optional<std::string> StoredName(const std::string& path) override;
  std::string WindowsDirectory() override { return windowsDir; }
  std::string TempDirectory() override { return tempDir; }
  std::string ReadWholeFile(const std::string& path) override;
  void WriteWholeFile(const std::string& path, const std::string& data) override;
  std::optional<PathInfo> Lookup(const std::string& path) override;
  std::vector<FolderEntry> ListFolder(const std::string& folder) override;
  void MakeFolder(const std::string& path) override;
  void RemoveFile(const std::string& path) override;
  void RemoveFolder(const std::string& path) override;
  std::string CurrentFolder() override { return currentFolder; }
  void ChangeFolder(const std::string& path) override;
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override;
  std::unique_ptr<WritableFile> CreateForWriting(const std::string& path) override;
  // What freeSpace says for an existing folder. Apart from spaceLeft, so a
  // disk that fills while written (another program's doing) can be shown.
  std::optional<std::uint64_t> FreeSpace(const std::string& folder) override;
  std::optional<std::uint64_t> freeSpace;
  // Where VirtualStorePath puts a file's copy (its path without the drive
  // below this folder); empty, as for a program the system redirects.
  std::string virtualStore;
  // Folders whose files this user may not write, as the Windows folder
  // without administrator rights.
  std::set<std::string> refusedFolders;
  std::string VirtualStorePath(const std::string& path) override;
  bool CanWriteFile(const std::string& path) override;

  static std::string Key(const std::string& path);
  static std::string Parent(const std::string& path);

 private:
  std::map<std::string, Entry> files_;
  std::set<std::string> folders_;
  std::map<std::string, std::string> folderNames_;  // key -> spelling as created
  std::map<std::string, bool> links_;               // key -> points to a folder
  std::map<std::string, std::string> shortPaths_;
};

}  // namespace lirko::testing
