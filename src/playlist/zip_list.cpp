#include "playlist/zip_list.h"

#include <algorithm>
#include <cctype>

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
  std::string out = Lower(name);
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

void ZipListForm::LoadItems() {
  const std::string extensions = ZipListExtensions(playerNumber_);
  items_.clear();
  selected_ = -1;
  for (const std::string& entry : entryNames_) {
    const std::string name = entry.find('\\') != std::string::npos ? RightOfLast(entry, "\\") : entry;
    // A folder entry leaves no name to play; the list would show a blank line.
    if (name.empty()) continue;
    // A substring test, as at start-up: names without a dot pass too.
    if (InStr(1, extensions, GetExtension(name)) == 0) continue;
    items_.push_back(ZipListDisplayName(name));
  }
  std::stable_sort(items_.begin(), items_.end(),
                   [](const std::string& a, const std::string& b) { return ToUpper(a) < ToUpper(b); });
}

void ZipListForm::slcbOK_Click() {
  if (selected_ < 0 || static_cast<std::size_t>(selected_) >= items_.size()) {
    services_.dialogs->MessageBox("You haven't selected a file!", mb::kOk, "");
    return;
  }
  chosen_ = items_[static_cast<std::size_t>(selected_)];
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
  UnzipFiles(services, lists, archive, temp, true, true, false, false, 0, 0);

  const std::string picked = Lower(lists.ChosenZipEntry);
  lists.ChosenZipEntry.clear();
  std::string path = AddBackslash(temp) + picked;
  // Where names compare with regard to case the lower-case name may miss
  // the unpacked file; take the file's own spelling then.
  if (!files.Lookup(path)) {
    for (const FolderEntry& entry : files.ListFolder(temp)) {
      if (!entry.info.folder && EqualsNoCase(entry.name, picked)) return AddBackslash(temp) + entry.name;
    }
  }
  return path;
}

}  // namespace lirko
