// libFuzzer target: song tags. The first 256 bytes are a song's header, the
// rest its extended tag at 0x10200. The parse of the parts, of the whole file
// and of the file on disk give one playing time, a sane one; an extended tag
// rebuilt from what was read reads back the same.
#include <cstdint>
#include <string>
#include <vector>

#include "fakes/fake_file_system.h"
#include "fuzz_support.h"
#include "player/id666.h"

namespace {

using lirko::fuzz::Check;

bool SameTimes(const lirko::Xid6Times& a, const lirko::Xid6Times& b) {
  return a.intro == b.intro && a.loop == b.loop && a.end == b.end && a.fade == b.fade && a.loops == b.loops;
}

std::vector<std::uint8_t> Song(std::span<const std::uint8_t> header, std::span<const std::uint8_t> extended) {
  std::vector<std::uint8_t> song(header.begin(), header.end());
  if (!extended.empty()) {
    song.resize(lirko::kXid6Offset, 0);
    song.insert(song.end(), extended.begin(), extended.end());
  }
  return song;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t headerSize = std::min(size, lirko::kSpcHeaderSize);
  const std::span<const std::uint8_t> header(data, headerSize);
  const std::span<const std::uint8_t> extended(data + headerSize, size - headerSize);
  const std::vector<std::uint8_t> song = Song(header, extended);

  const auto parts = lirko::ParseId666(header, extended);
  const auto whole = lirko::ParseId666File(song);
  Check(parts.has_value() == whole.has_value(), "the parts and the whole file parse differently");
  const auto seconds = whole ? lirko::PlayingSeconds(*whole) : std::nullopt;
  if (parts) Check(lirko::PlayingSeconds(*parts) == seconds, "the parts and the whole file give other times");
  if (seconds) Check(*seconds >= 1 && *seconds <= lirko::kMaxTagSeconds, "a playing time out of range");

  lirko::testing::FakeFileSystem files;
  files.AddFile("C:\\S\\song.spc", std::string(song.begin(), song.end()));
  Check(lirko::ReadSongPlayingSeconds(files, "C:\\S\\song.spc") == seconds,
        "the file on disk gives another time");

  if (whole && whole->xid6 && headerSize == lirko::kSpcHeaderSize) {
    const std::vector<std::uint8_t> rebuilt = lirko::BuildXid6(*whole->xid6);
    const auto again = lirko::ParseId666(header, rebuilt);
    Check(again && again->xid6 && SameTimes(*again->xid6, *whole->xid6),
          "a rebuilt extended tag reads otherwise");
  }
  return 0;
}
