#pragma once
// A song's playing time from its ID666 tag (text or binary form) and the
// extended xid6 tag at the file's end. Songs come from anywhere: every
// field is checked, and what does not parse gives no time rather than a
// guess.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lirko {

class FileSystem;

enum class Id666Form { kNone, kText, kBinary };

// The extended tag's playback items; lengths in ticks of 1/64000 s.
struct Xid6Times {
  std::optional<std::int64_t> intro;
  std::optional<std::int64_t> loop;
  std::optional<std::int64_t> end;  // may be negative
  std::optional<std::int64_t> fade;
  std::optional<int> loops;
};

struct Id666Info {
  Id666Form form = Id666Form::kNone;
  std::string title;
  std::string game;
  std::string dumper;
  std::string comments;
  std::string date;  // as stored in the text form; yyyymmdd for the binary one
  std::string artist;
  std::int64_t seconds = 0;  // play time before the fade
  std::int64_t fadeMs = 0;
  std::optional<Xid6Times> xid6;  // absent when missing or damaged
};

inline constexpr std::size_t kXid6Offset = 0x10200;
inline constexpr std::size_t kSpcHeaderSize = 0x100;
// The duration box's four digits; a longer time is taken for a lie.
inline constexpr std::int32_t kMaxTagSeconds = 9999;
inline constexpr std::int64_t kXid6TicksPerSecond = 64000;

// Parses the header (the file's first 0x100 bytes or more) and, when given,
// the bytes from 0x10200 on. nullopt when the header is no SPC header.
std::optional<Id666Info> ParseId666(std::span<const std::uint8_t> header,
                                    std::span<const std::uint8_t> extended = {});
// The same from a whole file's bytes.
std::optional<Id666Info> ParseId666File(std::span<const std::uint8_t> song);

// Length plus fade, rounded up to whole seconds: the extended tag's times
// where it has them, the ID666 tag's otherwise. nullopt for no tag, a zero
// length, or more than kMaxTagSeconds.
std::optional<std::int32_t> PlayingSeconds(const Id666Info& info);

// Reads only the header and the extended tag of a song file; nullopt when
// the file cannot be read or gives no time.
std::optional<std::int32_t> ReadSongPlayingSeconds(FileSystem& files, const std::string& path);

// Why a player could not take the file: no SPC header, cut short or a
// damaged header (CheckSong's words); empty for a song or a ZSNES state,
// and for a file that cannot be read here (the player's own start says so).
// Reads the song's first 0x10180 bytes at most.
std::string SongFileProblem(FileSystem& files, const std::string& path);

// A tag's text as it may be shown on a console or a label: control
// characters (ESC sequences that clear or colour a console among them)
// become "?", a tab a space; every other byte stays, so text in any code
// page survives.
std::string PrintableTagText(std::string_view text);

// The extended tag holding these items, to append to a 0x10200-byte song
// (sample songs and tests).
std::vector<std::uint8_t> BuildXid6(const Xid6Times& times);

}  // namespace lirko
