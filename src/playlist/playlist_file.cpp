#include "playlist/playlist_file.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "core/cfg_writer.h"
#include "core/error.h"
#include "core/helpers.h"
#include "core/numeric.h"
#include "core/utf8.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/portable/portable_profile.h"
#include "platform/profile.h"

namespace lirko {
namespace {

constexpr int kReaderMisses = 5;
constexpr int kCleanupMisses = 10;
// Key indexes were 16-bit counters: Queue0 to Queue32766 at most.
constexpr std::size_t kReadLimit = kMaxQueueEntries;
// Entries between two progress calls of a one-write save.
constexpr std::size_t kProgressStep = 4096;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Case folding as ToUpper folds (the C locale: ASCII letters only), without
// a library call per character.
char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string QueueKey(std::size_t index) { return "Queue" + std::to_string(index); }

bool IsNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Names may hold ";" (Windows allows it), so a ";" parts two fields only
// where a field's name and "=" follow it. Files without ";" in their names
// read as they always did.
bool IsSeparator(std::string_view list, std::size_t at) {
  std::size_t i = at + 1;
  while (i < list.size() && IsNameChar(list[i])) ++i;
  return i > at + 1 && i < list.size() && list[i] == '=';
}

// The ";" that ends the field whose text starts at `from`, or npos.
std::size_t FieldEnd(std::string_view list, std::size_t from) {
  for (std::size_t at = from;; ++at) {
    at = list.find(';', at);
    if (at == std::string_view::npos || IsSeparator(list, at)) return at;
  }
}

// A value's text ";" + name + "=" is stored as ";\"" + name + "=" (and one
// already holding quotes there gets one more), which no Windows file or
// folder name holds; reading takes one quote off again.
bool QuotedSeparator(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  while (i < text.size() && text[i] == '"') ++i;
  return i > at + 1 && IsSeparator(text.substr(i - 1), 0);
}

std::string EncodeValue(std::string_view value) {
  if (value.find(';') == std::string_view::npos) return std::string(value);
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    out += value[i];
    if (value[i] == ';' && (IsSeparator(value, i) || QuotedSeparator(value, i))) out += '"';
  }
  return out;
}

std::string DecodeValue(std::string_view value) {
  if (value.find(";\"") == std::string_view::npos) return std::string(value);
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    out += value[i];
    if (value[i] == ';' && QuotedSeparator(value, i)) ++i;
  }
  return out;
}

// Where the field `name` starts: at the start of the list or after a
// separating ";", the name without case and then "="; npos when nowhere.
std::size_t FieldAt(std::string_view list, std::string_view name) {
  for (std::size_t at = 0; at != std::string_view::npos;) {
    if (list.size() - at > name.size() && list[at + name.size()] == '=') {
      std::size_t i = 0;
      while (i < name.size() && Fold(list[at + i]) == Fold(name[i])) ++i;
      if (i == name.size()) return at;
    }
    at = FieldEnd(list, at);
    if (at != std::string_view::npos) ++at;
  }
  return std::string_view::npos;
}

// GetField's value as a view into the list, still in its stored form.
std::string_view FieldView(std::string_view list, std::string_view name) {
  if (list.empty() || list.front() == '\'') return {};
  const std::size_t start = FieldAt(list, name);
  if (start == std::string_view::npos) return {};
  const std::size_t value = start + name.size() + 1;
  return list.substr(value, FieldEnd(list, value) - value);
}

// The four fields of a saved entry, each as GetField reads it (in their
// stored form), found in one pass over the list.
struct EntryFields {
  std::string_view path, filename, dur, zf;
};

EntryFields FieldsOf(std::string_view list) {
  EntryFields fields;
  if (list.empty() || list.front() == '\'') return fields;
  // The four names start with four different letters, so each field of the
  // list is compared with one name at most.
  bool found[4] = {};
  for (std::size_t start = 0;;) {
    const std::size_t separator = FieldEnd(list, start);
    const std::size_t end = separator == std::string_view::npos ? list.size() : separator;
    if (end > start) {
      std::string_view name;
      std::string_view* value = nullptr;
      bool* seen = nullptr;
      switch (Fold(list[start])) {
        case 'P':
          name = "PATH", value = &fields.path, seen = &found[0];
          break;
        case 'F':
          name = "FILENAME", value = &fields.filename, seen = &found[1];
          break;
        case 'D':
          name = "DUR", value = &fields.dur, seen = &found[2];
          break;
        case 'Z':
          name = "ZF", value = &fields.zf, seen = &found[3];
          break;
        default:
          break;
      }
      const std::size_t size = name.size();
      if (value && !*seen && end - start > size && list[start + size] == '=') {
        std::size_t i = 1;
        while (i < size && Fold(list[start + i]) == name[i]) ++i;
        if (i == size) {
          *value = list.substr(start + size + 1, end - start - size - 1);
          *seen = true;
        }
      }
    }
    if (end == list.size()) return fields;
    start = end + 1;
  }
}

