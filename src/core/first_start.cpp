#include "core/first_start.h"

#include "core/error.h"
#include "core/helpers.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "platform/file_system.h"

namespace lirko {
namespace {

// Every missing folder above path, from the top.
void MakeFoldersFor(FileSystem& files, const std::string& path) {
  for (std::size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
    const std::string level = path.substr(0, at);
    if (!files.Lookup(level)) files.MakeFolder(level);
  }
}

}  // namespace

std::string SettingsFilePath(FileSystem& files, const std::string& appPath) {
  const std::string name(kSettingsFileName);
  if (!appPath.empty() && FileExists(files, AddBackslash(appPath) + std::string(kPortableMarker)))
    return AddBackslash(appPath) + name;
  const std::string inWindows = AddBackslash(WindowsDirectory(files)) + name;
  // A 64-bit copy gets no redirection from the system: it takes the copy that
  // 32-bit copies and the launcher use, or makes it where Windows refuses it
  // the file, so settings are kept without administrator rights.
  const std::string store = files.VirtualStorePath(inWindows);
  if (store.empty()) return inWindows;
  if (FileExists(files, store)) return store;
  if (files.CanWriteFile(inWindows)) return inWindows;
  try {
    MakeFoldersFor(files, store);
    if (FileExists(files, inWindows)) files.WriteWholeFile(store, files.ReadWholeFile(inWindows));
    return store;
  } catch (const Error&) {
    return inWindows;
  }
}

bool NameOwnPlayerWhenNoneIsNamed(Services& services) {
  if (services.AppPath.empty()) return false;
  const std::string own = AddBackslash(services.AppPath) + std::string(kOwnPlayerExe);
  if (!FileExists(*services.files, own)) return false;
  Settings settings(services);
  for (std::string_view k : {key::kPlayer0, key::kPlayer1, key::kPlayer2, key::kPlayer3}) {
    if (!settings.ReadText(k).empty()) return false;
  }
  settings.Write(key::kPlayer0, own);
  settings.Write(key::kPlayerNumber, "0");
  return true;
}

}  // namespace lirko
