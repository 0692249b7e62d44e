#pragma once
// A private folder of real files for one test, removed with what it holds.
#include <windows.h>

#include <string>
#include <vector>

namespace lirko::testing {

class ProfileFolder {
 public:
  ProfileFolder() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    dir_ = std::string(temp) + "lirko_test_" + std::to_string(::GetCurrentProcessId()) + "_" +
           std::to_string(::GetTickCount()) + "_" + std::to_string(counter_++);
    ::CreateDirectoryA(dir_.c_str(), nullptr);
  }
  ProfileFolder(const ProfileFolder&) = delete;
  ProfileFolder& operator=(const ProfileFolder&) = delete;
  ~ProfileFolder() {
    for (const std::string& name : Names()) {
      const std::string path = dir_ + "\\" + name;
      ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileA(path.c_str());
    }
    ::RemoveDirectoryA(dir_.c_str());
  }

  // A fresh name per file, so no cached copy of an earlier file is read.
  std::string NewFile(const std::string& text) {
    const std::string path = dir_ + "\\f" + std::to_string(files_++) + ".ini";
    Put(path, text);
    return path;
  }
  static void Put(const std::string& path, const std::string& text) {
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD wrote = 0;
    ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr);
    ::CloseHandle(h);
  }
  const std::string& Folder() const { return dir_; }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    const std::string pattern = dir_ + "\\*";
    HANDLE find = ::FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      if (std::string(data.cFileName) != "." && std::string(data.cFileName) != "..") names.push_back(data.cFileName);
    } while (::FindNextFileA(find, &data));
    ::FindClose(find);
    return names;
  }

 private:
  static inline int counter_ = 0;
  std::string dir_;
  int files_ = 0;
};

// Bytes made readable in failure messages.
inline std::string Show(const std::string& text) {
  std::string out;
  for (const unsigned char c : text.substr(0, 400)) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 32 || c > 126) {
      out += "\\x";
      out += "0123456789abcdef"[c >> 4];
      out += "0123456789abcdef"[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace lirko::testing
