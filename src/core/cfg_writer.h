#pragma once
// The one reader and writer of key/value files: the settings file and the
// playlists (kind 0, profile files) and the console players' flat
// configuration files (kind 1). Each call reads or writes the file afresh.
#include <cstdint>
#include <optional>
#include <string>

#include "core/services.h"

namespace lirko {

class CfgWriter {
 public:
  static constexpr std::int16_t kProfile = 0;
  static constexpr std::int16_t kFlat = 1;
  // A kind no caller sets; reading with it is refused with a message.
  static constexpr std::int16_t kRemoveKey = 3;
  static constexpr std::size_t kProfileBuffer = 2560;
  static constexpr std::size_t kLongValueWarning = 1024;

  explicit CfgWriter(Services& services) : services_(services) {}

  std::string Filename;
  std::string Header;
  std::string KeyName;
  std::string KeyData;
  std::int16_t ConfigType = kProfile;

  void GetData();
  // Kind 1 failures (locked, read-only, missing folder) reach the caller as Error.
  void WriteData();

 private:
  std::string FlatRead(const std::string& text) const;
  void FlatWrite();

  Services& services_;
};

// The store's two boxes around a profile write, for writers that compose a
// whole file at once and must report as the store does.
void WarnLongValue(Services& services);
void ReportWriteFailure(Services& services, std::uint32_t systemError);

// A flat file's line that names the key: its text from the key on (leading
// blanks skipped) to its line end, and where its first "=" is.
struct FlatLine {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t equals = std::string::npos;  // npos for the bare key
};

// Where a flat file names the key as a whole name, without case (text before
// it on the line or letters around it make another key): the first line of
// "key =", else of "key=", else the bare key; nullopt when none.
std::optional<FlatLine> FindFlatKey(const std::string& text, const std::string& key);

}  // namespace lirko
