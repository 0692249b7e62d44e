#include "playlist/song_titles.h"

#include <algorithm>

#include "core/error.h"
#include "core/helpers.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "core/utf8.h"
#include "platform/file_system.h"
#include "platform/text_codes.h"
#include "playlist/unzip.h"
#include "playlist/zip_reader.h"

namespace lirko {
namespace {

constexpr std::size_t kFieldSize = 32;

// A full field may end inside a UTF-8 character: the length of the UTF-8
// text before it, when the rest is UTF-8 with letters beyond ASCII (a lone
// legacy letter at the end, "Caf\xE9", is no evidence of UTF-8).
std::optional<std::size_t> CutUtf8(std::string_view text) {
  if (text.size() != kFieldSize) return std::nullopt;
  for (std::size_t cut = 1; cut <= 3; ++cut) {
    const std::string_view head = text.substr(0, text.size() - cut);
    if (IsUtf8(head)) {
      if (HasHighBytes(head)) return head.size();
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<std::string> FieldText(std::string text, TextCodes* codes) {
  if (codes && HasHighBytes(text)) {
    std::optional<std::string> active;
    if (IsUtf8(text)) {
      active = codes->ActiveFromUtf8(text);
    } else if (const std::optional<std::size_t> cut = CutUtf8(text)) {
      active = codes->ActiveFromUtf8(std::string_view(text).substr(0, *cut));
    } else {
      active = codes->ActiveFromLegacy(text);
    }
    if (!active) return std::nullopt;
    text = std::move(*active);
  }
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace

std::optional<std::string> TagTitle(const Id666Info& info, TextCodes* codes) {
  if (info.form == Id666Form::kNone) return std::nullopt;
  const std::optional<std::string> title = FieldText(info.title, codes);
  if (!title || title->empty()) return std::nullopt;
  const std::optional<std::string> game = FieldText(info.game, codes);
  if (!game || game->empty()) return title;
  return *title + " - " + *game;
}

bool SongTitlesOn(Services& services) { return Settings(services).ReadSwitch(key::kSongTitles); }

struct SongNames::Archive {
  std::string path;
  std::unique_ptr<ReadableFile> file;
  ZipReader reader;
  bool open = false;
};

SongNames::SongNames(Services& services) : services_(services), on_(SongTitlesOn(services)) {}

SongNames::~SongNames() = default;

std::optional<std::string> SongNames::FromHeader(const std::string& header) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(header.data());
  const std::optional<Id666Info> info = ParseId666(std::span<const std::uint8_t>(bytes, header.size()));
  if (!info) return std::nullopt;
  return TagTitle(*info, services_.codes);
}

std::string SongNames::OfFile(const std::string& path, const std::string& fileTitle) {
  if (!on_) return fileTitle;
  try {
    const auto file = services_.files->OpenForReading(path);
    std::string header(kSpcHeaderSize, '\0');
    if (file->ReadAt(0, header.data(), header.size()) != header.size()) return fileTitle;
    return FromHeader(header).value_or(fileTitle);
  } catch (const Error&) {
    return fileTitle;
  }
}

std::optional<std::string> SongNames::MemberHeader(const QueueEntry& entry) {
  if (!archive_ || !EqualsNoCase(archive_->path, entry.ZF)) {
    archive_ = std::make_unique<Archive>();
    archive_->path = entry.ZF;
    archive_->file = services_.files->OpenForReading(entry.ZF);
    archive_->open = archive_->reader.Open(*archive_->file, services_.codes) == unzip_code::kOk;
  }
  if (!archive_->open) return std::nullopt;
  for (const ZipEntry& member : archive_->reader.Entries()) {
    if (!member.nameFits || member.IsFolder() || member.IsLink() || member.Encrypted()) continue;
    if (!MatchesMemberPattern(member.name, entry.Filename)) continue;
    // Only the header is wanted: the sink stops the unpacking once it has it.
    struct Enough {};
    std::string header;
    try {
      archive_->reader.Extract(member, [&](const char* data, std::size_t count) {
        header.append(data, std::min(count, kSpcHeaderSize - header.size()));
        if (header.size() == kSpcHeaderSize) throw Enough{};
      });
    } catch (const Enough&) {
    }
    if (header.size() < kSpcHeaderSize) return std::nullopt;
    return header;
  }
  return std::nullopt;
}

std::string SongNames::OfEntry(const QueueEntry& entry) {
  const std::string fileTitle = LeftOfLast(entry.Filename, ".");
  if (!on_) return fileTitle;
  // The main window's rule: an archive that is there holds the song.
  if (!FileExists(*services_.files, entry.ZF))
    return OfFile(AddBackslash(entry.Path) + entry.Filename, fileTitle);
  try {
    const std::optional<std::string> header = MemberHeader(entry);
    if (!header) return fileTitle;
    return FromHeader(*header).value_or(fileTitle);
  } catch (const Error&) {
    archive_.reset();
    return fileTitle;
  }
}

}  // namespace lirko