// The profile functions decode a file that starts with a byte-order mark;
// our parser reads bytes, which agree with them only for UTF-8 that is plain
// ASCII. Other such files go key by key through the profile functions.
bool SystemDecodes(std::string_view text) {
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return true;
  return text.starts_with(kUtf8Bom) && HasHighBytes(text.substr(kUtf8Bom.size()));
}

// The entry index a key name stands for: "Queue" in any case, then the index
// in decimal without leading zeros, the only names a read per key can match.
std::optional<std::size_t> IndexOf(std::string_view name) {
  constexpr std::string_view kPrefix = "QUEUE";
  constexpr std::size_t kMostDigits = 9;
  if (name.size() <= kPrefix.size() || name.size() > kPrefix.size() + kMostDigits) return std::nullopt;
  for (std::size_t i = 0; i < kPrefix.size(); ++i) {
    if (Fold(name[i]) != kPrefix[i]) return std::nullopt;
  }
  const std::string_view digits = name.substr(kPrefix.size());
  if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
  std::size_t index = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    index = index * 10 + static_cast<std::size_t>(c - '0');
  }
  return index;
}

// The values of the "Queue" section from one read of the file, by entry
// index, as a profile read per key returns them (in the active code page
// when given the port).
class OneRead {
 public:
  explicit OneRead(std::string_view text, TextCodes* codes = nullptr) : codes_(codes) {
    // A saved entry's line is longer than this, so the room made here is
    // enough for a whole saved playlist and the slots never move.
    constexpr std::size_t kShortestLine = 32;
    byIndex_.reserve(std::min(text.size() / kShortestLine + 1, kDense));
    VisitProfileSection(text, kQueueSection, [this](const ProfileEntry& entry) {
      const std::optional<std::size_t> index = IndexOf(entry.name);
      if (!index) return;
      ++count_;
      // The first line of a name wins, a line without a value too; it needs a
      // place of its own to be told from a missing key.
      const Slot slot{entry.value.data() ? entry.value.data() : kNoValue, entry.value.size()};
      if (*index < kDense) {
        if (*index >= byIndex_.size()) byIndex_.resize(*index + 1);
        if (!byIndex_[*index].data) byIndex_[*index] = slot;
      } else {
        beyond_.emplace(*index, slot);
      }
    });
  }
  // How many entries there can be, to make room for them at once.
  std::size_t Count() const { return count_; }

  // A view into the text read, valid while it lives, or, for text beyond
  // ASCII, until the next call.
  std::string_view operator()(std::size_t index) const {
    Slot slot;
    if (index < byIndex_.size()) {
      slot = byIndex_[index];
    } else if (const auto it = beyond_.find(index); it != beyond_.end()) {
      slot = it->second;
    }
    if (!slot.data) return {};
    // As the store's buffer holds it; the parser has cut it at a NUL already.
    const std::string_view stored(slot.data, std::min(slot.size, CfgWriter::kProfileBuffer - 1));
    if (!codes_ || !HasHighBytes(stored)) return stored;
    decoded_ = ActiveFromStored(codes_, stored);
    return decoded_;
  }

 private:
  struct Slot {
    const char* data = nullptr;  // null for a key not in the file
    std::size_t size = 0;
  };
  static constexpr char kNoValue[] = "";
  static constexpr std::size_t kDense = 1 << 16;
  std::vector<Slot> byIndex_;
  std::unordered_map<std::size_t, Slot> beyond_;
  std::size_t count_ = 0;
  TextCodes* codes_;
  mutable std::string decoded_;
};

// One store call per key, as the format was first read.
class ByKey {
 public:
  ByKey(Services& services, const std::string& file) : store_(services) {
    store_.Filename = file;
    store_.Header = kQueueSection;
  }
  std::size_t Count() const { return 0; }

