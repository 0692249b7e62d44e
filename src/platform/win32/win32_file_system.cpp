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
    case ERROR_DIRECTORY:
      throw Error(kErrPathNotFound, "Path not found");
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      throw Error(kErrPermissionDenied, "Permission denied");
    default:
      throw Error(kErrDeviceIo, "Device I/O error (system error " + std::to_string(code) + ")");
  }
}

// A temporary file beside the target, removed unless it took the target's place.
class TempFile {
 public:
  explicit TempFile(const std::string& target) {
    const auto slash = target.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    char name[MAX_PATH] = {};
    if (::GetTempFileNameA(folder.c_str(), "lrk", 0, name) == 0) ThrowFileError(::GetLastError());
    name_ = name;
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (!name_.empty()) ::DeleteFileA(name_.c_str());
  }
  const std::string& Name() const { return name_; }
  void Keep() { name_.clear(); }

 private:
  std::string name_;
};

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

std::vector<std::string> Win32FileSystem::ListFiles(const std::string& folder, const std::string& pattern) {
  std::string query = folder;
  if (!query.empty() && query.back() != '\\') query += '\\';
  query += pattern;
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  FindHandle find(::FindFirstFileA(query.c_str(), &data));
  if (!find) return names;
  constexpr DWORD kNotOrdinary = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    if ((data.dwFileAttributes & kNotOrdinary) == 0) names.emplace_back(data.cFileName);
  } while (::FindNextFileA(find.Get(), &data));
  return names;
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
  for (;;) {
    DWORD got = 0;
    // A short text taken for the whole file would be written back short.
    if (!::ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr)) ThrowFileError(::GetLastError());
    if (got == 0) return out;
    out.append(chunk, got);
  }
}

// The new text goes to a temporary file first and takes the old file's place
// only when it is complete, so a failed write never leaves a truncated file.
void Win32FileSystem::WriteWholeFile(const std::string& path, const std::string& data) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) ThrowFileError(ERROR_ACCESS_DENIED);
    // A handle that shares no writing (a locked file) refuses us here, before anything is made.
    FileHandle probe(::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe) ThrowFileError(::GetLastError());
  }
  TempFile temp(path);
  {
    FileHandle file(::CreateFileA(temp.Name().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) ThrowFileError(::GetLastError());
    std::size_t done = 0;
    while (done < data.size()) {
      DWORD wrote = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1 << 20));
      if (!::WriteFile(file.Get(), data.data() + done, want, &wrote, nullptr)) ThrowFileError(::GetLastError());
      done += wrote;
    }
    if (!::FlushFileBuffers(file.Get())) ThrowFileError(::GetLastError());
  }
  // ReplaceFile keeps the old file's attributes and security; a new file is moved in.
  const BOOL replaced =
      exists ? ::ReplaceFileA(path.c_str(), temp.Name().c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                              nullptr, nullptr)
             : ::MoveFileExA(temp.Name().c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!replaced) {
    const DWORD error = ::GetLastError();
    if (exists && ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
      // ReplaceFile may fail after removing the old file: the new text must
      // then take its name, or at least survive under the temporary one.
      const std::string tempName = temp.Name();
      temp.Keep();
      if (::MoveFileExA(tempName.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) return;
    }
    ThrowFileError(error);
  }
  temp.Keep();
  // Not every ReplaceFile carries the attributes over (Wine's does not).
  if (exists) ::SetFileAttributesA(path.c_str(), attributes);
}

}  // namespace lirko::win32
