#pragma once
// Registers the program with the shell as the opener of playlist and SPC
// files: the layout of keys and values, and the one pass that writes it.
#include <string>
#include <vector>

#include "core/services.h"

namespace lirko {

// Where the classes are written: the current user's classes, which the
// shell's merged view of the classes shows for this user. Writing the
// machine-wide classes needs administrator rights.
inline constexpr const char* kUserClasses = "Software\\Classes\\";
inline constexpr const char* kUserClassesShown = "HKEY_CURRENT_USER\\Software\\Classes\\";

namespace association_text {
inline constexpr const char* kMade = "The file association has been made!";
inline constexpr const char* kFailed =
    "The file association could not be made. These keys could not be written:";
}  // namespace association_text

// One default value of the layout; `key` is relative to the classes.
struct AssociationValue {
  std::string key;
  std::string data;
  std::string name = {};  // empty: the key's default value
};

struct AssociationLayout {
  // Created first, in this order (the class keys come into being as their
  // parents).
  std::vector<std::string> keys;
  // The default values, written in this order once the keys exist.
  std::vector<AssociationValue> values;
};

// "c:\program folder\lirko.exe" %1 and c:\program folder\lirko.exe,0, both
// lower case, for a program in `programFolder` (no trailing backslash
// needed) whose executable is `exeName` without its extension.
std::string OpenCommand(const std::string& programFolder, const std::string& exeName);
std::string IconReference(const std::string& programFolder, const std::string& exeName);
AssociationLayout MakeAssociationLayout(const std::string& programFolder, const std::string& exeName);

// Writes the layout through the registry port, tells the shell, and shows
// the confirmation only when every key and value was written; otherwise a
// box names each key that failed. Running it again writes the same values.
// True when everything was written.
bool AssociateFiles(Services& services, const std::string& programFolder, const std::string& exeName);
// For the running program: its folder and name from the services.
bool AssociateFiles(Services& services);

}  // namespace lirko
