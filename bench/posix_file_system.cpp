#include "posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "core/error.h"
#include "core/helpers.h"

namespace lirko::bench {
namespace {

std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

[[noreturn]] void Fail(const std::string& path) {
  const int e = errno;
  if (e == ENOENT) throw Error(kErrFileNotFound, "File not found: " + path);
  if (e == EACCES || e == EPERM) throw Error(kErrPermissionDenied, "Permission denied: " + path);
  if (e == ENOTEMPTY || e == EEXIST) throw Error(kErrPathFileAccess, "Path/File access error: " + path);
  throw Error(kErrDeviceIo, "Device I/O error: " + path);
}

class Readable : public ReadableFile {
 public:
  Readable(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~Readable() override { ::close(fd_); }
  std::uint64_t Size() const override { return size_; }
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t count) override {
    std::size_t done = 0;
    while (done < count) {
      const ssize_t n = ::pread(fd_, buffer + done, count - done, static_cast<off_t>(offset + done));
      if (n < 0) throw Error(kErrDeviceIo, "read failed");
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

 private:
  int fd_;
  std::uint64_t size_;
};

class Writable : public WritableFile {
 public:
  explicit Writable(int fd) : fd_(fd) {}
  ~Writable() override {
    if (fd_ >= 0) ::close(fd_);
  }
  void Write(const char* data, std::size_t count) override {
    while (count > 0) {
      const ssize_t n = ::write(fd_, data, count);
      if (n < 0) throw Error(61, "Disk full");
      data += n;
      count -= static_cast<std::size_t>(n);
    }
  }
  void Close() override {
    if (fd_ >= 0 && ::close(fd_) != 0) throw Error(kErrDeviceIo, "close failed");
    fd_ = -1;
  }

 private:
  int fd_;
};

}  // namespace

bool PosixFileSystem::OrdinaryFileMatches(const std::string& pattern) {
  struct stat st{};
  return ::stat(Native(pattern).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> PosixFileSystem::StoredName(const std::string& path) {
  if (!Lookup(path)) return std::nullopt;
  const std::string p = Native(path);
  return p.substr(p.rfind('/') + 1);
}

std::string PosixFileSystem::ReadWholeFile(const std::string& path) {
  auto file = OpenForReading(path);
  std::string out(file->Size(), '\0');
  out.resize(file->ReadAt(0, out.data(), out.size()));
  return out;
}

void PosixFileSystem::WriteWholeFile(const std::string& path, const std::string& data) {
  auto file = CreateForWriting(path);
  file->Write(data.data(), data.size());
  file->Close();
}

std::optional<PathInfo> PosixFileSystem::Lookup(const std::string& path) {
  struct stat st{};
  if (::lstat(Native(path).c_str(), &st) != 0) return std::nullopt;
  PathInfo info;
  info.link = S_ISLNK(st.st_mode);
  if (info.link) {
    struct stat target{};
    info.folder = ::stat(Native(path).c_str(), &target) == 0 && S_ISDIR(target.st_mode);
  } else {
    info.folder = S_ISDIR(st.st_mode);
  }
  info.size = static_cast<std::uint64_t>(st.st_size);
  return info;
}

std::vector<FolderEntry> PosixFileSystem::ListFolder(const std::string& folder) {
  DIR* dir = ::opendir(Native(folder).c_str());
  if (dir == nullptr) Fail(folder);
  std::vector<FolderEntry> out;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (auto info = Lookup(folder + "/" + name)) out.push_back({name, *info});
  }
  ::closedir(dir);
  return out;
}

void PosixFileSystem::MakeFolder(const std::string& path) {
  if (::mkdir(Native(path).c_str(), 0755) == 0) return;
  if (errno == EEXIST && Lookup(path) && Lookup(path)->folder) return;
  Fail(path);
}

void PosixFileSystem::RemoveFile(const std::string& path) {
  if (::unlink(Native(path).c_str()) != 0) Fail(path);
}

void PosixFileSystem::RemoveFolder(const std::string& path) {
  if (::rmdir(Native(path).c_str()) != 0) Fail(path);
}

std::string PosixFileSystem::CurrentFolder() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

void PosixFileSystem::ChangeFolder(const std::string& path) {
  if (::chdir(Native(path).c_str()) != 0) Fail(path);
}

std::unique_ptr<ReadableFile> PosixFileSystem::OpenForReading(const std::string& path) {
  const int fd = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(path);
  struct stat st{};
  ::fstat(fd, &st);
  return std::make_unique<Readable>(fd, static_cast<std::uint64_t>(st.st_size));
}

std::unique_ptr<WritableFile> PosixFileSystem::CreateForWriting(const std::string& path) {
  // Replace rather than truncate: ext4 flushes a file truncated and written
  // again on close, which would make every overwrite a disk wait.
  ::unlink(Native(path).c_str());
  const int fd = ::open(Native(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail(path);
  return std::make_unique<Writable>(fd);
}

}  // namespace lirko::bench

namespace lirko::bench {

std::vector<std::string> PosixFileSystem::ListFiles(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  if (!Lookup(folder)) return names;
  for (const FolderEntry& e : ListFolder(folder)) {
    if (!e.info.folder && !e.info.hidden && !e.info.system && LikeNoCase(e.name, pattern)) names.push_back(e.name);
  }
  return names;
}

}  // namespace lirko::bench
