// WinSpc stand-in: WM_CLOSE stops it; ZSNES save states are refused.
#include "window_player.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
  return lirko::standin::RunWindowPlayer({"winspc", "WinSPC", "LirkoStandInWinSpc", true}, showCommand);
}
