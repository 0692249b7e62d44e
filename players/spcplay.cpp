// SpcPlay stand-in: a key in its console or bytes on a piped stdin stop it.
#include "console_player.h"

int main() {
  return lirko::standin::RunConsolePlayer(
      {"spcplay", "SpcPlay", "spcplay.cfg", {"SoundRate", "Stereo", "Force8Bit", "Volume"}, true});
}
