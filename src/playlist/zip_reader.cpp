#include "playlist/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "core/utf8.h"
#include "platform/file_system.h"
#include "platform/text_codes.h"

namespace lirko {
namespace {

constexpr std::uint32_t kLocalSig = 0x04034b50;
constexpr std::uint32_t kCentralSig = 0x02014b50;
constexpr std::uint32_t kEndSig = 0x06054b50;
constexpr std::uint32_t kEnd64Sig = 0x06064b50;
constexpr std::uint32_t kLocator64Sig = 0x07064b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kLocatorSize = 20;
constexpr std::size_t kEnd64Size = 56;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr std::size_t kChunk = 64 * 1024;

std::uint16_t Get16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(u[0] | (u[1] << 8));
}
std::uint32_t Get32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint32_t>(u[0]) | (static_cast<std::uint32_t>(u[1]) << 8) |
         (static_cast<std::uint32_t>(u[2]) << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}
std::uint64_t Get64(const char* p) { return Get32(p) | (static_cast<std::uint64_t>(Get32(p + 4)) << 32); }

// a + b, or false when it overflows or passes limit.
bool AddWithin(std::uint64_t a, std::uint64_t b, std::uint64_t limit, std::uint64_t& sum) {
  if (a > limit || b > limit - a) return false;
  sum = a + b;
  return true;
}

// Fills the fields the 32-bit record saturated from the ZIP64 extra block,
// in the order the format fixes. False when a needed field is missing.
bool ApplyZip64Extra(const char* extra, std::size_t length, ZipEntry& e, bool sizeSat, bool compSat,
                     bool offsetSat) {
  if (!sizeSat && !compSat && !offsetSat) return true;
  std::size_t at = 0;
  while (at + 4 <= length) {
    const std::uint16_t tag = Get16(extra + at);
    const std::uint16_t size = Get16(extra + at + 2);
    const std::size_t body = at + 4;
    if (size > length - body) return false;
    if (tag == 0x0001) {
      std::size_t field = body;
      const std::size_t end = body + size;
      auto take = [&](bool wanted, std::uint64_t& out) {
        if (!wanted) return true;
        if (field + 8 > end) return false;
        out = Get64(extra + field);
        field += 8;
        return true;
      };
      return take(sizeSat, e.uncompressedSize) && take(compSat, e.compressedSize) &&
             take(offsetSat, e.localHeaderOffset);
    }
    at = body + size;
  }
  return false;
}

}  // namespace

std::optional<std::string> MemberName(TextCodes* codes, std::string_view stored, std::uint16_t flags) {
  if (codes == nullptr) return std::string(stored);
  if ((flags & kZipUtf8Flag) != 0) {
    if (!IsUtf8(stored)) return std::nullopt;
    return codes->ActiveFromUtf8(stored);
  }
  if (!HasHighBytes(stored)) return std::string(stored);
  if (IsUtf8(stored)) {
    if (std::optional<std::string> name = codes->ActiveFromUtf8(stored)) return name;
  }
  return codes->ActiveFromLegacy(stored);
}

void ZipReader::InflaterDeleter::operator()(z_stream_s* z) const {
  inflateEnd(z);
  delete z;
}

bool ZipEntry::IsFolder() const {
  if (!name.empty() && (name.back() == '/' || name.back() == '\\')) return true;
  return false;
}

bool ZipEntry::IsLink() const {
  constexpr std::uint16_t kUnixHost = 3;
  constexpr std::uint32_t kTypeMask = 0170000;
  constexpr std::uint32_t kLinkType = 0120000;
  return (versionMadeBy >> 8) == kUnixHost && ((externalAttributes >> 16) & kTypeMask) == kLinkType;
}

bool ZipReader::ReadExact(std::uint64_t offset, char* buffer, std::size_t count) {
  std::uint64_t end = 0;
  if (!AddWithin(offset, count, size_, end)) return false;
  return file_->ReadAt(offset, buffer, count) == count;
}

int ZipReader::Open(ReadableFile& file, TextCodes* codes) {
  file_ = &file;
  codes_ = codes;
  size_ = file.Size();
  shift_ = 0;
  entries_.clear();
  std::uint64_t cdOffset = 0;
  std::uint64_t cdSize = 0;
  std::uint64_t count = 0;
  if (int code = ReadEndRecords(cdOffset, cdSize, count); code != unzip_code::kOk) return code;
  return ReadCentralDirectory(cdOffset, cdSize, count);
}

