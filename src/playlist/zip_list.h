#pragma once
// The archive picker frmZipList without its window, and the single-file
// road that shows it: list an archive, let the user pick a song, unpack.
#include <string>
#include <vector>

#include "core/services.h"
#include "playlist/zip_files.h"

namespace lirko {

// Extension lists the picker accepts, by player kind.
inline constexpr const char* kZipSongsAndStates =
    "SPC SP1 SP2 SP3 SP4 SP5 SP6 SP7 SP8 SP9 SP0 ZST ZS0 ZS1 ZS2 ZS3 ZS4 ZS5 ZS6 ZS7 ZS8 ZS9";
inline constexpr const char* kZipSongsOnly = "SPC SP1 SP2 SP3 SP4 SP5 SP6 SP7 SP8 SP9 SP0";
// WinSpc (2) plays songs only; SpcPlay, OpenSpc and ZD-Spc take states too.
const char* ZipListExtensions(int playerNumber);

// The picker's decisions. A window shows Items() in lstFiles, forwards the
// selection and the clicks, and closes when Closed() turns true.
class ZipListForm {
 public:
  ZipListForm(Services& services, std::vector<std::string> entryNames, int playerNumber)
      : services_(services), entryNames_(std::move(entryNames)), playerNumber_(playerNumber) {}

  // On load: fills the list from the entry names, sorted as lstFiles sorts.
  void LoadItems();
  const std::vector<std::string>& Items() const { return items_; }

  // -1 for no selection.
  void Select(int index) { selected_ = index; }
  int SelectedIndex() const { return selected_; }

  void slcbOK_Click();
  void slcbCancel_Click();
  void lstFiles_DblClick() { slcbOK_Click(); }

  bool Closed() const { return closed_; }
  // The picked member's stored name, folders included.
  const std::string& ChosenZipEntry() const { return chosen_; }

 private:
  Services& services_;
  std::vector<std::string> entryNames_;
  int playerNumber_;
  std::vector<std::string> items_;
  std::vector<std::string> itemEntries_;  // the stored name behind each item
  int selected_ = -1;
  bool closed_ = false;
  std::string chosen_;
};

// Shows the picker modally: calls form.LoadItems() on load, and returns once
// form.Closed() is true (a window closed any other way counts as Cancel).
class ZipListView {
 public:
  virtual ~ZipListView() = default;
  virtual void ShowModal(ZipListForm& form) = 0;
};

// "Song01.spc" from "SONG01.SPC": lower case with the first letter upper;
// a member's folders stay in front as stored ("more\\Track01.spc"), so two
// songs of one name in different folders are told apart.
std::string ZipListDisplayName(const std::string& name);

// Lets the user pick a song from the archive, unpacks the archive into
// TempFolder with its folders (as a playlist's archive entry is) and returns
// the picked file's full path; empty when the
// archive is missing or nothing was picked. Errors from clearing the
// temporary folder reach the caller.
std::string UnzipSongToTemp(Services& services, ZipLists& lists, ZipListView& picker, int playerNumber,
                            const std::string& archive);

}  // namespace lirko
