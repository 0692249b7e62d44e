#pragma once
// Playlist files (.lpl): a profile file with one "Queue" section and one key
// per entry ("Queue0", "Queue1", ...) whose value is a field list such as
// "Path=c:\spc\;Filename=a.spc;Dur=240;ZF=".
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services.h"

namespace lirko {

inline constexpr const char* kQueueSection = "Queue";
inline constexpr std::int32_t kDefaultDur = 240;
inline constexpr std::int32_t kShortestDur = 6;
inline constexpr std::int32_t kMaxQueueEntries = 32767;

struct QueueEntry {
  std::string Path;      // folder of the song, with its trailing backslash once saved
  std::string Filename;  // the song's name in Path, or the member's name in ZF
  std::int32_t Dur = 0;  // playing time in seconds
  std::string ZF;        // the archive holding the song; empty for a plain file
  // Where the editor's reader found the entry: 1 + its key's index; 0 for
  // one added since. Not part of the entry's value.
  std::size_t Origin = 0;

  friend bool operator==(const QueueEntry& a, const QueueEntry& b) {
    return a.Path == b.Path && a.Filename == b.Filename && a.Dur == b.Dur && a.ZF == b.ZF;
  }
};

// An entry the editor could not use (its song or archive missing now, say on
// a drive not plugged in), kept as read so a save puts it back where it was.
struct HeldEntry {
  std::size_t after = 0;  // the Origin of the usable entry before it; 0 at the start
  std::string list;       // the field list as the file holds it

  friend bool operator==(const HeldEntry&, const HeldEntry&) = default;
};

struct EditorQueue {
  std::vector<QueueEntry> usable;
  std::vector<HeldEntry> held;
};

// Field lists: names without case. A ";" ends a value only where a name of
// letters and digits and "=" follow it; a value holding such a text is
// stored with a quote after its ";" (see playlist_file.cpp).
std::string GetField(std::string_view list, std::string_view name);
std::string SetField(std::string_view list, std::string_view name, std::string_view value);
std::string SetField(std::string_view list, std::string_view name, std::int64_t value);
std::string RemoveField(std::string_view list, std::string_view name);

// The readers read the file once and parse it by the profile functions'
// rules (platform/portable/portable_profile.h), giving what one profile read
// per key would give. Keys Queue0 to Queue32766 are looked at, no further.

// The main window's reader: every non-empty key until the fifth empty one,
// nothing checked for existence; a Dur that is no number plays 240 s.
std::vector<QueueEntry> ReadPlaybackQueue(Services& services, const std::string& file);

// The editor's checking reader: the usable entries only, reading until the
// fifth empty, missing or unusable key.
std::vector<QueueEntry> ReadQueue(Services& services, const std::string& file);

// The editor's reader: every non-empty key until the fifth empty one, as the
// main window reads; the entries the checking reader would take are usable
// (their Origin set), the others held.
EditorQueue ReadEditorQueue(Services& services, const std::string& file);

// Entries written so far, of all; called often enough to show progress:
// every 4096 entries and at the end of a one-write save, after every entry
// of a key-by-key one (which can take minutes).
using SaveProgress = std::function<void(std::size_t done, std::size_t total)>;

// Writes the entries (raising each Dur below 6 to 6, in memory too) and
// empties the keys left over from a longer playlist; an empty playlist
// creates no file. The file is written once, every line it does not own kept
// as it was. False when nothing could be written (no file name, or the file
// could not be read or replaced: the store's failure box has been shown and
// the old file is untouched; or a name holds a line break, which is refused
// with a box of its own). Held entries are written after the entry whose
// Origin they follow (the nearest earlier one left, when it was removed).
bool SaveQueue(Services& services, const std::string& file, std::vector<QueueEntry>& entries,
               const SaveProgress& progress = {}, const std::vector<HeldEntry>& held = {});

// The same three through the settings store, one profile call per key: the
// road for files in an encoding our parser does not read (UTF-16, or UTF-8
// with non-ASCII text), and the baseline the one-read road is checked and
// measured against.
std::vector<QueueEntry> ReadPlaybackQueueByKey(Services& services, const std::string& file);
std::vector<QueueEntry> ReadQueueByKey(Services& services, const std::string& file);
bool SaveQueueByKey(Services& services, const std::string& file, std::vector<QueueEntry>& entries,
                    const SaveProgress& progress = {}, const std::vector<HeldEntry>& held = {});

}  // namespace lirko