int ZipReader::ReadEndRecords(std::uint64_t& cdOffset, std::uint64_t& cdSize, std::uint64_t& count) {
  using namespace unzip_code;
  if (size_ < kEndSize) return kDamaged;
  const std::size_t tailSize =
      static_cast<std::size_t>(std::min<std::uint64_t>(size_, kEndSize + kMaxComment));
  const std::uint64_t tailStart = size_ - tailSize;
  std::string tail(tailSize, '\0');
  if (!ReadExact(tailStart, tail.data(), tailSize)) return kDamaged;

  // The last end record whose comment fits in the file; junk after the
  // comment is tolerated as other readers do.
  std::size_t at = tailSize - kEndSize + 1;
  bool found = false;
  while (at-- > 0) {
    if (Get32(&tail[at]) == kEndSig && at + kEndSize + Get16(&tail[at + 20]) <= tailSize) {
      found = true;
      break;
    }
  }
  if (!found) return kDamaged;
  const char* end = &tail[at];
  const std::uint64_t endPos = tailStart + at;
  if (Get16(end + 4) != 0 || Get16(end + 6) != 0) return kDamaged;  // spanned archives
  count = Get16(end + 10);
  cdSize = Get32(end + 12);
  cdOffset = Get32(end + 16);
  std::uint64_t recordsStart = endPos;

  // A locator signature may also be chance bytes at the end of a comment or
  // of the last member: the ZIP64 records count only when they check out,
  // otherwise the normal end record stands.
  if (endPos >= kLocatorSize + kEnd64Size) {
    char loc[kLocatorSize];
    if (ReadExact(endPos - kLocatorSize, loc, sizeof loc) && Get32(loc) == kLocator64Sig &&
        Get32(loc + 4) == 0 && Get32(loc + 16) <= 1) {
      const std::uint64_t end64Pos = Get64(loc + 8);
      // The record sits right before the locator; its stored offset may be
      // shifted by bytes in front of the archive.
      const std::uint64_t expected = endPos - kLocatorSize - kEnd64Size;
      char rec[kEnd64Size];
      auto readRecord = [&](std::uint64_t pos) {
        return pos <= expected && ReadExact(pos, rec, sizeof rec) && Get32(rec) == kEnd64Sig &&
               Get32(rec + 16) == 0 && Get32(rec + 20) == 0 && Get64(rec + 4) >= kEnd64Size - 12;
      };
      std::uint64_t pos = end64Pos;
      bool found64 = readRecord(pos);
      if (!found64) {
        pos = expected;
        found64 = readRecord(pos);
      }
      std::uint64_t cdEnd64 = 0;
      if (found64 && AddWithin(Get64(rec + 48), Get64(rec + 40), pos, cdEnd64)) {
        count = Get64(rec + 32);
        cdSize = Get64(rec + 40);
        cdOffset = Get64(rec + 48);
        recordsStart = pos;
      }
    }
  }

  std::uint64_t cdEnd = 0;
  if (!AddWithin(cdOffset, cdSize, recordsStart, cdEnd)) return kDamaged;
  // Bytes in front of the archive move every offset by the same amount.
  shift_ = recordsStart - cdEnd;
  if (shift_ != 0 && count != 0) {
    char sig[4];
    if (ReadExact(cdOffset, sig, 4) && Get32(sig) == kCentralSig) shift_ = 0;
  }
  cdStart_ = cdOffset + shift_;
  if (count > cdSize / kCentralSize) return kDamaged;
  return kOk;
}

int ZipReader::ReadCentralDirectory(std::uint64_t cdOffset, std::uint64_t cdSize, std::uint64_t count) {
  using namespace unzip_code;
  std::string cd(static_cast<std::size_t>(cdSize), '\0');
  if (cdSize != 0 && !ReadExact(cdOffset + shift_, cd.data(), cd.size())) return kDamaged;
  entries_.reserve(static_cast<std::size_t>(count));
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (cd.size() - at < kCentralSize) return kDamaged;
    const char* h = cd.data() + at;
    if (Get32(h) != kCentralSig) return kDamaged;
    ZipEntry e;
    e.versionMadeBy = Get16(h + 4);
    e.flags = Get16(h + 8);
    e.method = Get16(h + 10);
    e.modTime = Get16(h + 12);
    e.modDate = Get16(h + 14);
    e.crc = Get32(h + 16);
    e.compressedSize = Get32(h + 20);
    e.uncompressedSize = Get32(h + 24);
    const std::size_t nameLen = Get16(h + 28);
    const std::size_t extraLen = Get16(h + 30);
    const std::size_t commentLen = Get16(h + 32);
    const std::uint16_t disk = Get16(h + 34);
    e.externalAttributes = Get32(h + 38);
    e.localHeaderOffset = Get32(h + 42);
    const std::size_t varLen = nameLen + extraLen + commentLen;
    if (cd.size() - at - kCentralSize < varLen) return kDamaged;
    e.storedNameSize = nameLen;
    if (std::optional<std::string> name =
            MemberName(codes_, std::string_view(h + kCentralSize, nameLen), e.flags)) {
      e.name = std::move(*name);
    } else {
      e.nameFits = false;
    }
    constexpr std::uint32_t kSat = 0xFFFFFFFFu;
    if (!ApplyZip64Extra(h + kCentralSize + nameLen, extraLen, e, e.uncompressedSize == kSat,
                         e.compressedSize == kSat, e.localHeaderOffset == kSat)) {
      return kDamaged;
    }
    if (disk != 0 && disk != 0xFFFF) return kDamaged;
    entries_.push_back(std::move(e));
    at += kCentralSize + varLen;
  }
  return kOk;
}

