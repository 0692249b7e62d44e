#pragma once
// Our archive engine: lists an archive or unpacks it into a folder, asking
// its caller through four call-backs, as the program's unzip wrapper
// expects. Return values are the codes of zip_reader.h.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "playlist/zip_reader.h"

namespace lirko {

class FileSystem;
class TextCodes;

// Answers of the overwrite question.
inline constexpr int kReplaceNo = 100;    // leave this file
inline constexpr int kReplaceYes = 102;   // overwrite this file
inline constexpr int kReplaceNone = 104;  // leave this and every later existing file

// Password answer meaning "none given"; the only one the program gives.
inline constexpr int kPasswordNone = 1;

// One listed member as the entry call-back receives it.
struct ZipEntryReport {
  std::uint64_t compressedSize = 0;
  std::uint64_t uncompressedSize = 0;
  int compressionFactor = 0;  // per cent saved
  std::uint16_t date = 0;     // DOS date and time
  std::uint16_t time = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  bool encrypted = false;
  std::string name;      // stored name with "\" as folder separator
  bool nameFits = true;  // false: no place in the active code page, name empty
};

class UnzipCallbacks {
 public:
  virtual ~UnzipCallbacks() = default;
  // Progress and problem text; the answer is ignored.
  virtual int Print(std::string_view text) = 0;
  // The file that already exists; answers kReplace....
  virtual int Replace(std::string_view path) = 0;
  // The member that needs one; any answer means no password.
  virtual int Password(std::string_view member) = 0;
  // Each member in archive order, in list mode.
  virtual void Entry(const ZipEntryReport& entry) = 0;
};

struct UnzipRequest {
  std::string archive;
  std::string folder;  // extraction folder; empty means the current one
  bool promptToOverwrite = false;
  bool overwrite = false;
  bool listOnly = false;
  bool keepFolders = false;
  // Names matched with regard to case, exactly or as wildcards (* ? [..]);
  // an empty include list means every member, empty elements are ignored.
  std::span<const std::string> include;
  std::span<const std::string> exclude;
  // Names in the active code page (ZipReader::Open); null: the stored bytes.
  TextCodes* codes = nullptr;
};

int Unzip(FileSystem& files, const UnzipRequest& request, UnzipCallbacks& callbacks);

// The stored name with "\" for every folder separator.
std::string ReportedName(std::string_view stored);

// The member's path below the extraction folder ("\"-separated), flat or
// with its folders; empty when the name is unsafe there: parent or absolute
// parts kept, drive letters, streams, device names, characters Windows
// refuses, or names Windows would silently change.
std::string SafeTargetName(std::string_view stored, bool keepFolders);

// Case-sensitive match with *, ? and [..] classes, separators included.
bool MatchesMemberPattern(std::string_view name, std::string_view pattern);

}  // namespace lirko
