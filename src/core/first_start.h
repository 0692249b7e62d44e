#pragma once
// Where the settings file lives and what a start with no player named gets.
#include <string>
#include <string_view>

#include "core/services.h"

namespace lirko {

class FileSystem;

// Beside lirko.exe in the portable ZIP: its settings file then lives there too.
inline constexpr std::string_view kPortableMarker = "portable.txt";
// Our own player, shipped beside lirko.exe.
inline constexpr std::string_view kOwnPlayerExe = "lirkospc.exe";

// The settings file's full path: beside the program when the portable marker
// is there, otherwise in the Windows folder, or in the user's VirtualStore
// where a program the system does not redirect may not write there.
std::string SettingsFilePath(FileSystem& files, const std::string& appPath);

// With none of the four players named, our own player beside the program
// becomes player 0 and the chosen one, so a new user hears music without a
// setup. A player the user named is never replaced. True when it named it.
bool NameOwnPlayerWhenNoneIsNamed(Services& services);

}  // namespace lirko
