#pragma once
// Playing times taken from the songs' own ID666 tags as the editor adds
// them: plain files in a folder, and members of an archive read straight
// out of it (nothing is unpacked to disk).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace lirko {

class FileSystem;
class ReadableFile;
class TextCodes;
class ZipReader;

class SongTimes {
 public:
  // Member names in the active code page when given the port.
  explicit SongTimes(FileSystem& files, TextCodes* codes = nullptr);
  ~SongTimes();
  SongTimes(const SongTimes&) = delete;
  SongTimes& operator=(const SongTimes&) = delete;

  // Length plus fade in whole seconds; nullopt when the song cannot be read
  // or its tag gives no time.
  std::optional<std::int32_t> FolderSong(const std::string& folder, const std::string& name);
  // The member named as the archive listing reports it ("\" between
  // folders). The archive stays open for the next member until another
  // archive is asked for or this object goes.
  std::optional<std::int32_t> ArchiveMember(const std::string& archive, const std::string& member);

 private:
  bool OpenArchive(const std::string& archive);

  FileSystem& files_;
  TextCodes* codes_;
  std::string archive_;
  bool archiveOk_ = false;
  std::unique_ptr<ReadableFile> file_;
  std::unique_ptr<ZipReader> reader_;
  std::map<std::string, std::size_t> members_;  // reported name -> entry
};

}  // namespace lirko
