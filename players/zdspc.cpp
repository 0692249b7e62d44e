// ZD-Spc stand-in: WM_CLOSE stops it. Its title starts with a blank.
#include "window_player.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
  return lirko::standin::RunWindowPlayer({"zdspc", " ZDSpc", "LirkoStandInZdSpc", false}, showCommand);
}
