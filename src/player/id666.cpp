#include "player/id666.h"

#include <algorithm>
#include <string_view>

#include "core/error.h"
#include "platform/file_system.h"
#include "player/spc_file.h"

namespace lirko {
namespace {

constexpr std::string_view kSignature = "SNES-SPC700 Sound File Data";
constexpr std::size_t kTagFlag = 0x23;
constexpr std::uint8_t kHasTag = 26;

constexpr std::size_t kTitle = 0x2E;
constexpr std::size_t kGame = 0x4E;
constexpr std::size_t kDumper = 0x6E;
constexpr std::size_t kComments = 0x7E;
constexpr std::size_t kDate = 0x9E;
constexpr std::size_t kSeconds = 0xA9;
constexpr std::size_t kFade = 0xAC;
constexpr std::size_t kTextArtist = 0xB1;
constexpr std::size_t kBinaryArtist = 0xB0;

// A fade longer than the text form can hold is taken for a misread.
constexpr std::int64_t kMaxFadeMs = 99999;
// The extended tag's own ceiling for a length.
constexpr std::int64_t kMaxTicks = 383999999;
// More than any tag needs; a larger chunk size is a lie.
constexpr std::uint32_t kMaxXid6Size = 0x10000;

std::uint32_t Le(std::span<const std::uint8_t> d, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | d[at + static_cast<std::size_t>(i)];
  return v;
}

std::string Text(std::span<const std::uint8_t> d, std::size_t at, std::size_t size) {
  std::string s;
  for (std::size_t i = 0; i < size && d[at + i] != 0; ++i) s += static_cast<char>(d[at + i]);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Digits, then only NULs or blanks: the text form's numbers. An empty field
// reads as 0.
std::optional<std::int64_t> TextNumber(std::span<const std::uint8_t> d, std::size_t at, std::size_t size) {
  std::int64_t v = 0;
  std::size_t i = 0;
  for (; i < size && d[at + i] >= '0' && d[at + i] <= '9'; ++i) v = v * 10 + (d[at + i] - '0');
  for (; i < size; ++i) {
    if (d[at + i] != 0 && d[at + i] != ' ') return std::nullopt;
  }
  return v;
}

// A binary date is the integer yyyymmdd; text dates never read as one.
bool IsBinaryDate(std::uint32_t v) {
  const std::uint32_t year = v / 10000;
  const std::uint32_t month = v / 100 % 100;
  const std::uint32_t day = v % 100;
  return year >= 1980 && year <= 2200 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// There is no flag for the form: the fields tell. The text numbers must be
// digits; the binary ones must be plausible. Where both would do (a lone
// digit such as 0x35 reads 5 or 53 seconds) a binary date decides, and
// text wins otherwise, being the commoner form.
Id666Form DetectForm(std::span<const std::uint8_t> d) {
  const auto textSeconds = TextNumber(d, kSeconds, 3);
  const auto textFade = TextNumber(d, kFade, 5);
  const bool text = textSeconds && textFade;
  const bool binary = Le(d, kSeconds, 3) <= static_cast<std::uint32_t>(kMaxTagSeconds) &&
                      Le(d, kFade, 4) <= static_cast<std::uint32_t>(kMaxFadeMs);
  if (text && binary) return IsBinaryDate(Le(d, kDate, 4)) ? Id666Form::kBinary : Id666Form::kText;
  if (text) return Id666Form::kText;
  if (binary) return Id666Form::kBinary;
  return Id666Form::kNone;
}

// The playback items of an xid6 chunk; nullopt when the chunk is missing or
// any part of it does not hold together.
std::optional<Xid6Times> ParseXid6(std::span<const std::uint8_t> x) {
  if (x.size() < 8 || x[0] != 'x' || x[1] != 'i' || x[2] != 'd' || x[3] != '6') return std::nullopt;
  const std::uint32_t size = Le(x, 4, 4);
  if (size > kMaxXid6Size || size > x.size() - 8) return std::nullopt;
  const std::size_t end = 8 + static_cast<std::size_t>(size);
  Xid6Times t;
  std::size_t at = 8;
  while (at + 4 <= end) {
    const std::uint8_t id = x[at];
    const std::uint8_t type = x[at + 1];
    const std::uint16_t length = static_cast<std::uint16_t>(Le(x, at + 2, 2));
    const std::size_t data = at + 4;
    if (type == 0) {
      if (id == 0x35) t.loops = length & 0xFF;
      at = data;
      continue;
    }
    if (length > end - data) return std::nullopt;
    if (id >= 0x30 && id <= 0x33) {
      if (type != 4 || length != 4) return std::nullopt;
      const auto value = static_cast<std::int64_t>(static_cast<std::int32_t>(Le(x, data, 4)));
      const std::int64_t low = id == 0x32 ? -kMaxTicks : 0;
      if (value < low || value > kMaxTicks) return std::nullopt;
      (id == 0x30 ? t.intro : id == 0x31 ? t.loop : id == 0x32 ? t.end : t.fade) = value;
    }
    // Data is padded to four bytes; a writer that left off the last pad
    // still ends at the chunk's end.
    at = std::min(end, data + ((static_cast<std::size_t>(length) + 3) & ~std::size_t{3}));
  }
  return t;
}

}  // namespace

std::optional<Id666Info> ParseId666(std::span<const std::uint8_t> header,
                                    std::span<const std::uint8_t> extended) {
  if (header.size() < kSpcHeaderSize ||
      !std::equal(kSignature.begin(), kSignature.end(), header.begin(),
                  [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
    return std::nullopt;
  }
  Id666Info info;
  info.xid6 = ParseXid6(extended);
  if (header[kTagFlag] != kHasTag) return info;
  info.form = DetectForm(header);
  if (info.form == Id666Form::kNone) return info;
  info.title = Text(header, kTitle, 32);
  info.game = Text(header, kGame, 32);
  info.dumper = Text(header, kDumper, 16);
  info.comments = Text(header, kComments, 32);
  if (info.form == Id666Form::kText) {
    info.date = Text(header, kDate, 11);
    info.seconds = *TextNumber(header, kSeconds, 3);
    info.fadeMs = *TextNumber(header, kFade, 5);
    info.artist = Text(header, kTextArtist, 32);
  } else {
    const std::uint32_t date = Le(header, kDate, 4);
    if (date != 0) info.date = std::to_string(date);
    info.seconds = Le(header, kSeconds, 3);
    info.fadeMs = Le(header, kFade, 4);
    info.artist = Text(header, kBinaryArtist, 32);
  }
  return info;
}

std::optional<Id666Info> ParseId666File(std::span<const std::uint8_t> song) {
  const auto extended =
      song.size() > kXid6Offset ? song.subspan(kXid6Offset) : std::span<const std::uint8_t>();
  return ParseId666(song.first(std::min(song.size(), kSpcHeaderSize)), extended);
}

std::optional<std::int32_t> PlayingSeconds(const Id666Info& info) {
  constexpr std::int64_t kTicksPerMs = kXid6TicksPerSecond / 1000;
  const bool tagged = info.form != Id666Form::kNone;
  std::int64_t length = tagged ? info.seconds * kXid6TicksPerSecond : 0;
  std::int64_t fade = tagged ? info.fadeMs * kTicksPerMs : 0;
  if (info.xid6) {
    const Xid6Times& x = *info.xid6;
    if (x.intro && *x.intro > 0) {
      const std::int64_t whole = *x.intro + x.loop.value_or(0) * x.loops.value_or(1) + x.end.value_or(0);
      if (whole > 0) length = whole;
    }
    if (x.fade) fade = *x.fade;
  }
  if (length <= 0) return std::nullopt;
  const std::int64_t seconds = (length + fade + kXid6TicksPerSecond - 1) / kXid6TicksPerSecond;
  if (seconds > kMaxTagSeconds) return std::nullopt;
  return static_cast<std::int32_t>(seconds);
}

std::optional<std::int32_t> ReadSongPlayingSeconds(FileSystem& files, const std::string& path) {
  try {
    const auto file = files.OpenForReading(path);
    std::vector<std::uint8_t> header(kSpcHeaderSize);
    if (file->ReadAt(0, reinterpret_cast<char*>(header.data()), header.size()) != header.size())
      return std::nullopt;
    std::vector<std::uint8_t> extended;
    if (file->Size() > kXid6Offset) {
      extended.resize(
          static_cast<std::size_t>(std::min<std::uint64_t>(file->Size() - kXid6Offset, 8 + kMaxXid6Size)));
      extended.resize(file->ReadAt(kXid6Offset, reinterpret_cast<char*>(extended.data()), extended.size()));
    }
    const auto info = ParseId666(header, extended);
    return info ? PlayingSeconds(*info) : std::nullopt;
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::string SongFileProblem(FileSystem& files, const std::string& path) {
  try {
    const auto file = files.OpenForReading(path);
    std::vector<std::uint8_t> head(
        static_cast<std::size_t>(std::min<std::uint64_t>(file->Size(), kSpcDspOffset + kSpcDspSize)));
    head.resize(file->ReadAt(0, reinterpret_cast<char*>(head.data()), head.size()));
    const SongCheck check = CheckSong(head);
    return check.kind == SongKind::kMalformed ? check.problem : std::string();
  } catch (const Error&) {
    return {};
  }
}

std::vector<std::uint8_t> BuildXid6(const Xid6Times& times) {
  std::vector<std::uint8_t> body;
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) body.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto integer = [&](std::uint8_t id, const std::optional<std::int64_t>& v) {
    if (!v) return;
    body.push_back(id);
    body.push_back(4);
    put(4, 2);
    put(static_cast<std::uint32_t>(*v), 4);
  };
  integer(0x30, times.intro);
  integer(0x31, times.loop);
  integer(0x32, times.end);
  integer(0x33, times.fade);
  if (times.loops) {
    body.push_back(0x35);
    body.push_back(0);
    put(static_cast<std::uint32_t>(*times.loops), 2);
  }
  std::vector<std::uint8_t> out = {'x', 'i', 'd', '6'};
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(body.size() >> (8 * i)));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::string PrintableTagText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    shown += b == '\t' ? ' ' : (b < 0x20 || b == 0x7F) ? '?' : c;
  }
  return shown;
}

}  // namespace lirko
