#include "core/first_start.h"

#include "core/helpers.h"
#include "core/settings.h"
#include "core/settings_keys.h"

namespace lirko {

std::string SettingsFilePath(FileSystem& files, const std::string& appPath) {
  const std::string name(kSettingsFileName);
  if (!appPath.empty() && FileExists(files, AddBackslash(appPath) + std::string(kPortableMarker)))
    return AddBackslash(appPath) + name;
  return AddBackslash(WindowsDirectory(files)) + name;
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
