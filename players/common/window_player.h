#pragma once
// The two Windows players' stand-in: one top-level window that plays until it
// gets WM_CLOSE. Key presses do nothing.
#include <windows.h>

namespace lirko::standin {

struct WindowProfile {
  const char* name;         // exe and log base name
  const char* titlePrefix;  // the window title is this, " - " and the song's name
  const char* className;
  bool refusesZsnesStates;
};

int RunWindowPlayer(const WindowProfile& profile, int showCommand);

}  // namespace lirko::standin