  // Valid until the next call.
  std::string_view operator()(std::size_t index) {
    store_.KeyName = QueueKey(index);
    store_.GetData();
    return store_.KeyData;
  }

 private:
  CfgWriter store_;
};

// Nullopt when the file holds nothing to read: missing (an empty name and a
// hidden file count as missing, as for the store) or unreadable.
std::optional<std::string> ReadText(Services& services, const std::string& file) {
  if (!FileExists(*services.files, file)) return std::nullopt;
  try {
    return services.files->ReadWholeFile(file);
  } catch (const Error&) {
    return std::nullopt;
  }
}

template <typename Values>
std::vector<QueueEntry> PlaybackEntries(Values&& valueOf) {
  std::vector<QueueEntry> entries;
  entries.reserve(std::min(valueOf.Count(), kReadLimit));
  int empties = 0;
  for (std::size_t index = 0; empties < kReaderMisses && index < kReadLimit; ++index) {
    const std::string_view list = valueOf(index);
    if (list.empty()) {
      ++empties;
      continue;
    }
    const EntryFields fields = FieldsOf(list);
    QueueEntry& entry = entries.emplace_back();
    entry.Path = DecodeValue(fields.path);
    entry.Filename = DecodeValue(fields.filename);
    entry.Dur = ToInteger32(fields.dur).value_or(kDefaultDur);
    entry.ZF = DecodeValue(fields.zf);
  }
  return entries;
}

// The folder lookup of a saved Path ("c:\spc\"): the folder itself, a root
// keeping its backslash.
bool FolderFound(FileSystem& files, std::string path) {
  while (path.size() > 1 && path.back() == '\\' && !(path.size() == 3 && path[1] == ':')) path.pop_back();
  if (path.empty()) return false;
  const auto info = files.Lookup(path);
  return info && info->folder;
}

// The entry the checking reader takes from a field list; nullopt when its
// song and its archive are both missing.
std::optional<QueueEntry> UsableEntry(FileSystem& files, std::string_view list) {
  const EntryFields fields = FieldsOf(list);
  QueueEntry entry;
  entry.Filename = DecodeValue(fields.filename);
  entry.Path = DecodeValue(fields.path);
  const std::optional<std::int32_t> dur = ToInteger32(fields.dur);
  entry.ZF = DecodeValue(fields.zf);
  const bool plainSong = !entry.Filename.empty() && FolderFound(files, entry.Path) && dur &&
                         FileExists(files, AddBackslash(entry.Path) + entry.Filename);
  if (!plainSong && !FileExists(files, entry.ZF)) return std::nullopt;
  entry.Dur = dur.value_or(kDefaultDur);
  return entry;
}

template <typename Values>
std::vector<QueueEntry> UsableEntries(FileSystem& files, Values&& valueOf) {
  std::vector<QueueEntry> entries;
  entries.reserve(std::min(valueOf.Count(), kReadLimit));
  int misses = 0;
  for (std::size_t index = 0; misses < kReaderMisses && index < kReadLimit; ++index) {
    const std::string_view list = valueOf(index);
    std::optional<QueueEntry> entry;
    if (!list.empty()) entry = UsableEntry(files, list);
    if (!entry) {
      ++misses;
      continue;
    }
    entries.push_back(std::move(*entry));
  }
  return entries;
}

template <typename Values>
EditorQueue EditorEntries(FileSystem& files, Values&& valueOf) {
  EditorQueue queue;
  queue.usable.reserve(std::min(valueOf.Count(), kReadLimit));
  std::size_t lastOrigin = 0;
  int empties = 0;
  for (std::size_t index = 0; empties < kReaderMisses && index < kReadLimit; ++index) {
    const std::string_view list = valueOf(index);
    if (list.empty()) {
      ++empties;
      continue;
    }
    if (std::optional<QueueEntry> entry = UsableEntry(files, list)) {
      entry->Origin = lastOrigin = index + 1;
      queue.usable.push_back(std::move(*entry));
    } else {
      queue.held.push_back({lastOrigin, std::string(list)});
    }
  }
  return queue;
}

