#include "platform/win32/win32_file_system.h"

#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <memory>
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

PathInfo InfoFrom(DWORD attributes, DWORD sizeHigh, DWORD sizeLow) {
  PathInfo info;
  info.folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info.hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  info.system = (attributes & FILE_ATTRIBUTE_SYSTEM) != 0;
  info.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  info.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  info.size = (static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow;
  return info;
}

class Win32Readable : public ReadableFile {
 public:
  explicit Win32Readable(FileHandle file) : file_(std::move(file)) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file_.Get(), &size)) ThrowFileError(::GetLastError());
    size_ = static_cast<std::uint64_t>(size.QuadPart);
  }
  std::uint64_t Size() const override { return size_; }
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t count) override {
    std::size_t done = 0;
    while (done < count) {
      OVERLAPPED at{};
      const std::uint64_t pos = offset + done;
      at.Offset = static_cast<DWORD>(pos & 0xFFFFFFFFu);
      at.OffsetHigh = static_cast<DWORD>(pos >> 32);
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 20));
      DWORD got = 0;
      if (!::ReadFile(file_.Get(), buffer + done, want, &got, &at)) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_HANDLE_EOF) break;
        ThrowFileError(code);
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

 private:
  FileHandle file_;
  std::uint64_t size_ = 0;
};

class Win32Writable : public WritableFile {
 public:
  explicit Win32Writable(FileHandle file) : file_(std::move(file)) {}
  void Write(const char* data, std::size_t count) override {
    if (!file_) throw Error(kErrDeviceIo, "Device I/O error (file closed)");
    std::size_t done = 0;
    while (done < count) {
      DWORD wrote = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 20));
      if (!::WriteFile(file_.Get(), data + done, want, &wrote, nullptr)) ThrowFileError(::GetLastError());
      done += wrote;
    }
  }
  void Close() override {
    if (!file_) return;
    const HANDLE h = file_.Release();
    if (!::CloseHandle(h)) ThrowFileError(::GetLastError());
  }

 private:
  FileHandle file_;
};

}  // namespace

std::optional<PathInfo> Win32FileSystem::Lookup(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
    return InfoFrom(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow);
  }
  // Some files in use refuse their attributes but still show in a listing.
  if (path.find_first_of("*?") != std::string::npos) return std::nullopt;
  WIN32_FIND_DATAA found;
  FindHandle find(::FindFirstFileA(path.c_str(), &found));
  if (!find) return std::nullopt;
  return InfoFrom(found.dwFileAttributes, found.nFileSizeHigh, found.nFileSizeLow);
}

std::vector<FolderEntry> Win32FileSystem::ListFolder(const std::string& folder) {
  std::string pattern = folder;
  if (!pattern.empty() && pattern.back() != '\\') pattern += '\\';
  pattern += '*';
  std::vector<FolderEntry> out;
  WIN32_FIND_DATAA data;
  FindHandle find(::FindFirstFileA(pattern.c_str(), &data));
  if (!find) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES) return out;
    ThrowFileError(code);
  }
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    out.push_back({name, InfoFrom(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow)});
  } while (::FindNextFileA(find.Get(), &data));
  return out;
}

void Win32FileSystem::MakeFolder(const std::string& path) {
  if (::CreateDirectoryA(path.c_str(), nullptr)) return;
  const DWORD code = ::GetLastError();
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (code == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return;
  }
  if (code == ERROR_ALREADY_EXISTS) throw Error(kErrPathFileAccess, "Path/File access error");
  ThrowFileError(code);
}

// Wine shows Unix symbolic links as reparse points, but deleting one through
// any Windows call deletes what it points to.
bool RunningOnWine() {
  static const bool wine = ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

void Win32FileSystem::RemoveFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      RunningOnWine()) {
    throw Error(kErrPathFileAccess, "Path/File access error (a link that cannot be removed safely here)");
  }
  // A folder link (symbolic or junction) goes with RemoveDirectory, which
  // takes the link away and leaves its target alone.
  const bool folderLink = attributes != INVALID_FILE_ATTRIBUTES &&
                          (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                          (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const BOOL ok = folderLink ? ::RemoveDirectoryA(path.c_str()) : ::DeleteFileA(path.c_str());
  if (!ok) ThrowFileError(::GetLastError());
}

void Win32FileSystem::RemoveFolder(const std::string& path) {
  if (::RemoveDirectoryA(path.c_str())) return;
  const DWORD code = ::GetLastError();
  if (code == ERROR_DIR_NOT_EMPTY || code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED ||
      code == ERROR_DIRECTORY) {
    throw Error(kErrPathFileAccess, "Path/File access error");
  }
  ThrowFileError(code);
}

std::string Win32FileSystem::CurrentFolder() {
  const DWORD n = ::GetCurrentDirectoryA(0, nullptr);
  if (n == 0) return {};
  std::string out(n, '\0');
  const DWORD got = ::GetCurrentDirectoryA(n, out.data());
  out.resize(got < n ? got : 0);
  return out;
}

void Win32FileSystem::ChangeFolder(const std::string& path) {
  if (!::SetCurrentDirectoryA(path.c_str())) ThrowFileError(::GetLastError());
}

std::unique_ptr<ReadableFile> Win32FileSystem::OpenForReading(const std::string& path) {
  FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) ThrowFileError(::GetLastError());
  return std::make_unique<Win32Readable>(std::move(file));
}

