#include "platform/portable/portable_profile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/error.h"
#include "core/helpers.h"
#include "core/utf8.h"
#include "platform/file_system.h"
#include "platform/text_codes.h"

namespace lirko {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t\v\f";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Plain scans here and below: the library's find_first_of asks memchr once
// per character, far slower on files of tens of thousands of lines.
std::string_view Trim(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Names and values end at a NUL, as the system's C strings do; the line itself
// (where its "=" or "]" sits) is still the whole line.
// The first of up to two bytes at or after `at`, or the end; a machine word
// at a time, since every read and write passes over the whole file.
std::size_t FindByte(std::string_view text, std::size_t at, char a, char b) {
  using Word = std::uintptr_t;
  constexpr Word kOnes = ~Word{0} / 0xFF;
  constexpr Word kHighs = kOnes * 0x80;
  auto hasZeroByte = [](Word v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  const Word spreadA = kOnes * static_cast<unsigned char>(a);
  const Word spreadB = kOnes * static_cast<unsigned char>(b);
  while (at + sizeof(Word) <= text.size()) {
    Word word;
    std::memcpy(&word, text.data() + at, sizeof word);
    if (hasZeroByte(word ^ spreadA) || hasZeroByte(word ^ spreadB)) break;
    at += sizeof word;
  }
  while (at < text.size() && text[at] != a && text[at] != b) ++at;
  return at;
}

std::size_t LineBreakAt(std::string_view text, std::size_t at) { return FindByte(text, at, '\r', '\n'); }

std::string_view CutAtNul(std::string_view text) { return text.substr(0, FindByte(text, 0, '\0', '\0')); }

std::string_view Clean(std::string_view text) { return Trim(CutAtNul(text)); }

struct Line {
  std::size_t begin = 0;  // offset of the line's text in the file
  std::string_view text;  // without its line end
  std::string_view end;   // "\r\n", "\n", "\r" or empty for a last line without one
};

enum class LineKind { kBlank, kSection, kEntry };

struct ParsedLine {
  LineKind kind = LineKind::kBlank;
  std::string_view name;                  // section or key, cleaned
  std::optional<std::string_view> value;  // entries only; nullopt without "="
};

// The line that starts at `at` (past a UTF-8 mark at the start of the text).
Line LineAt(std::string_view text, std::size_t at) {
  const std::size_t stop = LineBreakAt(text, at);
  Line line;
  line.begin = at;
  line.text = text.substr(at, stop - at);
  if (stop < text.size()) line.end = text.substr(stop, text.compare(stop, 2, "\r\n") == 0 ? 2 : 1);
  return line;
}

std::size_t FirstLineStart(std::string_view text) { return text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0; }

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  // Room for every line at once: growing a vector of a large file's lines
  // step by step costs more than splitting it.
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  for (std::size_t at = FirstLineStart(text); at < text.size();) {
    lines.push_back(LineAt(text, at));
    at += lines.back().text.size() + lines.back().end.size();
  }
  return lines;
}

// What a line is, without taking it apart: a section search needs only the
// headers, and most lines are entries.
LineKind KindOf(std::string_view raw) {
  const std::string_view text = Trim(raw);
  if (text.empty()) return LineKind::kBlank;
  // The last "]" closes the name, so "[a]b]" names section "a]b".
  if (text.front() == '[' && text.rfind(']') != std::string_view::npos && text.rfind(']') > 0) {
    return LineKind::kSection;
  }
  return LineKind::kEntry;
}

ParsedLine Parse(std::string_view raw) {
  const std::string_view text = Trim(raw);
  ParsedLine out;
  out.kind = KindOf(text);
  if (out.kind == LineKind::kBlank) return out;
  if (out.kind == LineKind::kSection) {
    out.name = Clean(text.substr(1, text.rfind(']') - 1));
    return out;
  }
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    out.name = Clean(text);
  } else {
    out.name = Clean(text.substr(0, equals));
    out.value = Clean(text.substr(equals + 1));
  }
  return out;
}

// Where a section's lines lie: [header, end) in line indices. The lines before
// the first header form a section without a name that always exists.
struct SectionSpan {
  std::size_t first = 0;  // first line after the header
  std::size_t end = 0;
  bool found = false;
};

SectionSpan FindSection(const std::vector<Line>& lines, std::string_view section) {
  const std::string_view wanted = Trim(section);
  SectionSpan span;
  bool inside = wanted.empty();
  span.found = inside;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (KindOf(lines[i].text) != LineKind::kSection) continue;
    if (inside) {
      span.end = i;
      return span;
    }
    if (EqualsNoCase(Parse(lines[i].text).name, wanted)) {
      inside = true;
      span.found = true;
      span.first = i + 1;
    }
  }
  span.end = lines.size();
  if (!span.found) span.first = span.end = lines.size();
  return span;
}

