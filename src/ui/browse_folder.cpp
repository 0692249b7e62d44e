#include "ui/browse_folder.h"

#include <cctype>

#include "core/helpers.h"

namespace lirko {

std::string BrowseFolder::BrowseForFolder(Dialogs& dialogs, std::uintptr_t owner) const {
  std::string path = TrimAtNull(dialogs.BrowseForFolder(owner, TitleText));
  for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return path;
}

}  // namespace lirko