int ZipReader::Extract(const ZipEntry& entry, const Sink& sink) {
  using namespace unzip_code;
  char local[kLocalSize];
  std::uint64_t headerPos = 0;
  if (!AddWithin(entry.localHeaderOffset, shift_, cdStart_, headerPos)) return kDamaged;
  if (!ReadExact(headerPos, local, sizeof local) || Get32(local) != kLocalSig) return kDamaged;
  std::uint64_t dataStart = 0;
  std::uint64_t dataEnd = 0;
  if (!AddWithin(headerPos, kLocalSize + Get16(local + 26) + Get16(local + 28), cdStart_, dataStart) ||
      !AddWithin(dataStart, entry.compressedSize, cdStart_, dataEnd)) {
    return kDamaged;  // truncated, or sizes that run into the directory
  }
  switch (entry.method) {
    case 0:
      return CopyStored(entry, dataStart, sink);
    case 8:
      return Inflate(entry, dataStart, sink);
    default:
      return kUnsupportedMethod;
  }
}

int ZipReader::CopyStored(const ZipEntry& entry, std::uint64_t dataStart, const Sink& sink) {
  using namespace unzip_code;
  if (entry.compressedSize != entry.uncompressedSize) return kDamaged;
  std::string& buffer = inBuffer_;
  buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, entry.compressedSize)));
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t left = entry.compressedSize;
  std::uint64_t pos = dataStart;
  while (left > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
    if (!ReadExact(pos, buffer.data(), n)) return kDamaged;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(n));
    sink(buffer.data(), n);
    pos += n;
    left -= n;
  }
  return crc == entry.crc ? kOk : kCrcMismatch;
}

int ZipReader::Inflate(const ZipEntry& entry, std::uint64_t dataStart, const Sink& sink) {
  using namespace unzip_code;
  // One stream for all members: a fresh one per member costs more than
  // unpacking a small song.
  if (!inflater_) {
    inflater_.reset(new z_stream{});
    if (inflateInit2(inflater_.get(), -MAX_WBITS) != Z_OK) {
      inflater_.reset();
      return kDamaged;
    }
  } else if (inflateReset(inflater_.get()) != Z_OK) {
    return kDamaged;
  }
  z_stream& z = *inflater_;
  z.next_in = nullptr;
  z.avail_in = 0;

  std::string& in = inBuffer_;
  in.resize(static_cast<std::size_t>(
      std::min<std::uint64_t>(kChunk, std::max<std::uint64_t>(entry.compressedSize, 1))));
  std::string& out = outBuffer_;
  out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk - 1, entry.uncompressedSize) + 1));
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t inLeft = entry.compressedSize;
  std::uint64_t inPos = dataStart;
  std::uint64_t produced = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (z.avail_in == 0) {
      if (inLeft == 0) return kDamaged;  // the stream wants more than the member holds
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(inLeft, in.size()));
      if (!ReadExact(inPos, in.data(), n)) return kDamaged;
      inPos += n;
      inLeft -= n;
      z.next_in = reinterpret_cast<Bytef*>(in.data());
      z.avail_in = static_cast<uInt>(n);
    }
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) return kDamaged;
    const std::size_t got = out.size() - z.avail_out;
    produced += got;
    // More than the directory declared: a lying size, maybe a bomb.
    if (produced > entry.uncompressedSize) return kDamaged;
    if (got > 0) {
      crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(got));
      sink(out.data(), got);
    }
  }
  if (produced != entry.uncompressedSize) return kDamaged;
  const std::uint64_t consumed = entry.compressedSize - inLeft - z.avail_in;
  if (produced > kRatioCheckedAbove && produced / std::max<std::uint64_t>(consumed, 1) > kMaxRatio) {
    return kTooLarge;
  }
  return crc == entry.crc ? kOk : kCrcMismatch;
}

}  // namespace lirko
