#include "fakes/fake_file_system.h"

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
  while (!key.empty() && folders_.insert(key).second) {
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
  if (!parent.empty() && folders_.count(parent) == 0) throw Error(kErrPathNotFound, "Path not found");
  if (Entry* e = Find(path)) {
    if (e->locked || e->readOnly) throw Error(kErrPermissionDenied, "Permission denied");
    e->data = data;
  } else {
    AddFile(path, data);
  }
  ++writes;
}

}  // namespace lirko::testing
