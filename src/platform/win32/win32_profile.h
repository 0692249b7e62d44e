#pragma once
#include "platform/portable/portable_profile.h"
#include "platform/profile.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_text_codes.h"

namespace lirko::win32 {

// Get/WritePrivateProfileStringA where they keep every byte: always while the
// active code page is the system's own (Windows before 1903, or no UTF-8
// manifest), and for files with a byte-order mark, which they decode. Under a
// UTF-8 active code page they would read a legacy "é" of a file without one
// as U+FFFD (and rewrite the file so), so such files go through our own
// reader and writer, which change only the line written. Values are read by
// the stored-text rule of core/utf8.h either way and written in the ANSI code
// page wherever it holds them.
class Win32ProfileFiles : public ProfileFiles {
 public:
  std::string Read(const std::string& file, const std::string& section, const std::string& key,
                   std::size_t bufferSize) override;
  std::uint32_t Write(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value) override;

 private:
  enum class Road {
    kSystem,        // the active code page is the system's own: bytes as they are
    kSystemMarked,  // a byte-order mark: the system decodes the file
    kOwn,           // UTF-8 active, no mark: our reader and writer
  };
  Road RoadFor(const std::string& file);

  Win32FileSystem files_;
  Win32TextCodes codes_;
  PortableProfileFiles own_{files_, &codes_};
};

}  // namespace lirko::win32
