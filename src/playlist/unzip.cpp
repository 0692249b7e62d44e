#include "playlist/unzip.h"

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <optional>
#include <unordered_set>
#include <vector>

#include "core/error.h"
#include "core/helpers.h"
#include "platform/file_system.h"

namespace lirko {
namespace {

using namespace unzip_code;

bool IsDeviceName(std::string_view component) {
  std::string base = ToUpper(component.substr(0, std::min(component.find('.'), component.size())));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static constexpr std::array<std::string_view, 6> kFixed = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  if (std::find(kFixed.begin(), kFixed.end(), base) != kFixed.end() || base == "CLOCK$") return true;
  if (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0) return false;
  // COM0-9, LPT0-9 and the superscript digits Windows also reserves, in the
  // ANSI code page or in UTF-8.
  const std::string_view digit = std::string_view(base).substr(3);
  if (digit.size() == 2 && digit[0] == '\xC2')
    return digit[1] == '\xB9' || digit[1] == '\xB2' || digit[1] == '\xB3';
  if (digit.size() != 1) return false;
  const auto last = static_cast<unsigned char>(digit[0]);
  return (last >= '0' && last <= '9') || last == 0xB9 || last == 0xB2 || last == 0xB3;
}

bool ValidComponent(std::string_view c) {
  if (c.empty() || c == "." || c == "..") return false;
  for (const char ch : c) {
    const auto u = static_cast<unsigned char>(ch);
    if (u < 0x20 || std::string_view("<>:\"|?*\\/").find(ch) != std::string_view::npos) return false;
  }
  // Windows drops trailing dots and blanks, so "..." or "a. " would not be
  // the name we checked.
  if (c.back() == '.' || c.back() == ' ') return false;
  return !IsDeviceName(c);
}

bool ClassMatch(std::string_view pattern, std::size_t& p, char c) {
  // pattern[p] is '['; on return p is past the closing ']'.
  const std::size_t close = pattern.find(']', p + 2);
  if (close == std::string_view::npos) {
    ++p;
    return c == '[';
  }
  std::size_t i = p + 1;
  bool negate = false;
  if (pattern[i] == '!' || pattern[i] == '^') {
    negate = true;
    ++i;
  }
  bool hit = false;
  for (; i < close; ++i) {
    if (i + 2 < close && pattern[i + 1] == '-') {
      hit = hit || (c >= pattern[i] && c <= pattern[i + 2]);
      i += 2;
    } else {
      hit = hit || c == pattern[i];
    }
  }
  p = close + 1;
  return hit != negate;
}

bool WildMatch(std::string_view text, std::string_view pattern) {
  std::size_t t = 0;
  std::size_t p = 0;
  std::size_t starP = std::string_view::npos;
  std::size_t starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = ++p;
      starT = t;
      continue;
    }
    if (p < pattern.size()) {
      std::size_t next = p + 1;
      bool ok = false;
      if (pattern[p] == '?') {
        ok = true;
      } else if (pattern[p] == '[') {
        next = p;
        ok = ClassMatch(pattern, next, text[t]);
      } else {
        ok = pattern[p] == text[t];
      }
      if (ok) {
        p = next;
        ++t;
        continue;
      }
    }
    if (starP == std::string_view::npos) return false;
    p = starP;
    t = ++starT;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

// Offsets at which a folder path's own levels begin, skipping a drive
// ("C:") or a share ("\\server\share") that cannot be created.
std::vector<std::size_t> LevelEnds(const std::string& path) {
  std::vector<std::size_t> ends;
  std::size_t from = 0;
  if (path.size() >= 2 && path[1] == ':') {
    from = 2;
  } else if (path.rfind("\\\\", 0) == 0) {
    const std::size_t server = path.find('\\', 2);
    from = server == std::string::npos ? path.size() : path.find('\\', server + 1);
    if (from == std::string::npos) from = path.size();
  }
  for (std::size_t at = path.find('\\', from + 1); at != std::string::npos; at = path.find('\\', at + 1)) {
    ends.push_back(at);
  }
  if (path.size() > from && path.back() != '\\') ends.push_back(path.size());
  return ends;
}

class Extractor {
 public:
  Extractor(FileSystem& files, const UnzipRequest& request, UnzipCallbacks& callbacks, ZipReader& reader)
      : files_(files), request_(request), callbacks_(callbacks), reader_(reader) {}

