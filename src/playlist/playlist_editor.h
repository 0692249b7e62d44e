#pragma once
// The playlist editor's one entry point for the viewer's "Modify Playlist".
#include <vector>

#include "core/services.h"
#include "playlist/playlist_file.h"

namespace lirko {

struct ZipLists;

// Shows frmPlaylistControl modally, a fresh window each time, and returns
// once it has closed. True when the viewer's PlayListChanged is to be set:
// a playlist was loaded, or OK made a save attempt after edits. A queue
// that plays without a file (songs given together) is opened as the
// internal queue, unsaved.
bool ShowPlaylistEditor(Services& services, ZipLists& zipLists, std::vector<QueueEntry> unsaved = {});

}  // namespace lirko
