#include "fakes/fake_file_system.h"

#include <algorithm>

#include "core/error.h"
#include "core/helpers.h"

namespace lirko::testing {

std::string FakeFileSystem::Key(const std::string& path) {
  std::string key = ToUpper(path);
  for (char& c : key) {
    if (c == '/') c = '\\';
  }
  while (key.size() > 3 && key.back() == '\\') key.pop_back();
  return key;
}

std::string FakeFileSystem::Parent(const std::string& path) {
  const std::string key = Key(path);
  const auto at = key.rfind('\\');
  if (at == std::string::npos) return {};
  return key.substr(0, at == 2 ? 3 : at);
}

void FakeFileSystem::AddFolder(const std::string& path) {
  std::string key = Key(path);
  std::string spelling = path;
  while (spelling.size() > 3 && (spelling.back() == '\\' || spelling.back() == '/')) spelling.pop_back();
  while (!key.empty() && folders_.insert(key).second) {
    const auto at = spelling.find_last_of("\\/");
    folderNames_[key] = at == std::string::npos ? spelling : spelling.substr(at + 1);
    if (at != std::string::npos) spelling.resize(at == 2 ? 3 : at);
    const std::string parent = Parent(key);
    if (parent == key) break;
    key = parent;
  }
}

void FakeFileSystem::AddFile(const std::string& path, const std::string& data) {
  AddFolder(Parent(path));
  Entry& e = files_[Key(path)];
  e.storedPath = path;
  e.data = data;
}

FakeFileSystem::Entry* FakeFileSystem::Find(const std::string& path) {
  auto it = files_.find(Key(path));
  return it == files_.end() ? nullptr : &it->second;
}

bool FakeFileSystem::Exists(const std::string& path) const { return files_.count(Key(path)) != 0; }

std::string FakeFileSystem::Contents(const std::string& path) const {
  auto it = files_.find(Key(path));
  return it == files_.end() ? std::string() : it->second.data;
}

void FakeFileSystem::Remove(const std::string& path) { files_.erase(Key(path)); }

void FakeFileSystem::SetShortPath(const std::string& path, const std::string& shortPath) {
  shortPaths_[Key(path)] = shortPath;
}

bool FakeFileSystem::OrdinaryFileMatches(const std::string& pattern) {
  const std::string folder = Parent(pattern);
  const std::string key = Key(pattern);
  const std::string namePattern = key.substr(folder.empty() ? 0 : key.rfind('\\') + 1);
  for (const auto& [path, entry] : files_) {
    if (Parent(path) != folder || entry.hidden || entry.system) continue;
    if (LikeNoCase(path.substr(path.rfind('\\') + 1), namePattern)) return true;
  }
  return false;
}

std::vector<std::string> FakeFileSystem::ListFiles(const std::string& folder, const std::string& pattern) {
  std::string dir = Key(folder);
  while (!dir.empty() && dir.back() == '\\') dir.pop_back();
  std::vector<std::string> names;
  for (const auto& [path, entry] : files_) {
    if (Parent(path) != dir || entry.hidden || entry.system) continue;
    const auto at = entry.storedPath.find_last_of("\\/");
    const std::string name = at == std::string::npos ? entry.storedPath : entry.storedPath.substr(at + 1);
    if (LikeNoCase(name, pattern)) names.push_back(name);
  }
  return names;
}

std::optional<std::string> FakeFileSystem::ShortPath(const std::string& path) {
  auto it = shortPaths_.find(Key(path));
  if (it != shortPaths_.end()) return it->second;
  if (Exists(path) || folders_.count(Key(path))) return path;
  return std::nullopt;
}

std::optional<std::string> FakeFileSystem::StoredName(const std::string& path) {
  const Entry* e = Find(path);
  if (e == nullptr) return std::nullopt;
  const auto at = e->storedPath.find_last_of("\\/");
  return at == std::string::npos ? e->storedPath : e->storedPath.substr(at + 1);
}

std::string FakeFileSystem::ReadWholeFile(const std::string& path) {
  const Entry* e = Find(path);
  if (e == nullptr) throw Error(kErrFileNotFound, "File not found");
  if (e->locked) throw Error(kErrPermissionDenied, "Permission denied");
  return e->data;
}

void FakeFileSystem::WriteWholeFile(const std::string& path, const std::string& data) {
  const std::string parent = Parent(path);
  if (refusedFolders.count(parent) != 0) throw Error(kErrPermissionDenied, "Permission denied");
  if (!parent.empty() && folders_.count(parent) == 0) throw Error(kErrPathNotFound, "Path not found");
  if (Entry* e = Find(path)) {
    if (e->locked || e->readOnly) throw Error(kErrPermissionDenied, "Permission denied");
    e->data = data;
  } else {
    AddFile(path, data);
  }
  ++writes;
}

std::string FakeFileSystem::VirtualStorePath(const std::string& path) {
  if (virtualStore.empty() || path.size() < 3 || path[1] != ':') return {};
  return virtualStore + path.substr(2);
}

bool FakeFileSystem::CanWriteFile(const std::string& path) {
  return refusedFolders.count(Parent(path)) == 0 && folders_.count(Parent(path)) != 0;
}

namespace {

std::string LastPart(const std::string& path) {
  const auto at = path.find_last_of("\\/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

class FakeReadable : public ReadableFile {
 public:
  FakeReadable(std::string data, std::uint64_t& counter) : data_(std::move(data)), counter_(counter) {}
  std::uint64_t Size() const override { return data_.size(); }
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t count) override {
    if (offset >= data_.size()) return 0;
    const std::size_t n = std::min<std::uint64_t>(count, data_.size() - offset);
    data_.copy(buffer, n, static_cast<std::size_t>(offset));
    counter_ += n;
    return n;
  }

 private:
  std::string data_;
  std::uint64_t& counter_;
};

class FakeWritable : public WritableFile {
 public:
  FakeWritable(FakeFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  void Write(const char* data, std::size_t count) override {
    FakeFileSystem::Entry* e = fs_.Find(path_);
    if (closed_ || e == nullptr) throw Error(kErrDeviceIo, "Device I/O error");
    if (fs_.spaceLeft) {
      if (*fs_.spaceLeft < count) throw Error(61, "Disk full");
      *fs_.spaceLeft -= count;
    }
    e->data.append(data, count);
  }
  void Close() override { closed_ = true; }

 private:
  FakeFileSystem& fs_;
  std::string path_;
  bool closed_ = false;
};

}  // namespace

void FakeFileSystem::AddLink(const std::string& path, bool toFolder) {
  AddFolder(Parent(path));
  links_[Key(path)] = toFolder;
  folderNames_[Key(path)] = LastPart(path);
}

bool FakeFileSystem::FolderExists(const std::string& path) const { return folders_.count(Key(path)) != 0; }
bool FakeFileSystem::LinkExists(const std::string& path) const { return links_.count(Key(path)) != 0; }

std::set<std::string> FakeFileSystem::PathsBelow(const std::string& folder) const {
  const std::string prefix = AddBackslash(Key(folder));
  std::set<std::string> out;
  auto take = [&](const std::string& key) {
    if (key.rfind(prefix, 0) == 0) out.insert(key);
  };
  for (const auto& [key, entry] : files_) take(key);
  for (const auto& key : folders_) take(key);
  for (const auto& [key, toFolder] : links_) take(key);
  return out;
}

std::optional<PathInfo> FakeFileSystem::Lookup(const std::string& path) {
  const std::string key = Key(path);
  PathInfo info;
  if (auto link = links_.find(key); link != links_.end()) {
    info.link = true;
    info.folder = link->second;
    return info;
  }
  if (const Entry* e = Find(path)) {
    info.hidden = e->hidden;
    info.system = e->system;
    info.readOnly = e->readOnly;
    info.size = e->data.size();
    return info;
  }
  if (folders_.count(key) != 0) {
    info.folder = true;
    return info;
  }
  return std::nullopt;
}

std::vector<FolderEntry> FakeFileSystem::ListFolder(const std::string& folder) {
  const std::string key = Key(folder);
  if (folders_.count(key) == 0) throw Error(kErrPathNotFound, "Path not found");
  std::vector<FolderEntry> out;
  for (const auto& [path, entry] : files_) {
    if (Parent(path) == key) out.push_back({LastPart(entry.storedPath), *FakeFileSystem::Lookup(path)});
  }
  for (const auto& sub : folders_) {
    if (sub != key && Parent(sub) == key) out.push_back({folderNames_[sub], *FakeFileSystem::Lookup(sub)});
  }
  for (const auto& [path, toFolder] : links_) {
    if (Parent(path) == key) out.push_back({folderNames_[path], *FakeFileSystem::Lookup(path)});
  }
  return out;
}

void FakeFileSystem::MakeFolder(const std::string& path) {
  const std::string key = Key(path);
  if (folders_.count(key) != 0) return;
  if (files_.count(key) != 0 || links_.count(key) != 0)
    throw Error(kErrPathFileAccess, "Path/File access error");
  const std::string parent = Parent(path);
  if (!parent.empty() && folders_.count(parent) == 0) throw Error(kErrPathNotFound, "Path not found");
  AddFolder(path);
}

void FakeFileSystem::RemoveFile(const std::string& path) {
  const std::string key = Key(path);
  if (links_.erase(key) != 0) return;
  Entry* e = Find(path);
  if (e == nullptr) throw Error(kErrFileNotFound, "File not found");
  if (e->locked || e->readOnly) throw Error(kErrPermissionDenied, "Permission denied");
  files_.erase(key);
}

void FakeFileSystem::RemoveFolder(const std::string& path) {
  const std::string key = Key(path);
  if (folders_.count(key) == 0) throw Error(kErrPathNotFound, "Path not found");
  if (!PathsBelow(key).empty() || Key(currentFolder) == key)
    throw Error(kErrPathFileAccess, "Path/File access error");
  folders_.erase(key);
  folderNames_.erase(key);
}

void FakeFileSystem::ChangeFolder(const std::string& path) {
  if (path == "..") {
    currentFolder = Parent(currentFolder);
    return;
  }
  if (folders_.count(Key(path)) == 0) throw Error(kErrPathNotFound, "Path not found");
  currentFolder = path;
}

std::unique_ptr<ReadableFile> FakeFileSystem::OpenForReading(const std::string& path) {
  const Entry* e = Find(path);
  if (e == nullptr) throw Error(kErrFileNotFound, "File not found");
  if (e->locked) throw Error(kErrPermissionDenied, "Permission denied");
  return std::make_unique<FakeReadable>(e->data, bytesRead);
}

std::unique_ptr<WritableFile> FakeFileSystem::CreateForWriting(const std::string& path) {
  const std::string parent = Parent(path);
  if (!parent.empty() && folders_.count(parent) == 0) throw Error(kErrPathNotFound, "Path not found");
  if (folders_.count(Key(path)) != 0) throw Error(kErrPathFileAccess, "Path/File access error");
  if (Entry* e = Find(path)) {
    if (e->locked || e->readOnly) throw Error(kErrPermissionDenied, "Permission denied");
    e->data.clear();
  } else {
    AddFile(path);
  }
  return std::make_unique<FakeWritable>(*this, path);
}

std::optional<std::uint64_t> FakeFileSystem::FreeSpace(const std::string& folder) {
  if (folders_.count(Key(folder)) == 0) return std::nullopt;
  return freeSpace;
}

}  // namespace lirko::testing