  int Run(const std::vector<std::size_t>& selected);

 private:
  void Fail(int code, const std::string& name, std::string_view why) {
    if (result_ == kOk) result_ = code;
    try {
      callbacks_.Print(name + ": " + std::string(why));
    } catch (...) {
    }
  }
  std::vector<bool> FindOverlaps() const;
  bool FitsLimits(const std::vector<std::size_t>& selected);
  bool MakeRoot();
  bool MakeSubfolders(const std::string& relative);
  void ExtractOne(const ZipEntry& entry, bool overlaps);
  void RemoveMadeFolders();

  FileSystem& files_;
  const UnzipRequest& request_;
  UnzipCallbacks& callbacks_;
  ZipReader& reader_;
  std::string root_;
  // Folders known to be there, by name exactly as written: whether "Dir"
  // and "dir" are one folder is the file system's to say, so a spelling
  // not seen yet is looked up.
  std::unordered_set<std::string> knownFolders_;
  // What this run created, in the order made.
  std::vector<std::string> madeFolders_;
  bool replaceNone_ = false;
  int result_ = kOk;
};

// Members whose data starts inside an earlier member's: the trick behind
// archives that unpack one small payload many times over.
std::vector<bool> Extractor::FindOverlaps() const {
  const auto& entries = reader_.Entries();
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return entries[a].localHeaderOffset < entries[b].localHeaderOffset;
  });
  std::vector<bool> overlaps(entries.size(), false);
  std::uint64_t reach = 0;
  for (const std::size_t i : order) {
    const ZipEntry& e = entries[i];
    if (e.localHeaderOffset < reach) overlaps[i] = true;
    const std::uint64_t minEnd = e.localHeaderOffset + 30 + e.storedNameSize;
    const std::uint64_t end = e.compressedSize > UINT64_MAX - minEnd ? UINT64_MAX : minEnd + e.compressedSize;
    reach = std::max(reach, end);
  }
  return overlaps;
}

bool Extractor::MakeRoot() {
  if (root_.empty()) return true;
  try {
    for (const std::size_t end : LevelEnds(root_)) {
      const std::string level = root_.substr(0, end);
      const auto info = files_.Lookup(level);
      if (!info) {
        files_.MakeFolder(level);
        madeFolders_.push_back(level);
      } else if (!info->folder) {
        throw Error(kErrPathNotFound, "Path not found");
      }
    }
  } catch (const Error& e) {
    Fail(kWriteFailed, root_, e.Description());
    return false;
  }
  return true;
}

// Creates the member's folders below the root; a link met on the way is
// refused, since following it could lead out of the folder.
bool Extractor::MakeSubfolders(const std::string& relative) {
  for (std::size_t at = relative.find('\\'); at != std::string::npos; at = relative.find('\\', at + 1)) {
    const std::string level = Join(root_, relative.substr(0, at));
    if (knownFolders_.count(level) != 0) continue;
    const auto info = files_.Lookup(level);
    if (info && info->link) {
      Fail(kUnsafeName, relative, "a folder on the way is a link");
      return false;
    }
    if (info && !info->folder) {
      Fail(kWriteFailed, relative, "a file is in the way of its folder");
      return false;
    }
    if (!info) {
      files_.MakeFolder(level);
      madeFolders_.push_back(level);
    }
    knownFolders_.insert(level);
  }
  return true;
}

