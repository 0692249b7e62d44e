#include "platform/win32/win32_profile.h"

#include <windows.h>

#include <vector>

#include "core/error.h"
#include "core/utf8.h"

namespace lirko::win32 {

Win32ProfileFiles::Road Win32ProfileFiles::RoadFor(const std::string& file) {
  bool marked = false;
  try {
    const auto opened = files_.OpenForReading(file);
    char head[3] = {};
    const std::string_view start(head, opened->ReadAt(0, head, sizeof head));
    marked = start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF") || start == "\xEF\xBB\xBF";
  } catch (const Error&) {
    // Missing: made in the ANSI code page, by either road.
  }
  if (marked) return Road::kSystemMarked;
  return ::GetACP() == LegacyCodePage() ? Road::kSystem : Road::kOwn;
}

std::string Win32ProfileFiles::Read(const std::string& file, const std::string& section,
                                    const std::string& key, std::size_t bufferSize) {
  if (bufferSize == 0) return {};
  if (RoadFor(file) == Road::kOwn) return own_.Read(file, section, key, bufferSize);
  std::vector<char> buffer(bufferSize, '\0');
  const DWORD n = ::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(),
                                             static_cast<DWORD>(bufferSize), file.c_str());
  if (n == 0) return {};
  return ActiveFromStored(&codes_, std::string_view(buffer.data(), std::min<std::size_t>(n, bufferSize - 1)));
}

std::uint32_t Win32ProfileFiles::Write(const std::string& file, const std::string& section,
                                       const std::string& key, const std::string& value) {
  const Road road = RoadFor(file);
  if (road == Road::kOwn) return own_.Write(file, section, key, value);
  // The system turns the active code page's text into a marked file's own.
  const std::string stored = road == Road::kSystemMarked ? value : StoredFromActive(&codes_, value);
  ::SetLastError(0);
  if (::WritePrivateProfileStringA(section.c_str(), key.c_str(), stored.c_str(), file.c_str())) return 0;
  const DWORD error = ::GetLastError();
  return error == 0 ? ERROR_WRITE_FAULT : error;
}

}  // namespace lirko::win32