// The field list an entry is saved as; a Dur below 6 is raised in the entry too.
std::string FieldListOf(QueueEntry& entry) {
  if (entry.Dur < kShortestDur) entry.Dur = kShortestDur;
  std::string list = SetField("", "Path", AddBackslash(entry.Path));
  list = SetField(list, "Filename", entry.Filename);
  list = SetField(list, "Dur", entry.Dur);
  return SetField(list, "ZF", entry.ZF);
}

bool HoldsLineBreak(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A name with a line break would write lines of its own into the file.
bool RefuseLineBreaks(Services& services, const std::vector<QueueEntry>& entries) {
  for (const QueueEntry& entry : entries) {
    for (const std::string* name : {&entry.Path, &entry.Filename, &entry.ZF}) {
      if (!HoldsLineBreak(*name)) continue;
      services.dialogs->MessageBox(
          "The playlist was not saved: the name of one of its songs holds a line break.\r\n\r\n"
          "Remove that song from the queue and save again.",
          mb::kOk | mb::kIconError, "Playlist not saved");
      return true;
    }
  }
  return false;
}

// The field lists in file order: each held entry after the entry whose
// Origin it follows, or after the nearest earlier one still in the queue.
std::vector<std::string> ListsToWrite(std::vector<QueueEntry>& entries, const std::vector<HeldEntry>& held) {
  std::vector<std::string> lists;
  lists.reserve(entries.size() + held.size());
  if (held.empty()) {
    for (QueueEntry& entry : entries) lists.push_back(FieldListOf(entry));
    return lists;
  }
  std::vector<std::size_t> kept;
  for (const QueueEntry& entry : entries) {
    if (entry.Origin != 0) kept.push_back(entry.Origin);
  }
  std::sort(kept.begin(), kept.end());
  std::unordered_map<std::size_t, std::vector<const HeldEntry*>> heldAfter;
  for (const HeldEntry& h : held) {
    const auto next = std::upper_bound(kept.begin(), kept.end(), h.after);
    heldAfter[next == kept.begin() ? 0 : *(next - 1)].push_back(&h);
  }
  auto putHeld = [&](std::size_t origin) {
    const auto it = heldAfter.find(origin);
    if (it == heldAfter.end()) return;
    for (const HeldEntry* h : it->second) lists.push_back(h->list);
    heldAfter.erase(it);
  };
  putHeld(0);
  for (QueueEntry& entry : entries) {
    lists.push_back(FieldListOf(entry));
    if (entry.Origin != 0) putHeld(entry.Origin);
  }
  return lists;
}

bool IsMissing(const Error& error) {
  return error.Number() == kErrFileNotFound || error.Number() == kErrPathNotFound;
}

}  // namespace

std::string GetField(std::string_view list, std::string_view name) {
  return DecodeValue(FieldView(list, name));
}

std::string RemoveField(std::string_view list, std::string_view name) {
  const std::size_t found = FieldAt(list, name);
  if (found == std::string_view::npos) return std::string(list);
  const std::size_t fieldEnd = FieldEnd(list, found);
  const std::string_view head = found == 0 ? std::string_view() : list.substr(0, found - 1);
  const std::string_view tail =
      fieldEnd == std::string_view::npos ? std::string_view() : list.substr(fieldEnd + 1);
  std::string out(head);
  if (!head.empty() && !tail.empty()) out += ';';
  out += tail;
  return out;
}

std::string SetField(std::string_view list, std::string_view name, std::string_view value) {
  std::string out = RemoveField(list, name);
  if (!out.empty()) out += ';';
  out.append(name).append("=").append(EncodeValue(value));
  return out;
}

std::string SetField(std::string_view list, std::string_view name, std::int64_t value) {
  return SetField(list, name, std::string_view(std::to_string(value)));
}

std::vector<QueueEntry> ReadPlaybackQueue(Services& services, const std::string& file) {
  const std::optional<std::string> text = ReadText(services, file);
  if (!text) return {};
  if (SystemDecodes(*text)) return ReadPlaybackQueueByKey(services, file);
  return PlaybackEntries(OneRead(*text, services.codes));
}

std::vector<QueueEntry> ReadQueue(Services& services, const std::string& file) {
  const std::optional<std::string> text = ReadText(services, file);
  if (!text) return {};
  if (SystemDecodes(*text)) return ReadQueueByKey(services, file);
  return UsableEntries(*services.files, OneRead(*text, services.codes));
}

