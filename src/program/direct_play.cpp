#include "program/direct_play.h"

#include "core/cfg_writer.h"
#include "core/helpers.h"
#include "core/settings_keys.h"
#include "platform/dialogs.h"
#include "player/id666.h"
#include "player/spc_emu.h"

namespace lirko {

void DirectPlay(Services& services, const std::string& commandLine) {
  try {
    CfgWriter settings(services);
    settings.Filename = services.Filename;
    settings.Header = kSettingsSection;
    const std::int16_t player = ReadPlayerNumber(services);
    settings.KeyName = "Player" + std::to_string(player);
    settings.GetData();
    const std::string playerPath = settings.KeyData;
    if (!FileExists(*services.files, playerPath)) {
      services.dialogs->MessageBox("Couldn't play because player was not found!", mb::kOk, "");
      return;
    }
    // A player given no song would end at once, and nothing would say why.
    if (const std::string problem = SongFileProblem(*services.files, commandLine); !problem.empty()) {
      services.dialogs->MessageBox(
          RightOfLast(commandLine, "\\") + " is not a playable song: " + problem + ".", mb::kIconWarning,
          "Can't play");
      return;
    }
    SpcEmuW spcemu(services);
    spcemu.PlayerNumber = player;
    spcemu.PlayerPath(ShortPathName(*services.files, playerPath));
    spcemu.SPCFile(commandLine);
    spcemu.Shm = 0;
    spcemu.SpcEmu_Play();
  } catch (const Error& error) {
    ReportError(*services.dialogs, error);
  }
}

}  // namespace lirko
