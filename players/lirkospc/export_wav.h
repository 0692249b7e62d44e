#pragma once
// lirkospc.exe --wav OUT.wav SONG: the song written to a WAV file at the
// configured format instead of played.
#include <string>

#include "console_io.h"
#include "emu/player_options.h"

namespace lirko::lirkospc {

// args: what follows the program's own path. Gives the exit code: 0 written,
// 1 the song cannot be read or played, 2 a bad command line, 3 the file
// cannot be written (an existing one is then left as it was).
int ExportToWav(const standin::Console& console, const std::string& args, const emu::OutputFormat& format);

}  // namespace lirko::lirkospc
