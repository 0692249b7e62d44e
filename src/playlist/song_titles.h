#pragma once
// The name a song is shown by: "Title - Game" from its ID666 tag, the title
// alone when the tag names no game, and the file's own name when the tag has
// no title, cannot be read, or the setup's switch asks for file names.
#include <memory>
#include <optional>
#include <string>

#include "core/services.h"
#include "player/id666.h"
#include "playlist/playlist_file.h"

namespace lirko {

class TextCodes;

// The tag's text in the code page the program speaks: a field that is
// UTF-8 (a last character cut by the field's end included) is read as
// UTF-8, any other as the system's code page; control characters become
// blanks. Nullopt without a title, or when it has no place in the code page.
std::optional<std::string> TagTitle(const Id666Info& info, TextCodes* codes);

// The setup's switch "Song titles from tags" (on unless a numeric 0).
bool SongTitlesOn(Services& services);

// Reads tags for the names shown; an archive stays open between the
// entries of one object, so listing a queue reads each archive's directory once.
class SongNames {
 public:
  explicit SongNames(Services& services);
  ~SongNames();
  // A song file; `fileTitle` when it gives no title.
  std::string OfFile(const std::string& path, const std::string& fileTitle);
  // A queue entry, a member of an archive read there; its file name
  // without the extension when it gives no title.
  std::string OfEntry(const QueueEntry& entry);

 private:
  struct Archive;
  std::optional<std::string> FromHeader(const std::string& header);
  std::optional<std::string> MemberHeader(const QueueEntry& entry);
  Services& services_;
  bool on_;
  std::unique_ptr<Archive> archive_;
};

}  // namespace lirko
