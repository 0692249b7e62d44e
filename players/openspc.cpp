// OpenSpc stand-in: reads the keyboard through its console only, so bytes on
// a redirected stdin never stop it.
#include "console_player.h"

int main() {
  return lirko::standin::RunConsolePlayer(
      {"openspc", "OpenSpc", "openspc.cfg", {"setfreq", "seturate", "setgui", "setdump"}, false});
}
