#pragma once
// Our own profile (INI) reader and writer over the FileSystem port, for
// platforms without the Windows profile functions. It reads as those
// functions read: names compared without case and without the blanks around
// them, the first matching section and the first matching key win, a value
// loses its surrounding blanks and one pair of matching quotes. A write
// touches only the line it changes or adds; every other line keeps its bytes
// and line end.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile.h"

namespace lirko {

class Error;
class FileSystem;
class TextCodes;

// The full value of section/key in a profile text, blanks and one pair of
// surrounding quotes removed; empty when missing or without a value.
std::string ProfileLookup(std::string_view text, std::string_view section, std::string_view key);

// The profile text with section/key set to value: the key's line replaced,
// else a line added after the section's last non-blank line, else the
// section and the line appended at the end.
std::string ProfileUpdate(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value);

// One key line of a section as the lookup sees it: the name cleaned, the
// value as ProfileLookup gives it (views into the text read).
struct ProfileEntry {
  std::string_view name;
  std::string_view value;
};

// Every key line of the first section named `section`, in file order, so a
// reader that needs many keys parses the text once. The first entry with a
// name is the one ProfileLookup finds.
std::vector<ProfileEntry> ProfileSection(std::string_view text, std::string_view section);
// The same entries handed over one by one as the text is read.
void VisitProfileSection(std::string_view text, std::string_view section,
                         const std::function<void(const ProfileEntry&)>& visit);

struct ProfileWrite {
  std::string key;
  std::string value;
};

// The text ProfileUpdate gives when called for each write in order, made in
// one pass over the text.
std::string ProfileUpdateAll(std::string_view text, std::string_view section,
                             std::span<const ProfileWrite> writes);

// The Windows error number a refused whole-file write stands for: 3 missing
// folder, 5 refused access (locked or read-only), 29 any other failure.
std::uint32_t ProfileWriteError(const Error& error);

// Values are handed over in the active code page when a code-page port is
// given: read by the stored-text rule of core/utf8.h (the system's ANSI code
// page, or UTF-8 where a value is well-formed UTF-8 beyond ASCII) and written
// in the ANSI code page wherever it holds them. Without one, bytes as stored.
class PortableProfileFiles : public ProfileFiles {
 public:
  explicit PortableProfileFiles(FileSystem& files, TextCodes* codes = nullptr)
      : files_(files), codes_(codes) {}

  // A file that cannot be read reads as empty, as a missing one does.
  std::string Read(const std::string& file, const std::string& section, const std::string& key,
                   std::size_t bufferSize) override;
  // Returns 0, or a Windows error number: 3 missing folder, 5 refused access
  // (locked or read-only), 29 any other failure. A refused write leaves the
  // file as it was.
  std::uint32_t Write(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value) override;

 private:
  FileSystem& files_;
  TextCodes* codes_;
};

}  // namespace lirko
