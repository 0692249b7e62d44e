#pragma once
// Where Wine keeps a Windows path, for the Unix tools the tests start.
#include <windows.h>

#include <string>

namespace lirko::testing {

// The Unix path Wine maps a Windows path to; empty outside Wine.
inline std::string UnixPath(const std::string& windowsPath) {
  using ToUnix = char*(CDECL*)(const WCHAR*);
  static const auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
  if (toUnix == nullptr) return {};
  std::wstring wide(windowsPath.size() + 1, L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
  char* unix = toUnix(wide.c_str());
  if (unix == nullptr) return {};
  std::string path(unix);
  ::HeapFree(::GetProcessHeap(), 0, unix);
  return path;
}

}  // namespace lirko::testing
