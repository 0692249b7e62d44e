#include "platform/win32/win32_sounds.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

namespace lirko::win32 {

void Win32Sounds::StopAll() { ::PlaySoundA(nullptr, nullptr, SND_PURGE); }

void Win32Sounds::PlayFileToEnd(const std::string& path) {
  // Without SND_NODEFAULT a missing file would play the system's default sound.
  ::PlaySoundA(path.c_str(), nullptr, SND_FILENAME | SND_SYNC | SND_NODEFAULT);
}

}  // namespace lirko::win32
