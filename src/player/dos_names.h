#pragma once
// The two DOS players open only short (8.3) names. Where a drive keeps no
// short names, the system hands back the long one, which such a player
// cannot open: that is told instead of starting it.
#include <string>
#include <string_view>

namespace lirko {

class FileSystem;

// Every component after the drive or the server's share is a DOS name: at
// most 8 characters, a dot and at most 3 more, none of " +,;=[]" and no
// second dot.
bool IsDosPath(std::string_view path);

// The program is a DOS one: a .com image, or an MZ image without the
// signature of a Windows or OS/2 program behind it. A program that cannot be
// read counts as one, as the player number says.
bool IsDosProgram(FileSystem& files, const std::string& path);

}  // namespace lirko
