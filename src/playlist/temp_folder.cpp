#include "playlist/temp_folder.h"

#include "core/helpers.h"
#include "platform/file_system.h"

namespace lirko {
namespace {

std::string Child(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// Empties and removes a folder known to exist and not to be a link. Returns
// only once the folder is gone, so the caller's listing always shrinks.
void RemoveTree(FileSystem& files, const std::string& path) {
  bool again = true;
  while (again) {
    again = false;
    for (const FolderEntry& entry : files.ListFolder(path)) {
      if (entry.info.hidden || entry.info.system) continue;
      const std::string child = Child(path, entry.name);
      if (entry.info.folder && !entry.info.link) {
        RemoveTree(files, child);
        again = true;  // the listing is stale now; start it over
        break;
      }
      files.RemoveFile(child);
    }
  }
  if (EqualsNoCase(files.CurrentFolder(), path)) files.ChangeFolder("..");
  files.RemoveFolder(path);
}

}  // namespace

std::string TempFolder(FileSystem& files) { return AddBackslash(TrimAtNull(files.TempDirectory())) + "Lirko"; }

void ClearTempFolder(FileSystem& files) {
  const std::string folder = TempFolder(files);
  if (files.Lookup(folder)) ClearFolder(files, folder);
}

void ClearFolder(FileSystem& files, std::string path) {
  if (!path.empty() && path.back() == '\\') path.pop_back();
  const auto self = files.Lookup(path);
  if (!self) return;
  if (self->link) {
    // The folder itself may be a planted link: take the link away, leave
    // whatever it points to.
    files.RemoveFile(path);
    return;
  }
  RemoveTree(files, path);
}

}  // namespace lirko
