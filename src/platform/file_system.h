#pragma once
// Files and folders as the program relies on them. Paths are Windows paths
// (backslashes, drive letters) in the ANSI code page, as the settings speak.
#include <optional>
#include <string>
#include <vector>

namespace lirko {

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

  // The system folders, without a trailing backslash.
  virtual std::string WindowsDirectory() = 0;
  virtual std::string TempDirectory() = 0;

  // Whole-file reads and writes. Failures throw lirko::Error (53 for a
  // missing file, 70 for a refused access, 76 for a missing folder).
  virtual std::string ReadWholeFile(const std::string& path) = 0;
  virtual void WriteWholeFile(const std::string& path, const std::string& data) = 0;
};

}  // namespace lirko
