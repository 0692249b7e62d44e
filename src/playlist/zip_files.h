#pragma once
// The program's one way into archives: the lists shared with its callers,
// the wrapper that lists or unpacks, and its call-backs.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/services.h"
#include "playlist/unzip.h"

namespace lirko {

inline constexpr std::size_t kZipListSize = 100;
// Names longer than this are cut, as the entry call-back's buffer is.
inline constexpr std::size_t kZipNameLimit = 256;

struct ZipLists {
  // After a listing: the members' names in archive order; one empty name
  // for an archive without members.
  std::vector<std::string> ZipEntryNames{std::string()};
  std::array<std::string, kZipListSize> IncludeList;
  std::array<std::string, kZipListSize> ExcludeList;
  // The name picked in the archive picker; empty when none was.
  std::string ChosenZipEntry;
};

// Lists (listOnly) or unpacks an archive. Counts say how many elements of
// the include and exclude lists are used; 0 includes all and excludes none.
// A non-zero result is also shown to the user; callers may ignore it.
int UnzipFiles(Services& services, ZipLists& lists, const std::string& archive, const std::string& folder,
               bool promptToOverwrite, bool overwrite, bool listOnly, bool keepFolders,
               std::int32_t includeCount, std::int32_t excludeCount);

// The wrapper's call-backs, open for tests of their answers.
class UnzipFilesCallbacks : public UnzipCallbacks {
 public:
  UnzipFilesCallbacks(Services& services, ZipLists& lists) : services_(services), lists_(lists) {}
  int Print(std::string_view text) override;
  int Replace(std::string_view path) override;
  int Password(std::string_view member) override;
  // Adds the member's name to the list, unless it holds a control character
  // or has no place in the active code page.
  void Entry(const ZipEntryReport& entry) override;
  // The names left out for a control character.
  const std::vector<std::string>& Refused() const { return refused_; }
  // How many were left out for the code page.
  std::size_t Unshowable() const { return unshowable_; }

 private:
  Services& services_;
  ZipLists& lists_;
  std::vector<std::string> refused_;
  std::size_t unshowable_ = 0;
};

}  // namespace lirko
