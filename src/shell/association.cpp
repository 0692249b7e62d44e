#include "shell/association.h"

#include <algorithm>
#include <utility>

#include "core/helpers.h"
#include "platform/dialogs.h"
#include "platform/registry.h"

namespace lirko {
namespace {

constexpr const char* kPlaylistClass = "Lirko.Playlist";
constexpr const char* kSongClass = "Lirko.SPCData";
// In the ANSI code page, as the values are written.
constexpr const char* kPlaylistName = "Lirk\xE9 - Playlist";
constexpr const char* kSongName = "Lirk\xE9 - SPC File";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

std::string ProgramFile(const std::string& programFolder, const std::string& exeName) {
  return AddBackslash(programFolder) + exeName + ".exe";
}

std::vector<std::string> Extensions() {
  std::vector<std::string> e = {".lpl", ".spc"};
  for (char d = '1'; d <= '9'; ++d) e.push_back(std::string(".sp") + d);
  return e;
}

}  // namespace

std::string OpenCommand(const std::string& programFolder, const std::string& exeName) {
  // %1 stays unquoted: the program takes its whole command line as one name.
  return Lower("\"" + ProgramFile(programFolder, exeName) + "\" %1");
}

std::string IconReference(const std::string& programFolder, const std::string& exeName) {
  return Lower(ProgramFile(programFolder, exeName) + ",0");
}

AssociationLayout MakeAssociationLayout(const std::string& programFolder, const std::string& exeName) {
  AssociationLayout layout;
  const std::vector<std::string> extensions = Extensions();
  layout.keys = extensions;
  for (const std::string& e : extensions)
    layout.values.push_back({e, e == ".lpl" ? kPlaylistClass : kSongClass});
  for (const char* c : {kPlaylistClass, kSongClass}) {
    layout.keys.push_back(std::string(c) + "\\shell\\open\\command");
    layout.keys.push_back(std::string(c) + "\\DefaultIcon");
  }
  layout.values.push_back({kPlaylistClass, kPlaylistName});
  layout.values.push_back({kSongClass, kSongName});
  const std::string command = OpenCommand(programFolder, exeName);
  const std::string icon = IconReference(programFolder, exeName);
  for (const char* c : {kPlaylistClass, kSongClass}) {
    layout.values.push_back({std::string(c) + "\\shell\\open\\command", command});
    layout.values.push_back({std::string(c) + "\\DefaultIcon", icon});
  }
  // Songs selected together in Explorer (up to 100) each start a copy with
  // its own path; the copies queue them in the running one.
  layout.values.push_back({std::string(kSongClass) + "\\shell\\open", "Player", "MultiSelectModel"});
  return layout;
}

bool AssociateFiles(Services& services, const std::string& programFolder, const std::string& exeName) {
  const AssociationLayout layout = MakeAssociationLayout(programFolder, exeName);
  Registry& registry = *services.registry;
  // Each key that failed, once, with the first error it gave (a key that
  // could not be created fails its value too).
  std::vector<std::pair<std::string, long>> failed;
  auto note = [&failed](const std::string& key, long result) {
    if (result == 0) return;
    const auto seen =
        std::find_if(failed.begin(), failed.end(), [&key](const auto& f) { return f.first == key; });
    if (seen == failed.end()) failed.emplace_back(key, result);
  };
  for (const std::string& k : layout.keys)
    note(k, registry.CreateKey(RegistryRoot::CurrentUser, kUserClasses + k));
  for (const AssociationValue& v : layout.values)
    note(v.key, registry.SetText(RegistryRoot::CurrentUser, kUserClasses + v.key, v.name, v.data));
  registry.AssociationsChanged();

  if (failed.empty()) {
    services.dialogs->MessageBox(association_text::kMade, mb::kOk, "");
    return true;
  }
  std::string text = association_text::kFailed;
  for (const auto& [key, result] : failed)
    text += "\r\n" + std::string(kUserClassesShown) + key + " (error " + std::to_string(result) + ")";
  services.dialogs->MessageBox(text, mb::kOk | mb::kIconError, "");
  return false;
}

bool AssociateFiles(Services& services) {
  return AssociateFiles(services, services.AppPath, services.ExeName);
}

}  // namespace lirko
