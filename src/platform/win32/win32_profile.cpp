#include "platform/win32/win32_profile.h"

#include <windows.h>

#include <vector>

namespace lirko::win32 {

std::string Win32ProfileFiles::Read(const std::string& file, const std::string& section,
                                    const std::string& key, std::size_t bufferSize) {
  if (bufferSize == 0) return {};
  std::vector<char> buffer(bufferSize, '\0');
  const DWORD n = ::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(),
                                             static_cast<DWORD>(bufferSize), file.c_str());
  if (n == 0) return {};
  return std::string(buffer.data(), std::min<std::size_t>(n, bufferSize - 1));
}

std::uint32_t Win32ProfileFiles::Write(const std::string& file, const std::string& section,
                                       const std::string& key, const std::string& value) {
  ::SetLastError(0);
  if (::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str())) return 0;
  const DWORD error = ::GetLastError();
  return error == 0 ? ERROR_WRITE_FAULT : error;
}

}  // namespace lirko::win32