void Extractor::ExtractOne(const ZipEntry& entry, bool overlaps) {
  if (!entry.nameFits) {
    // Left where it is: no name the user could be shown would be the one written.
    try {
      callbacks_.Print("a member whose name has no place in this system's code page was not unpacked");
    } catch (...) {
    }
    return;
  }
  const std::string shown = ReportedName(entry.name);
  const bool keep = request_.keepFolders;
  if (entry.IsLink()) return Fail(kUnsafeName, shown, "links are not unpacked");
  const std::string relative = SafeTargetName(entry.name, keep);
  if (entry.IsFolder()) {
    if (!keep) return;
    if (relative.empty()) return Fail(kUnsafeName, shown, "unsafe name");
    try {
      MakeSubfolders(relative + "\\");
    } catch (const Error& e) {
      Fail(kWriteFailed, shown, e.Description());
    }
    return;
  }
  if (relative.empty()) return Fail(kUnsafeName, shown, "unsafe name");
  if (entry.Encrypted()) {
    try {
      callbacks_.Password(shown);
    } catch (...) {
    }
    return Fail(kEncrypted, shown, "encrypted, no password given");
  }
  const std::uint64_t usize = entry.uncompressedSize;
  if (usize > kMaxMemberSize || (usize > kRatioCheckedAbove && usize / kMaxRatio > entry.compressedSize) ||
      overlaps) {
    return Fail(kTooLarge, shown, "refused as a possible zip bomb");
  }
  if (entry.method != 0 && entry.method != 8) return Fail(kUnsupportedMethod, shown, "unsupported method");

  const std::string target = Join(root_, relative);
  std::unique_ptr<WritableFile> out;
  try {
    if (keep && !MakeSubfolders(relative)) return;
    if (const auto info = files_.Lookup(target)) {
      if (info->link) return Fail(kUnsafeName, shown, "the file in the way is a link");
      if (info->folder) return Fail(kWriteFailed, shown, "a folder is in the way");
      if (!request_.overwrite) {
        if (!request_.promptToOverwrite || replaceNone_) return;
        int answer = kReplaceNo;
        try {
          answer = callbacks_.Replace(target);
        } catch (...) {
        }
        if (answer == kReplaceNone) replaceNone_ = true;
        if (answer != kReplaceYes) return;
      }
    }
    out = files_.CreateForWriting(target);
  } catch (const Error& e) {
    return Fail(kWriteFailed, shown, e.Description());
  }

  bool writeFailed = false;
  std::string why;
  int code = kOk;
  try {
    code = reader_.Extract(entry, [&](const char* data, std::size_t count) {
      try {
        out->Write(data, count);
      } catch (const Error& e) {
        writeFailed = true;
        why = e.Description();
        throw;
      }
    });
    if (code == kOk) out->Close();
  } catch (const Error& e) {
    code = writeFailed ? kWriteFailed : kDamaged;
    why = e.Description();
    if (!writeFailed && code == kDamaged && why.empty()) why = "read error";
  }
  if (code == kOk) return;
  // A member that failed halfway is not left behind looking whole.
  out.reset();
  try {
    files_.RemoveFile(target);
  } catch (const Error&) {
  }
  if (why.empty()) {
    why = code == kCrcMismatch ? "CRC mismatch"
          : code == kTooLarge  ? "refused as a possible zip bomb"
                               : "damaged";
  }
  Fail(code, shown, why);
}

// Refuses the whole archive before anything is written when its members
// add up to more than any song archive holds (many members each below the
// member limit make a bomb too) or to more than the disk has room for. The
// declared sizes are a bound: inflating stops at them.
bool Extractor::FitsLimits(const std::vector<std::size_t>& selected) {
  std::uint64_t total = 0;
  for (const std::size_t i : selected) {
    const ZipEntry& e = reader_.Entries()[i];
    if (e.IsFolder() || e.IsLink()) continue;
    total = e.uncompressedSize > UINT64_MAX - total ? UINT64_MAX : total + e.uncompressedSize;
  }
  if (total > kMaxArchiveTotal) {
    Fail(kTooLarge, request_.archive,
         "refused as a possible zip bomb (" + std::to_string(total) + " bytes in all)");
    return false;
  }
  // The nearest folder of the target that exists already tells the room.
  std::string probe = root_.empty() ? files_.CurrentFolder() : root_;
  std::optional<std::uint64_t> room;
  try {
    for (;;) {
      const auto info = files_.Lookup(probe);
      if (info && info->folder) {
        room = files_.FreeSpace(probe);
        break;
      }
      const std::size_t at = probe.find_last_of('\\');
      const std::size_t keep = at == 2 && probe[1] == ':' ? 3 : at;
      if (at == std::string::npos || at == 0 || keep >= probe.size()) break;
      probe.resize(keep);
    }
  } catch (const Error&) {
  }
  if (room && total > *room) {
    Fail(kWriteFailed, request_.archive,
         "not enough free space (" + std::to_string(total) + " bytes needed, " + std::to_string(*room) +
             " free)");
    return false;
  }
  return true;
}

// After a failure nothing this run made is left standing empty; folders
// that hold what did unpack stay with it.
void Extractor::RemoveMadeFolders() {
  for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) {
    try {
      if (files_.ListFolder(*it).empty()) files_.RemoveFolder(*it);
    } catch (const Error&) {
    }
  }
}