std::unique_ptr<WritableFile> Win32FileSystem::CreateForWriting(const std::string& path) {
  FileHandle file(
      ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) ThrowFileError(::GetLastError());
  return std::make_unique<Win32Writable>(std::move(file));
}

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

std::optional<std::uint64_t> Win32FileSystem::FreeSpace(const std::string& folder) {
  std::string path = folder;
  if (!path.empty() && path.back() != '\\') path += '\\';
  ULARGE_INTEGER available{};
  // The caller's share: quotas count, as they would refuse the writes.
  if (!::GetDiskFreeSpaceExA(path.c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return static_cast<std::uint64_t>(available.QuadPart);
}

// No guessed fallback: a made-up folder (once "C:\TEMP") may be someone
// else's, and the program empties the one it is given.
std::string Win32FileSystem::VirtualStorePath(const std::string& path) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD virtualized = 0;
  DWORD size = 0;
  // Fails before Vista, which has no store and redirects nothing.
  const BOOL known =
      ::GetTokenInformation(token, TokenVirtualizationEnabled, &virtualized, sizeof virtualized, &size);
  ::CloseHandle(token);
  if (!known || virtualized) return {};
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\') return {};
  char folder[MAX_PATH + 1] = {};
  if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
    return {};
  std::string store(folder);
  if (store.empty()) return {};
  if (store.back() == '\\') store.pop_back();
  return store + "\\VirtualStore" + path.substr(2);
}

bool Win32FileSystem::CanWriteFile(const std::string& path) {
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  FileHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file) return true;
  if (::GetLastError() == ERROR_FILE_NOT_FOUND) {
    // A probe of our own that is gone again once closed.
    FileHandle probe(::CreateFileA(path.c_str(), GENERIC_WRITE, share, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (probe) return true;
  }
  // A file another program holds for a moment is still ours to write.
  const DWORD error = ::GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

std::string Win32FileSystem::TempDirectory() {
  char buffer[MAX_PATH + 1] = {};
  DWORD n = ::GetTempPathA(sizeof buffer, buffer);
  if (n == 0 || n >= sizeof buffer) return {};
  std::string dir(buffer, n);
  while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  return dir;
}

std::string Win32FileSystem::ReadWholeFile(const std::string& path) {
  FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) ThrowFileError(::GetLastError());
  // Straight into a string of the file's size and one byte more, so the read
  // that finds the end needs no larger string; a file that grew meanwhile is
  // read on until a read returns nothing.
  LARGE_INTEGER size{};
  const std::size_t expected =
      ::GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0 ? static_cast<std::size_t>(size.QuadPart) : 0;
  std::string out(expected + 1, '\0');
  std::size_t have = 0;
  for (;;) {
    if (have == out.size()) out.resize(out.size() + std::max<std::size_t>(out.size() / 2, 65536));
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(out.size() - have, 1 << 24));
    DWORD got = 0;
    // A short text taken for the whole file would be written back short.
    if (!::ReadFile(file.Get(), out.data() + have, want, &got, nullptr)) ThrowFileError(::GetLastError());
    have += got;
    if (got == 0) {
      out.resize(have);
      return out;
    }
  }
}

// The new text goes to a temporary file first and takes the old file's place
// only when it is complete, so a failed write never leaves a truncated file.
void Win32FileSystem::WriteWholeFile(const std::string& path, const std::string& data) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
      ThrowFileError(ERROR_ACCESS_DENIED);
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
      if (!::WriteFile(file.Get(), data.data() + done, want, &wrote, nullptr))
        ThrowFileError(::GetLastError());
      done += wrote;
    }
    if (!::FlushFileBuffers(file.Get())) ThrowFileError(::GetLastError());
  }
  // ReplaceFile keeps the old file's attributes and security; a new file is moved in.
  const BOOL replaced = exists ? ::ReplaceFileA(path.c_str(), temp.Name().c_str(), nullptr,
                                                REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                               : ::MoveFileExA(temp.Name().c_str(), path.c_str(),
                                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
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
