#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <vector>

#include "core/error.h"
#include "platform/win32/handle.h"

namespace lirko::win32 {
namespace {

[[noreturn]] void ThrowFileError(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      throw Error(kErrFileNotFound, "File not found");
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      throw Error(kErrPathNotFound, "Path not found");
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      throw Error(kErrPermissionDenied, "Permission denied");
    default:
      throw Error(kErrDeviceIo, "Device I/O error (system error " + std::to_string(code) + ")");
  }
}

}  // namespace

bool Win32FileSystem::OrdinaryFileMatches(const std::string& pattern) {
  WIN32_FIND_DATAA data;
  FindHandle find(::FindFirstFileA(pattern.c_str(), &data));
  if (!find) return false;
  constexpr DWORD kNotOrdinary = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    if ((data.dwFileAttributes & kNotOrdinary) == 0) return true;
  } while (::FindNextFileA(find.Get(), &data));
  return false;
}

std::optional<std::string> Win32FileSystem::ShortPath(const std::string& path) {
  std::vector<char> buffer(300);
  DWORD n = ::GetShortPathNameA(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n == 0) return std::nullopt;
  if (n >= buffer.size()) {  // longer than the classic buffer: ask again with room
    buffer.resize(n + 1);
    n = ::GetShortPathNameA(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0 || n >= buffer.size()) return std::nullopt;
  }
  return std::string(buffer.data(), n);
}

std::optional<std::string> Win32FileSystem::StoredName(const std::string& path) {
  WIN32_FIND_DATAA data;
  FindHandle find(::FindFirstFileA(path.c_str(), &data));
  if (!find) return std::nullopt;
  return std::string(data.cFileName);
}

std::string Win32FileSystem::WindowsDirectory() {
  char buffer[MAX_PATH + 1] = {};
  const UINT n = ::GetWindowsDirectoryA(buffer, sizeof buffer);
  return std::string(buffer, n < sizeof buffer ? n : 0);
}

std::string Win32FileSystem::TempDirectory() {
  char buffer[MAX_PATH + 1] = {};
  DWORD n = ::GetTempPathA(sizeof buffer, buffer);
  if (n == 0 || n >= sizeof buffer) return "C:\\TEMP";
  std::string dir(buffer, n);
  while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  return dir;
}

std::string Win32FileSystem::ReadWholeFile(const std::string& path) {
  FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) ThrowFileError(::GetLastError());
  std::string out;
  char chunk[65536];
  DWORD got = 0;
  while (::ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr) && got > 0) out.append(chunk, got);
  return out;
}

void Win32FileSystem::WriteWholeFile(const std::string& path, const std::string& data) {
  FileHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) ThrowFileError(::GetLastError());
  std::size_t done = 0;
  while (done < data.size()) {
    DWORD wrote = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1 << 20));
    if (!::WriteFile(file.Get(), data.data() + done, want, &wrote, nullptr)) ThrowFileError(::GetLastError());
    done += wrote;
  }
}

}  // namespace lirko::win32