int Extractor::Run(const std::vector<std::size_t>& selected) {
  root_ = request_.folder;
  if (!FitsLimits(selected)) return result_;
  if (MakeRoot()) {
    const std::vector<bool> overlaps = FindOverlaps();
    for (const std::size_t i : selected) ExtractOne(reader_.Entries()[i], overlaps[i]);
  }
  if (result_ != kOk) RemoveMadeFolders();
  return result_;
}

}  // namespace

std::string ReportedName(std::string_view stored) {
  std::string name(stored);
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

std::string SafeTargetName(std::string_view stored, bool keepFolders) {
  std::string name = ReportedName(stored);
  while (!name.empty() && name.back() == '\\') name.pop_back();
  if (!keepFolders) {
    std::string last = name.substr(name.rfind('\\') == std::string::npos ? 0 : name.rfind('\\') + 1);
    return ValidComponent(last) ? last : std::string();
  }
  if (name.empty() || name.front() == '\\' || name.find(':') != std::string::npos) return {};
  std::string out;
  std::size_t from = 0;
  while (from <= name.size()) {
    std::size_t to = name.find('\\', from);
    if (to == std::string::npos) to = name.size();
    const std::string_view part(name.data() + from, to - from);
    if (!part.empty()) {
      if (!ValidComponent(part)) return {};
      if (!out.empty()) out += '\\';
      out += part;
    }
    from = to + 1;
  }
  return out;
}

bool MatchesMemberPattern(std::string_view name, std::string_view pattern) {
  const std::string n = ReportedName(name);
  const std::string p = ReportedName(pattern);
  return n == p || WildMatch(n, p);
}

int Unzip(FileSystem& files, const UnzipRequest& request, UnzipCallbacks& callbacks) {
  auto say = [&](const std::string& text) {
    try {
      callbacks.Print(text);
    } catch (...) {
    }
  };
  std::unique_ptr<ReadableFile> archive;
  try {
    archive = files.OpenForReading(request.archive);
  } catch (const Error& e) {
    say(request.archive + ": " + e.Description());
    return kArchiveMissing;
  }
  ZipReader reader;
  int code = kDamaged;
  try {
    code = reader.Open(*archive, request.codes);
  } catch (const Error& e) {
    say(e.Description());
  }
  if (code != kOk) {
    say(request.archive + ": not a readable zip archive");
    return code;
  }

  std::vector<std::string> include;
  std::vector<std::string> exclude;
  for (const auto& s : request.include) {
    if (!s.empty()) include.push_back(s);
  }
  for (const auto& s : request.exclude) {
    if (!s.empty()) exclude.push_back(s);
  }
  auto matchesAny = [](const std::string& name, const std::vector<std::string>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& p) { return MatchesMemberPattern(name, p); });
  };
  std::vector<std::size_t> selected;
  const auto& entries = reader.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // A name without a place in the code page matches no name the caller has.
    if (!entries[i].nameFits) {
      if (include.empty() && request.listOnly) selected.push_back(i);
      continue;
    }
    if ((include.empty() || matchesAny(entries[i].name, include)) && !matchesAny(entries[i].name, exclude)) {
      selected.push_back(i);
    }
  }
  const int noMatch = !include.empty() && selected.empty() ? kNoMatch : kOk;

  if (request.listOnly) {
    for (const std::size_t i : selected) {
      const ZipEntry& e = entries[i];
      ZipEntryReport r;
      r.compressedSize = e.compressedSize;
      r.uncompressedSize = e.uncompressedSize;
      if (e.uncompressedSize != 0) {
        const double saved =
            100.0 - 100.0 * static_cast<double>(e.compressedSize) / static_cast<double>(e.uncompressedSize);
        r.compressionFactor = static_cast<int>(std::clamp(saved, -1000.0, 100.0));
      }
      r.date = e.modDate;
      r.time = e.modTime;
      r.method = e.method;
      r.crc = e.crc;
      r.encrypted = e.Encrypted();
      r.name = ReportedName(e.name);
      r.nameFits = e.nameFits;
      try {
        callbacks.Entry(r);
      } catch (...) {
      }
    }
    return noMatch;
  }
  Extractor extractor(files, request, callbacks, reader);
  const int result = extractor.Run(selected);
  return result != kOk ? result : noMatch;
}

}  // namespace lirko
