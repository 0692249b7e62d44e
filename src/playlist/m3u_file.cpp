#include "playlist/m3u_file.h"

#include <cctype>

#include "core/error.h"
#include "core/helpers.h"
#include "core/numeric.h"
#include "core/utf8.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/text_codes.h"

namespace lirko {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr const char* kArchiveMembers =
    "Songs inside ZIP archives cannot be kept in an M3U playlist.\r\n\r\n"
    "Save this queue as a Lirko playlist (.lpl) instead; nothing was written.";
constexpr const char* kNameDoesNotFit =
    "A song's name cannot be written in an .m3u playlist's code page.\r\n\r\n"
    "Save it as .m3u8 (UTF-8) instead; nothing was written.";

bool IsM3u8File(std::string_view path) { return EqualsNoCase(GetExtension(path), "m3u8"); }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool StartsNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// "#EXTINF:" is followed by the seconds (-1 for unknown, perhaps with a
// fraction, which counts as a second more), perhaps attributes, then a comma
// and the title.
void ReadExtinf(std::string_view rest, M3uLine& line) {
  const std::size_t comma = rest.find(',');
  line.title =
      std::string(Trim(comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1)));
  std::string_view time = Trim(rest.substr(0, comma));
  std::size_t digits = 0;
  while (digits < time.size() && std::isdigit(static_cast<unsigned char>(time[digits]))) ++digits;
  if (digits == 0) return;
  const std::optional<std::int32_t> whole = ToInteger32(time.substr(0, digits));
  if (!whole) return;
  std::int32_t seconds = *whole;
  if (digits + 1 < time.size() && time[digits] == '.') {
    std::size_t end = digits + 1;
    bool fraction = false;
    while (end < time.size() && std::isdigit(static_cast<unsigned char>(time[end]))) {
      fraction = fraction || time[end] != '0';
      ++end;
    }
    if (fraction && seconds < INT32_MAX) ++seconds;
  }
  if (seconds > 0) line.seconds = seconds;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A scheme is two letters or more before "://" (one letter is a drive).
bool HasScheme(std::string_view location) {
  const std::size_t colon = location.find("://");
  if (colon == std::string_view::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = location[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// "C:\a\.\b\..\c.spc" -> "C:\a\c.spc"; ".." never climbs above the root.
std::string Normalized(std::string_view path) {
  std::string root;
  std::string_view rest = path;
  if (rest.starts_with("\\\\")) {
    // \\server\share stays whole.
    std::size_t end = rest.find('\\', 2);
    if (end != std::string_view::npos) end = rest.find('\\', end + 1);
    root = std::string(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  } else if (rest.size() >= 2 && rest[1] == ':') {
    root = std::string(rest.substr(0, 2));
    rest.remove_prefix(2);
  }
  std::vector<std::string_view> parts;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('\\');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out = root;
  for (const std::string_view part : parts) out.append("\\").append(part);
  return out;
}

std::string Slashed(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

// The list's text in the program's code page, line by line; a line that
// does not convert is left out and counted.
std::vector<M3uLine> DecodedLines(Services& services, std::string_view text, bool utf8,
                                  std::size_t& unreadable) {
  std::vector<M3uLine> lines = ParseM3u(text);
  if (!services.codes) return lines;
  std::vector<M3uLine> out;
  out.reserve(lines.size());
  for (M3uLine& line : lines) {
    // An .m3u8 written by a program that got it wrong: its bytes are the
    // system's code page, as in an .m3u.
    const bool lineUtf8 = utf8 && IsUtf8(line.location);
    std::optional<std::string> location = lineUtf8 ? services.codes->ActiveFromUtf8(line.location)
                                                   : services.codes->ActiveFromLegacy(line.location);
    if (!location) {
      ++unreadable;
      continue;
    }
    line.location = std::move(*location);
    out.push_back(std::move(line));
  }
  return out;
}

std::string TitleOf(const QueueEntry& entry) {
  std::string title = LeftOfLast(entry.Filename, ".");
  for (char& c : title) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return title;
}

}  // namespace

bool IsM3uFile(std::string_view path) {
  const std::string extension = GetExtension(path);
  return EqualsNoCase(extension, "m3u") || EqualsNoCase(extension, "m3u8");
}

std::vector<M3uLine> ParseM3u(std::string_view text) {
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  std::vector<M3uLine> lines;
  M3uLine pending;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::string_view line = Trim(raw);
    if (line.empty()) continue;
    if (line.front() == '#') {
      if (StartsNoCase(line, "#EXTINF:")) {
        pending = M3uLine();
        ReadExtinf(line.substr(8), pending);
      }
      continue;
    }
    pending.location = std::string(line);
    lines.push_back(std::move(pending));
    pending = M3uLine();
  }
  return lines;
}

std::optional<std::string> ResolveM3uLocation(std::string_view listFolder, std::string_view location) {
  std::string path;
  if (StartsNoCase(location, "file:")) {
    std::string_view rest = location.substr(5);
    if (rest.starts_with("///")) {
      rest.remove_prefix(3);  // file:///C:/songs/a.spc
    } else if (rest.starts_with("//")) {
      path = "\\\\";  // file://server/share/a.spc
      rest.remove_prefix(2);
    }
    path += Slashed(PercentDecoded(rest));
  } else if (HasScheme(location)) {
    return std::nullopt;
  } else {
    path = Slashed(location);
  }
  if (path.empty()) return std::nullopt;
  const std::string folder = Slashed(listFolder);
  const bool unc = path.starts_with("\\\\");
  const bool drive = path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
  if (drive && (path.size() == 2 || path[2] != '\\')) {
    path.insert(2, "\\");  // "C:song.spc": no current folder to be relative to
  } else if (!unc && !drive) {
    if (path.front() == '\\') {
      // The root of the list's own drive.
      const std::size_t rootEnd = folder.starts_with("\\\\") ? std::string::npos : 2;
      path = folder.substr(0, std::min(rootEnd, folder.size())) + path;
    } else {
      path = AddBackslash(folder) + path;
    }
  }
  if (path.back() == '\\') return std::nullopt;  // a folder
  std::string normal = Normalized(path);
  if (normal.empty() || normal.back() == ':') return std::nullopt;
  return normal;
}

M3uRead ReadM3u(Services& services, const std::string& file) {
  M3uRead read;
  if (!FileExists(*services.files, file)) return read;
  std::string text;
  try {
    text = services.files->ReadWholeFile(file);
  } catch (const Error&) {
    return read;
  }
  const bool utf8 = IsM3u8File(file) || std::string_view(text).starts_with(kUtf8Bom);
  const std::string folder = LeftOfLast(file, "\\");
  for (const M3uLine& line : DecodedLines(services, text, utf8, read.unreadable)) {
    const std::optional<std::string> path = ResolveM3uLocation(folder, line.location);
    if (!path) continue;
    QueueEntry& entry = read.entries.emplace_back();
    entry.Path = LeftOfLast(*path, "\\") + "\\";
    entry.Filename = RightOfLast(*path, "\\");
    entry.Dur = line.seconds.value_or(kDefaultDur);
    if (read.entries.size() == static_cast<std::size_t>(kMaxQueueEntries)) break;
  }
  return read;
}

std::optional<std::string> M3uText(Services& services, const std::string& file,
                                   std::vector<QueueEntry>& entries, std::size_t* refused) {
  const bool utf8 = IsM3u8File(file);
  auto encoded = [&](const std::string& text) -> std::optional<std::string> {
    if (!services.codes) return text;
    if (utf8) return services.codes->Utf8FromActive(text);
    return services.codes->LegacyFromActive(text);
  };
  std::string out = "#EXTM3U\r\n";
  for (QueueEntry& entry : entries) {
    if (!entry.ZF.empty()) {
      if (refused) *refused = 1;
      return std::nullopt;
    }
    if (entry.Dur < kShortestDur) entry.Dur = kShortestDur;
    const std::optional<std::string> title = encoded(TitleOf(entry));
    const std::optional<std::string> path = encoded(AddBackslash(entry.Path) + entry.Filename);
    if (!title || !path) {
      if (refused) *refused = 2;
      return std::nullopt;
    }
    out += "#EXTINF:" + std::to_string(entry.Dur) + "," + *title + "\r\n" + *path + "\r\n";
  }
  return out;
}

bool SaveM3u(Services& services, const std::string& file, std::vector<QueueEntry>& entries) {
  if (file.empty()) return false;
  std::size_t refused = 0;
  const std::optional<std::string> text = M3uText(services, file, entries, &refused);
  if (!text) {
    services.dialogs->MessageBox(refused == 1 ? kArchiveMembers : kNameDoesNotFit, mb::kIconWarning, "");
    return false;
  }
  try {
    services.files->WriteWholeFile(file, *text);
  } catch (const Error& error) {
    services.dialogs->MessageBox("The playlist could not be written:\r\n\r\n" + error.Description(),
                                 mb::kIconError, "");
    return false;
  }
  return true;
}

std::vector<QueueEntry> ReadPlaybackList(Services& services, const std::string& file) {
  if (IsM3uFile(file)) return ReadM3u(services, file).entries;
  return ReadPlaybackQueue(services, file);
}

std::vector<QueueEntry> ReadEditorList(Services& services, const std::string& file, std::size_t* unreadable) {
  if (!IsM3uFile(file)) return ReadQueue(services, file);
  // Songs not found now stay too: a save of the list must not lose them.
  M3uRead read = ReadM3u(services, file);
  if (unreadable) *unreadable = read.unreadable;
  return std::move(read.entries);
}

}  // namespace lirko