std::optional<std::size_t> FindKey(const std::vector<Line>& lines, const SectionSpan& span,
                                   std::string_view key) {
  const std::string_view wanted = Trim(key);
  for (std::size_t i = span.first; i < span.end; ++i) {
    const ParsedLine parsed = Parse(lines[i].text);
    if (parsed.kind == LineKind::kEntry && EqualsNoCase(parsed.name, wanted)) return i;
  }
  return std::nullopt;
}

std::string_view StripQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::string_view EntryValue(const ParsedLine& parsed) {
  return parsed.value ? StripQuotes(*parsed.value) : std::string_view();
}

// Leading blanks of a value would be lost on the next read anyway; trailing
// ones are kept as the system's writer keeps them.
std::string_view StoredValue(std::string_view value) {
  const std::size_t start = value.find_first_not_of(" \t\v\f\r\n");
  return start == std::string_view::npos ? std::string_view() : value.substr(start);
}

// New lines take the file's own line end, so a file keeps one style.
std::string_view LineEndOf(const std::vector<Line>& lines) {
  for (const Line& line : lines) {
    if (!line.end.empty()) return line.end;
  }
  return "\r\n";
}

// The line end of a line put before `rest`: a lone CR would join an LF that
// starts it into one line end, and the empty line there would be lost.
std::string_view EndBefore(std::string_view eol, std::string_view rest) {
  return eol == "\r" && rest.starts_with('\n') ? std::string_view("\r\n") : eol;
}

std::uint32_t SystemErrorFor(const Error& error) {
  switch (error.Number()) {
    case kErrPathNotFound:
      return 3;  // ERROR_PATH_NOT_FOUND
    case kErrPermissionDenied:
    case kErrPathFileAccess:
    case kErrFileAlreadyOpen:
      return 5;  // ERROR_ACCESS_DENIED
    default:
      return 29;  // ERROR_WRITE_FAULT
  }
}

}  // namespace

void VisitProfileSection(std::string_view text, std::string_view section,
                         const std::function<void(const ProfileEntry&)>& visit) {
  // One pass, as FindSection and a walk over its lines would go.
  const std::string_view wanted = Trim(section);
  bool inside = wanted.empty();
  for (std::size_t at = FirstLineStart(text); at < text.size();) {
    const Line line = LineAt(text, at);
    at += line.text.size() + line.end.size();
    const LineKind kind = KindOf(line.text);
    if (kind == LineKind::kSection) {
      if (inside) return;
      inside = EqualsNoCase(Parse(line.text).name, wanted);
    } else if (kind == LineKind::kEntry && inside) {
      const ParsedLine parsed = Parse(line.text);
      visit({parsed.name, EntryValue(parsed)});
    }
  }
}

std::vector<ProfileEntry> ProfileSection(std::string_view text, std::string_view section) {
  std::vector<ProfileEntry> entries;
  VisitProfileSection(text, section, [&](const ProfileEntry& entry) { entries.push_back(entry); });
  return entries;
}

std::string ProfileLookup(std::string_view text, std::string_view section, std::string_view key) {
  const std::string_view wanted = Trim(key);
  for (const ProfileEntry& entry : ProfileSection(text, section)) {
    if (EqualsNoCase(entry.name, wanted)) return std::string(entry.value);
  }
  return {};
}

