#pragma once
// A song written out as a WAV file at the player's output format: its length
// and fade from the tag, or a default, the fade falling to silence; rendered
// as fast as the emulation runs.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "emu/player_options.h"
#include "emu/spc_song.h"
#include "player/spc_file.h"

namespace lirko::emu {

// Where the tag gives no play time: what the front end plays a song with no
// length for, with a fade of ten seconds.
inline constexpr int kDefaultPlaySeconds = 240;
inline constexpr int kDefaultFadeMs = 10000;

struct ExportLength {
  int playMs = kDefaultPlaySeconds * 1000;
  int fadeMs = kDefaultFadeMs;
};
// The tag's play time and fade (a fade of 0 ends the song where its time
// does), or the defaults when it has no play time.
ExportLength LengthFromTag(const std::optional<Id666Tag>& tag);

// Frames of the whole file at a rate: the play time and the fade.
std::uint32_t ExportFrames(const ExportLength& length, int rate);

// The 44 bytes before the samples of a PCM file of that many frames.
std::string WavHeader(const OutputFormat& format, std::uint32_t frames);

// Renders the loaded song into the file's bytes, header first, handing them
// to write piece by piece; false as soon as write fails.
bool ExportWav(SpcSong& song, const OutputFormat& format, const ExportLength& length,
               const std::function<bool(std::string_view)>& write);

// "--wav OUT.wav SONG" as it follows the program's own path, either path in
// quotes when it holds blanks; nothing when the text is no such request.
struct ExportRequest {
  std::string outPath;
  std::string songPath;
};
bool IsExportRequest(std::string_view args);
std::optional<ExportRequest> ExportRequestFrom(std::string_view args);

}  // namespace lirko::emu
