#pragma once
// Files and folders as the program relies on them. Paths are Windows paths
// (backslashes, drive letters) in the ANSI code page, as the settings speak.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirko {

// What a lookup or a folder listing tells about one path.
struct PathInfo {
  bool folder = false;
  bool hidden = false;
  bool system = false;
  bool readOnly = false;
  // A symbolic link or junction; `folder` then says what kind of link it is.
  bool link = false;
  std::uint64_t size = 0;
};

struct FolderEntry {
  std::string name;  // the last component only
  PathInfo info;
};

// An open file read at any offset, so an archive's directory can be read
// without reading its members.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  virtual std::uint64_t Size() const = 0;
  // Returns the bytes read, fewer only at the end of the file. Throws
  // lirko::Error on an I/O failure.
  virtual std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t count) = 0;
};

// A file being written from the start; throws lirko::Error on failure.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual void Write(const char* data, std::size_t count) = 0;
  // Flushes and closes; further writes are errors. The destructor closes too.
  virtual void Close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // True when at least one ordinary file (not a folder, not hidden, not a
  // system file) matches; wildcards match as the file system matches them.
  // A path that cannot be looked up counts as no match.
  virtual bool OrdinaryFileMatches(const std::string& pattern) = 0;

  // The names (without folder) of the ordinary files in a folder that match
  // one wildcard pattern, in no set order; empty when the folder is missing.
  virtual std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern) = 0;

  // The 8.3 form of an existing path; nullopt when the system gives none.
  virtual std::optional<std::string> ShortPath(const std::string& path) = 0;

  // The last component as the file system stores it (long name, stored
  // case); nullopt when nothing matches.
  virtual std::optional<std::string> StoredName(const std::string& path) = 0;

  // The system folders, without a trailing backslash; the temporary one is
  // empty when the system names none.
  virtual std::string WindowsDirectory() = 0;
  virtual std::string TempDirectory() = 0;

  // Whole-file reads and writes. Failures throw lirko::Error (53 for a
  // missing file, 70 for a refused access, 76 for a missing folder).
  virtual std::string ReadWholeFile(const std::string& path) = 0;
  virtual void WriteWholeFile(const std::string& path, const std::string& data) = 0;

  // Folders, links and streamed files. Every path of any kind is seen
  // (hidden and system ones too); nullopt when nothing is there. Failures
  // throw lirko::Error as above (75 for a folder that cannot be removed).
  virtual std::optional<PathInfo> Lookup(const std::string& path) = 0;
  // Every entry but "." and "..".
  virtual std::vector<FolderEntry> ListFolder(const std::string& folder) = 0;
  // One level; an existing folder is no failure.
  virtual void MakeFolder(const std::string& path) = 0;
  // Deletes a file, or a link of either kind itself (never its target).
  virtual void RemoveFile(const std::string& path) = 0;
  // Removes an empty folder.
  virtual void RemoveFolder(const std::string& path) = 0;
  virtual std::string CurrentFolder() = 0;
  virtual void ChangeFolder(const std::string& path) = 0;
  virtual std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) = 0;
  // Creates the file or empties an existing one.
  virtual std::unique_ptr<WritableFile> CreateForWriting(const std::string& path) = 0;
  // Where the system would keep this program's own copy of a file in a
  // protected folder, had it redirected the program's writes there (it does
  // for 32-bit programs without an execution level, never for 64-bit ones):
  // the user's VirtualStore, where 32-bit programs, the launcher among them,
  // read the file from once they have written it. Empty where the system
  // redirects this program's writes itself or has no such store.
  virtual std::string VirtualStorePath(const std::string& path) {
    (void)path;
    return {};
  }
  // True when this user may write path (held by another program for a moment
  // counts). An existing file is left as it was; a missing one stays missing.
  virtual bool CanWriteFile(const std::string& path) {
    (void)path;
    return true;
  }
  // Bytes the caller may still write below an existing folder; nullopt when
  // the system cannot tell.
  virtual std::optional<std::uint64_t> FreeSpace(const std::string& folder) {
    (void)folder;
    return std::nullopt;
  }
};

}  // namespace lirko