std::string ProfileUpdate(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value) {
  const std::vector<Line> lines = SplitLines(text);
  const std::string_view eol = LineEndOf(lines);
  const std::string_view storedValue = StoredValue(value);
  const SectionSpan span = FindSection(lines, section);

  std::string out;
  out.reserve(text.size() + key.size() + value.size() + section.size() + 8);
  auto copyUpTo = [&](std::size_t offset) { out.append(text.substr(0, offset)); };

  if (!span.found) {
    out.append(text);
    if (!out.empty() && !lines.empty() && lines.back().end.empty()) out.append(eol);
    out.append("[").append(Trim(section)).append("]").append(eol);
    out.append(Trim(key)).append("=").append(storedValue).append(eol);
    return out;
  }
  if (const auto at = FindKey(lines, span, key)) {
    const Line& line = lines[*at];
    copyUpTo(line.begin);
    // The key keeps the spelling the file gave it.
    out.append(Parse(line.text).name).append("=").append(storedValue);
    out.append(line.end.empty() ? eol : line.end);
    out.append(text.substr(line.begin + line.text.size() + line.end.size()));
    return out;
  }
  // After the section's last non-blank line, so blank lines that part it from
  // the next section stay where they are.
  std::size_t after = span.first;  // index of the line the new one goes before
  for (std::size_t i = span.first; i < span.end; ++i) {
    if (KindOf(lines[i].text) != LineKind::kBlank) after = i + 1;
  }
  const std::size_t bomSize = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
  const std::size_t offset = after < lines.size() ? lines[after].begin : text.size();
  copyUpTo(std::max(offset, bomSize));
  if (after > 0 && lines[after - 1].end.empty()) out.append(eol);
  const std::string_view rest = text.substr(std::max(offset, bomSize));
  out.append(Trim(key)).append("=").append(storedValue).append(EndBefore(eol, rest));
  out.append(rest);
  return out;
}

namespace {

// Names and values that, once written, read back as one line with that very
// name: only then can a batch of writes be placed without re-reading the text
// after each one.
bool HasAny(std::string_view text, std::string_view chars) {
  for (const char c : text) {
    if (chars.find(c) != std::string_view::npos) return true;
  }
  return false;
}

bool WritesAsOneLine(std::string_view section, const ProfileWrite& write) {
  const std::string_view key = Trim(write.key);
  constexpr std::string_view kLineBreaking("\r\n\0", 3);
  return !key.empty() && key.front() != '[' && !HasAny(key, "=") && !HasAny(key, kLineBreaking) &&
         !HasAny(Trim(section), kLineBreaking) && write.value.find('\r') == std::string::npos &&
         write.value.find('\n') == std::string::npos;
}

// Writes that all write as one line, in one pass over the text.
std::string UpdateOneLineWrites(std::string_view text, std::string_view section,
                                std::span<const ProfileWrite> writes);

}  // namespace

std::string ProfileUpdateAll(std::string_view text, std::string_view section,
                             std::span<const ProfileWrite> writes) {
  // Rare names and values that make or break lines go one at a time; the runs
  // of writes between them one pass each, so a few of them cost a few passes.
  std::string out;
  bool made = false;
  for (std::size_t first = 0; first < writes.size();) {
    const std::string_view current = made ? std::string_view(out) : text;
    if (!WritesAsOneLine(section, writes[first])) {
      out = ProfileUpdate(current, section, writes[first].key, writes[first].value);
      made = true;
      ++first;
      continue;
    }
    std::size_t last = first + 1;
    while (last < writes.size() && WritesAsOneLine(section, writes[last])) ++last;
    out = UpdateOneLineWrites(current, section, writes.subspan(first, last - first));
    made = true;
    first = last;
  }
  return made ? out : std::string(text);
}

