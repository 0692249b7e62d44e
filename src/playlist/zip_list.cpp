#include "playlist/zip_list.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/helpers.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "playlist/temp_folder.h"

namespace lirko {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return text;
}

}  // namespace

const char* ZipListExtensions(int playerNumber) {
  return playerNumber == 2 ? kZipSongsOnly : kZipSongsAndStates;
}

std::string ZipListDisplayName(const std::string& name) {
  const std::size_t cut = name.rfind('\\') == std::string::npos ? 0 : name.rfind('\\') + 1;
  std::string out = Lower(name.substr(cut));
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return name.substr(0, cut) + out;
}

void ZipListForm::LoadItems() {
  const std::string extensions = ZipListExtensions(playerNumber_);
  items_.clear();
  itemEntries_.clear();
  selected_ = -1;
  std::vector<std::pair<std::string, std::string>> lines;
  for (const std::string& entry : entryNames_) {
    const std::string name = entry.find('\\') != std::string::npos ? RightOfLast(entry, "\\") : entry;
    // A folder entry leaves no name to play; the list would show a blank line.
    if (name.empty()) continue;
    // A substring test, as at start-up: names without a dot pass too.
    if (InStr(1, extensions, GetExtension(name)) == 0) continue;
    lines.emplace_back(ZipListDisplayName(entry), entry);
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return ToUpper(a.first) < ToUpper(b.first); });
  for (auto& [item, entry] : lines) {
    items_.push_back(std::move(item));
    itemEntries_.push_back(std::move(entry));
  }
}

void ZipListForm::slcbOK_Click() {
  if (selected_ < 0 || static_cast<std::size_t>(selected_) >= items_.size()) {
    services_.dialogs->MessageBox("You haven't selected a file!", mb::kOk, "");
    return;
  }
  chosen_ = itemEntries_[static_cast<std::size_t>(selected_)];
  closed_ = true;
}

void ZipListForm::slcbCancel_Click() {
  chosen_.clear();
  closed_ = true;
}

std::string UnzipSongToTemp(Services& services, ZipLists& lists, ZipListView& picker, int playerNumber,
                            const std::string& archive) {
  FileSystem& files = *services.files;
  if (!FileExists(files, archive)) return {};
  lists.IncludeList[0].clear();
  lists.ExcludeList[0].clear();
  UnzipFiles(services, lists, archive, "", true, false, true, true, 0, 0);

  ZipListForm form(services, lists.ZipEntryNames, playerNumber);
  picker.ShowModal(form);
  lists.ChosenZipEntry = form.Closed() ? form.ChosenZipEntry() : std::string();
  if (lists.ChosenZipEntry.empty()) return {};

  ClearTempFolder(files);
  const std::string temp = TempFolder(files);
  if (!files.Lookup(temp)) files.MakeFolder(temp);
  // With its folders, as at play time: flat, two songs of one name in
  // different folders would land on one file.
  UnzipFiles(services, lists, archive, temp, true, true, false, true, 0, 0);

  const std::string picked = SafeTargetName(lists.ChosenZipEntry, true);
  lists.ChosenZipEntry.clear();
  return picked.empty() ? std::string() : AddBackslash(temp) + picked;
}

}  // namespace lirko
