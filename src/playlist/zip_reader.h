#pragma once
// Reads ZIP archives: the end records and the central directory when opened,
// one member's data on request. Stored and deflated members, data
// descriptors and ZIP64 sizes and offsets. The archive is untrusted: every
// size and offset is checked against the file before it is used.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct z_stream_s;

namespace lirko {

class ReadableFile;

// Results of the archive layer. 0 is success; every other value names one
// kind of failure, so the number in the warning box tells the user which.
namespace unzip_code {
inline constexpr int kOk = 0;
inline constexpr int kCrcMismatch = 2;     // a member's data fails its CRC
inline constexpr int kDamaged = 3;         // bad records, truncated data, lying sizes
inline constexpr int kArchiveMissing = 9;  // no such file, or it cannot be opened
inline constexpr int kNoMatch = 11;        // the include list matched no member
inline constexpr int kUnsafeName = 13;     // a member would land outside the folder, or is a link
inline constexpr int kTooLarge = 14;     // a member or the whole is too big, or packed too tightly (zip bomb)
inline constexpr int kWriteFailed = 50;  // a file or folder could not be written, or no room for them
inline constexpr int kUnsupportedMethod = 81;  // neither stored nor deflated
inline constexpr int kEncrypted = 82;          // encrypted, and no password is ever given
}  // namespace unzip_code

// Limits on what one member, and one archive in all, may unpack to.
inline constexpr std::uint64_t kMaxMemberSize = 256ull << 20;
inline constexpr std::uint64_t kMaxArchiveTotal = 512ull << 20;
inline constexpr std::uint64_t kRatioCheckedAbove = 1ull << 20;
inline constexpr std::uint64_t kMaxRatio = 1000;

struct ZipEntry {
  // In the active code page (as stored without the port), folder separators
  // unchanged; empty when it has no place there (nameFits false).
  std::string name;
  std::size_t storedNameSize = 0;
  bool nameFits = true;
  std::uint16_t versionMadeBy = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t modTime = 0;
  std::uint16_t modDate = 0;
  std::uint32_t crc = 0;
  std::uint32_t externalAttributes = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t uncompressedSize = 0;
  std::uint64_t localHeaderOffset = 0;

  bool Encrypted() const { return (flags & 1u) != 0; }
  bool IsFolder() const;
  // A symbolic link stored by a Unix zip: its data is the link's target.
  bool IsLink() const;
};

class TextCodes;

// General purpose flag bit 11: the name and comment are UTF-8.
inline constexpr std::uint16_t kZipUtf8Flag = 0x0800;

// A stored member name in the active code page: UTF-8 when flagged so
// (nullopt when it is no UTF-8), otherwise by the stored-text rule of
// core/utf8.h (UTF-8 where well-formed beyond ASCII, as Unix and macOS tools
// write it unflagged; else the system's ANSI code page, which on a Japanese
// system is the CP932 Japanese tools write). Nullopt when the active code
// page has no place for it. Without the port, the stored bytes.
std::optional<std::string> MemberName(TextCodes* codes, std::string_view stored, std::uint16_t flags);

class ZipReader {
 public:
  // Reads only the end records and the central directory, names in the
  // active code page when given the port. Returns kOk or kDamaged; the file
  // must outlive the reader.
  int Open(ReadableFile& file, TextCodes* codes = nullptr);
  const std::vector<ZipEntry>& Entries() const { return entries_; }

  // Unpacks one member, handing the bytes to sink in chunks. Checks the
  // local header, the sizes against the data and the CRC. A sink that throws
  // stops the unpacking and the exception reaches the caller.
  using Sink = std::function<void(const char* data, std::size_t count)>;
  int Extract(const ZipEntry& entry, const Sink& sink);

  // Where a member's bytes may lie at most: the central directory's start.
  std::uint64_t DataLimit() const { return cdStart_; }

 private:
  int ReadEndRecords(std::uint64_t& cdOffset, std::uint64_t& cdSize, std::uint64_t& count);
  int ReadCentralDirectory(std::uint64_t cdOffset, std::uint64_t cdSize, std::uint64_t count);
  bool ReadExact(std::uint64_t offset, char* buffer, std::size_t count);
  int CopyStored(const ZipEntry& entry, std::uint64_t dataStart, const Sink& sink);
  int Inflate(const ZipEntry& entry, std::uint64_t dataStart, const Sink& sink);

  ReadableFile* file_ = nullptr;
  TextCodes* codes_ = nullptr;
  std::uint64_t size_ = 0;
  std::uint64_t shift_ = 0;  // bytes in front of the archive (self-extractors)
  std::uint64_t cdStart_ = 0;
  std::vector<ZipEntry> entries_;
  struct InflaterDeleter {
    void operator()(z_stream_s* z) const;
  };
  std::unique_ptr<z_stream_s, InflaterDeleter> inflater_;
  std::string inBuffer_;
  std::string outBuffer_;
};

}  // namespace lirko