namespace {

std::string UpdateOneLineWrites(std::string_view text, std::string_view section,
                                std::span<const ProfileWrite> writes) {
  const std::vector<Line> lines = SplitLines(text);
  const std::string_view eol = LineEndOf(lines);
  const SectionSpan span = FindSection(lines, section);

  // Each write either replaces the first line of its key in the section or,
  // for a key the section lacks, joins the lines added at one place; a key
  // written twice keeps its first place and its last value.
  std::unordered_map<std::string, std::size_t> lineOfKey;  // upper-case name -> line index
  for (std::size_t i = span.first; i < span.end; ++i) {
    const ParsedLine parsed = Parse(lines[i].text);
    if (parsed.kind == LineKind::kEntry) lineOfKey.emplace(ToUpper(parsed.name), i);
  }
  std::vector<std::optional<std::string_view>> replaced(lines.size());  // new values by line
  struct Added {
    std::string_view key;
    std::string_view value;
  };
  std::vector<Added> added;
  std::unordered_map<std::string, std::size_t> addedOfKey;
  for (const ProfileWrite& write : writes) {
    const std::string_view key = Trim(write.key);
    std::string upper = ToUpper(key);
    if (const auto at = lineOfKey.find(upper); at != lineOfKey.end()) {
      replaced[at->second] = StoredValue(write.value);
    } else if (const auto same = addedOfKey.find(upper); same != addedOfKey.end()) {
      added[same->second].value = StoredValue(write.value);
    } else {
      addedOfKey.emplace(std::move(upper), added.size());
      added.push_back({key, StoredValue(write.value)});
    }
  }

  std::string out;
  std::size_t size = text.size() + section.size() + 8;
  for (const ProfileWrite& write : writes) size += write.key.size() + write.value.size() + 4;
  out.reserve(size);
  auto appendAdded = [&](std::string_view rest = {}) {
    const std::string_view end = EndBefore(eol, rest);
    for (const Added& a : added) out.append(a.key).append("=").append(a.value).append(end);
  };

  if (!span.found) {
    out.append(text);
    if (!out.empty() && !lines.empty() && lines.back().end.empty()) out.append(eol);
    out.append("[").append(Trim(section)).append("]").append(eol);
    appendAdded();
    return out;
  }
  std::size_t after = span.first;
  for (std::size_t i = span.first; i < span.end; ++i) {
    if (KindOf(lines[i].text) != LineKind::kBlank) after = i + 1;
  }
  const std::size_t bomSize = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
  out.append(text.substr(0, bomSize));
  auto insertAdded = [&] {
    if (added.empty()) return;
    // A replaced line has been given its line end already.
    if (after > 0 && lines[after - 1].end.empty() && !replaced[after - 1]) out.append(eol);
    appendAdded(after < lines.size() ? text.substr(lines[after].begin) : std::string_view());
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == after) insertAdded();
    const Line& line = lines[i];
    if (const auto& value = replaced[i]) {
      out.append(Parse(line.text).name).append("=").append(*value);
      out.append(line.end.empty() ? eol : line.end);
    } else {
      out.append(text.substr(line.begin, line.text.size() + line.end.size()));
    }
  }
  if (after == lines.size()) insertAdded();
  return out;
}

}  // namespace

std::uint32_t ProfileWriteError(const Error& error) { return SystemErrorFor(error); }

std::string PortableProfileFiles::Read(const std::string& file, const std::string& section,
                                       const std::string& key, std::size_t bufferSize) {
  if (bufferSize == 0) return {};
  std::string text;
  try {
    text = files_.ReadWholeFile(file);
  } catch (const Error&) {
    return {};
  }
  std::string value = ActiveFromStored(
      codes_, ProfileLookup(text, StoredFromActive(codes_, section), StoredFromActive(codes_, key)));
  if (value.size() > bufferSize - 1) {
    // Not inside a UTF-8 character.
    std::size_t cut = bufferSize - 1;
    if (IsUtf8(value)) {
      while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    }
    value.resize(cut);
  }
  return value;
}

std::uint32_t PortableProfileFiles::Write(const std::string& file, const std::string& section,
                                          const std::string& key, const std::string& value) {
  try {
    std::string text;
    try {
      text = files_.ReadWholeFile(file);
    } catch (const Error& error) {
      // Only a missing file starts empty; one we may not read must not be replaced.
      if (error.Number() != kErrFileNotFound) throw;
    }
    // A file marked as UTF-8 is read as UTF-8 by every reader.
    const auto stored = [&](const std::string& active) {
      if (codes_ && text.starts_with(kUtf8Bom) && HasHighBytes(active)) return codes_->Utf8FromActive(active);
      return StoredFromActive(codes_, active);
    };
    files_.WriteWholeFile(file, ProfileUpdate(text, stored(section), stored(key), stored(value)));
    return 0;
  } catch (const Error& error) {
    return SystemErrorFor(error);
  }
}

}  // namespace lirko
