#pragma once
// The folder picker of the playlist editor.
#include <cstdint>
#include <string>

#include "platform/dialogs.h"

namespace lirko {

class BrowseFolder {
 public:
  std::string TitleText;
  // The chosen folder in lower case, or empty text when the user cancelled
  // or picked something that is not a file-system folder.
  std::string BrowseForFolder(Dialogs& dialogs, std::uintptr_t owner) const;
};

}  // namespace lirko
