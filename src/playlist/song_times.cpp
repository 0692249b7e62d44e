#include "playlist/song_times.h"

#include <algorithm>
#include <span>
#include <vector>

#include "core/error.h"
#include "core/helpers.h"
#include "platform/file_system.h"
#include "player/id666.h"
#include "playlist/unzip.h"
#include "playlist/zip_reader.h"

namespace lirko {
namespace {

// The header, the song's body and an extended tag of the largest size the
// reader takes; a member longer than that is not read further.
constexpr std::size_t kTagBytes = kXid6Offset + 8 + 0x10000;

struct EnoughRead {};

}  // namespace

SongTimes::SongTimes(FileSystem& files, TextCodes* codes) : files_(files), codes_(codes) {}
SongTimes::~SongTimes() = default;

std::optional<std::int32_t> SongTimes::FolderSong(const std::string& folder, const std::string& name) {
  return ReadSongPlayingSeconds(files_, AddBackslash(folder) + name);
}

bool SongTimes::OpenArchive(const std::string& archive) {
  if (archive == archive_) return archiveOk_;
  archive_ = archive;
  archiveOk_ = false;
  members_.clear();
  reader_.reset();
  file_.reset();
  try {
    file_ = files_.OpenForReading(archive);
    reader_ = std::make_unique<ZipReader>();
    if (reader_->Open(*file_, codes_) != unzip_code::kOk) return false;
    const auto& entries = reader_->Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].nameFits) members_.emplace(ReportedName(entries[i].name), i);
    }
    archiveOk_ = true;
  } catch (const Error&) {
  }
  return archiveOk_;
}

std::optional<std::int32_t> SongTimes::ArchiveMember(const std::string& archive, const std::string& member) {
  if (!OpenArchive(archive)) return std::nullopt;
  const auto it = members_.find(member);
  if (it == members_.end()) return std::nullopt;
  const ZipEntry& entry = reader_->Entries()[it->second];
  if (entry.Encrypted() || entry.IsFolder() || entry.IsLink() || entry.uncompressedSize < kSpcHeaderSize)
    return std::nullopt;
  // A song no longer than its header and body has no extended tag: its
  // header is enough, and the rest is not unpacked (its CRC is checked when
  // the song is unpacked to be played).
  const std::size_t wanted = entry.uncompressedSize <= kXid6Offset ? kSpcHeaderSize : kTagBytes;
  std::vector<std::uint8_t> song;
  song.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry.uncompressedSize, wanted)));
  int result = unzip_code::kOk;
  try {
    result = reader_->Extract(entry, [&](const char* data, std::size_t count) {
      const std::size_t take = std::min(count, wanted - song.size());
      song.insert(song.end(), data, data + take);
      if (song.size() >= wanted) throw EnoughRead{};
    });
  } catch (const EnoughRead&) {
  } catch (const Error&) {
    return std::nullopt;
  }
  // A damaged member may still have handed over a good header before the
  // fault; its time is not trusted.
  if (result != unzip_code::kOk) return std::nullopt;
  const auto info = ParseId666File(song);
  return info ? PlayingSeconds(*info) : std::nullopt;
}

}  // namespace lirko
