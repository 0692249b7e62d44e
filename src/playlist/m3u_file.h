#pragma once
// M3U playlists, as other players keep them: one song path a line, absolute
// or relative to the list's folder, each perhaps after an
// "#EXTINF:seconds,title" line. ".m3u8" files are UTF-8, ".m3u" ones are in
// the system's ANSI code page unless they start with a UTF-8 byte-order mark.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services.h"
#include "playlist/playlist_file.h"

namespace lirko {

// ".m3u" or ".m3u8", without case.
bool IsM3uFile(std::string_view path);

// One song line of a list, in the list's own bytes.
struct M3uLine {
  std::string location;
  std::optional<std::int32_t> seconds;  // from #EXTINF; none when missing or not above 0
  std::string title;
};
std::vector<M3uLine> ParseM3u(std::string_view text);

// The Windows path a location stands for: '/' as '\', "file:" addresses
// decoded, a relative one joined to the list's folder and "." and ".."
// resolved. Nullopt for other addresses (streams), which no player opens.
std::optional<std::string> ResolveM3uLocation(std::string_view listFolder, std::string_view location);

struct M3uRead {
  std::vector<QueueEntry> entries;
  // Lines whose name has no place in the code page the program speaks.
  std::size_t unreadable = 0;
};
// Every song line in order, nothing checked for existence; a line without a
// time takes 240 s. A missing or unreadable file reads as empty.
M3uRead ReadM3u(Services& services, const std::string& file);

// The text of an M3U list of these entries: "#EXTM3U", then "#EXTINF:Dur,title"
// and the song's full path for each, CRLF line ends; ".m3u8" in UTF-8, ".m3u"
// in the system's code page. Dur below 6 is raised as for .lpl files.
// Nullopt when an entry lies in an archive (a list of other players has no
// place for it) or a name cannot be written in the list's code page.
std::optional<std::string> M3uText(Services& services, const std::string& file,
                                   std::vector<QueueEntry>& entries, std::size_t* refused = nullptr);

// The whole file written at once; false, with a box telling why, when
// nothing was written (the old file is untouched then).
bool SaveM3u(Services& services, const std::string& file, std::vector<QueueEntry>& entries);

// The playlist readers by the file's kind: M3U or the .lpl format.
std::vector<QueueEntry> ReadPlaybackList(Services& services, const std::string& file);
// The editor's: an M3U's every song line (songs not found now included, so
// a save keeps them); `unreadable` counts the lines whose names the program
// cannot speak.
std::vector<QueueEntry> ReadEditorList(Services& services, const std::string& file,
                                       std::size_t* unreadable = nullptr);

}  // namespace lirko