EditorQueue ReadEditorQueue(Services& services, const std::string& file) {
  const std::optional<std::string> text = ReadText(services, file);
  if (!text) return {};
  if (SystemDecodes(*text)) return EditorEntries(*services.files, ByKey(services, file));
  return EditorEntries(*services.files, OneRead(*text, services.codes));
}

std::vector<QueueEntry> ReadPlaybackQueueByKey(Services& services, const std::string& file) {
  return PlaybackEntries(ByKey(services, file));
}

std::vector<QueueEntry> ReadQueueByKey(Services& services, const std::string& file) {
  return UsableEntries(*services.files, ByKey(services, file));
}

bool SaveQueue(Services& services, const std::string& file, std::vector<QueueEntry>& entries,
               const SaveProgress& progress, const std::vector<HeldEntry>& held) {
  // A queue without a file has nowhere to go; the editor decides where.
  if (file.empty() || RefuseLineBreaks(services, entries)) return false;
  std::optional<std::string> existing;
  try {
    existing = services.files->ReadWholeFile(file);
  } catch (const Error& error) {
    // A file we cannot read must not be replaced by our keys alone.
    if (!IsMissing(error)) {
      ReportWriteFailure(services, ProfileWriteError(error));
      return false;
    }
  }
  const std::string_view text = existing ? std::string_view(*existing) : std::string_view();
  bool highBytes = false;
  for (const QueueEntry& entry : entries) {
    highBytes =
        highBytes || HasHighBytes(entry.Path) || HasHighBytes(entry.Filename) || HasHighBytes(entry.ZF);
  }
  for (const HeldEntry& h : held) highBytes = highBytes || HasHighBytes(h.list);
  if (SystemDecodes(text) || (text.starts_with(kUtf8Bom) && highBytes)) {
    return SaveQueueByKey(services, file, entries, progress, held);
  }

  std::vector<std::string> lists = ListsToWrite(entries, held);
  const std::size_t total = lists.size();
  std::vector<ProfileWrite> writes;
  writes.reserve(total + kCleanupMisses);
  for (std::size_t i = 0; i < total; ++i) {
    if (lists[i].size() > CfgWriter::kLongValueWarning) WarnLongValue(services);
    // Each line in the ANSI code page where its names fit it, else in UTF-8.
    writes.push_back({QueueKey(i), StoredFromActive(services.codes, lists[i])});
    if (progress && (i + 1) % kProgressStep == 0 && i + 1 < total) progress(i + 1, total);
  }
  // Keys left over from a longer playlist are emptied, up to the tenth empty
  // key met.
  const OneRead values(text);
  int misses = 0;
  for (std::size_t index = total; misses < kCleanupMisses; ++index) {
    if (values(index).empty()) {
      ++misses;
    } else {
      writes.push_back({QueueKey(index), ""});
    }
  }

  bool saved = true;
  if (!writes.empty()) {
    std::string updated = ProfileUpdateAll(text, kQueueSection, writes);
    if (!existing || updated != *existing) {
      try {
        services.files->WriteWholeFile(file, updated);
      } catch (const Error& error) {
        ReportWriteFailure(services, ProfileWriteError(error));
        saved = false;
      }
    }
  }
  if (progress) progress(total, total);
  return saved;
}

bool SaveQueueByKey(Services& services, const std::string& file, std::vector<QueueEntry>& entries,
                    const SaveProgress& progress, const std::vector<HeldEntry>& held) {
  if (file.empty() || RefuseLineBreaks(services, entries)) return false;
  bool saved = true;
  auto write = [&](const std::string& key, const std::string& value) {
    if (value.size() > CfgWriter::kLongValueWarning) WarnLongValue(services);
    if (const std::uint32_t error = services.profiles->Write(file, kQueueSection, key, value)) {
      ReportWriteFailure(services, error);
      saved = false;
    }
  };
  const std::vector<std::string> lists = ListsToWrite(entries, held);
  const std::size_t total = lists.size();
  for (std::size_t i = 0; i < total; ++i) {
    write(QueueKey(i), lists[i]);
    if (progress) progress(i + 1, total);
  }
  ByKey values(services, file);
  int misses = 0;
  for (std::size_t index = total; misses < kCleanupMisses; ++index) {
    if (values(index).empty()) {
      ++misses;
    } else {
      write(QueueKey(index), "");
    }
  }
  if (progress && total == 0) progress(0, 0);
  return saved;
}

}  // namespace lirko
