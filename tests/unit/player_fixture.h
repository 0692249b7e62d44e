#pragma once
// A desktop with fake players on it: a started player makes its window as
// the real one would (console title from the start record, or the Windows
// player's own title) and quits on the stop it honours, unless told not to.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/helpers.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_processes.h"
#include "fakes/fake_profile.h"
#include "fakes/fake_sounds.h"
#include "fakes/fake_top_windows.h"
#include "fakes/program_images.h"
#include "player/spc_emu.h"
#include "player/spc_file.h"

namespace lirko::testing {

inline constexpr const char* kIni = "C:\\WINDOWS\\PemberfoldPlugins.ini";
inline constexpr const char* kSong = "C:\\MUSIC\\FF6.SPC";
inline constexpr const char* kPlayerPaths[] = {"C:\\SPC\\SPCPLAY.EXE", "C:\\OPENSPC\\OPENSPC.EXE",
                                               "C:\\WINSPC\\WINSPC.EXE", "C:\\ZDSPC\\ZDSPC.EXE"};
// Our own player, named in a console player's place.
inline constexpr const char* kOwnPlayerPath = "C:\\LIRKO\\LIRKOSPC.EXE";

class PlayerFixture : public ::testing::Test {
 protected:
  struct Behaviour {
    bool makesWindow = true;  // false: the window comes later (or never)
    bool quitsOnKey = true;
    bool quitsOnClose = true;
    bool quitsOnPipe = true;
    int keysBeforeQuit = 1;
  };

  PlayerFixture() {
    services.files = &fs;
    services.profiles = &profile;
    services.dialogs = &dialogs;
    services.clock = &clock;
    services.processes = &processes;
    services.windows = &windows;
    services.sounds = &sounds;
    services.Filename = kIni;
    services.AppPath = "C:\\LIRKO";
    fs.AddFile(kIni);
    const std::vector<std::uint8_t> song = BuildSpcFile({});
    fs.AddFile(kSong, std::string(song.begin(), song.end()));
    for (const char* path : kPlayerPaths) fs.AddFile(path);
    fs.AddFile(kOwnPlayerPath);
    // Our own window, active when a stop begins.
    ownWindow = windows.Add({"Lirko", 0, 1, false});
    windows.active = ownWindow;

    processes.onStart = [this](const ProcessStart& start, const ProcessIds& ids) {
      keysSeen[ids.processId] = 0;
      processOfPid[ids.processId] = ids.process;
      if (behaviour.makesWindow) MakePlayerWindow(start, ids.processId);
    };
    windows.onF14 = [this](WindowId foreground) {
      if (foreground == 0 || !windows.Exists(foreground)) return;
      const std::uint32_t pid = windows.Get(foreground).processId;
      if (behaviour.quitsOnKey && ++keysSeen[pid] >= behaviour.keysBeforeQuit) windows.Remove(foreground);
    };
    windows.onPostClose = [this](WindowId window) {
      if (!behaviour.quitsOnClose) return;
      // The player's process ends with its window.
      const auto it = processOfPid.find(windows.Get(window).processId);
      if (it != processOfPid.end()) processes.exitCodes[it->second] = 0;
      windows.Remove(window);
    };
    processes.onWrite = [this](KernelHandle, const std::string& bytes) {
      // Our own player's commands are no stop.
      if (bytes.rfind("level ", 0) == 0 || bytes == "detach\n") return;
      if (behaviour.quitsOnPipe && pipedWindow != 0 && windows.Exists(pipedWindow))
        windows.Remove(pipedWindow);
    };
  }

  // The window a started player makes: a console titled from the start
  // record (the program's path when none), or the Windows player's own.
  WindowId MakePlayerWindow(const ProcessStart& start, std::uint32_t processId) {
    FakeTopWindows::Window w;
    w.processId = processId;
    w.showState = start.showWindow == sw::kShowMinNoActive ? 2 : sw::kShowNormal;
    w.visible = start.showWindow != sw::kHide;
    const std::string exe = ToUpper(start.commandLine.substr(0, start.commandLine.find(' ')));
    if (exe.find("WINSPC") != std::string::npos) {
      w.title = "WinSPC - FF6";
      w.controlId = 0x2A;
    } else if (exe.find("ZDSPC") != std::string::npos) {
      w.title = " ZDSpc - FF6";
      w.controlId = 0x2B;
    } else {
      w.title = start.title.empty() ? exe : start.title;
    }
    const WindowId id = windows.Add(w);
    if (start.stdInput != 0) pipedWindow = id;
    lastPlayerWindow = id;
    return id;
  }

  std::unique_ptr<SpcEmuW> Controller(std::int16_t player, std::int32_t shm) {
    auto emu = std::make_unique<SpcEmuW>(services);
    emu->PlayerNumber = player;
    emu->PlayerPath(kPlayerPaths[player]);
    emu->SPCFile(kSong);
    emu->Shm = shm;
    return emu;
  }

  void SetSetting(const std::string& key, const std::string& value) {
    profile.Set(kIni, "VAROzoriv", key, value);
  }

  FakeFileSystem fs;
  FakeProfileFiles profile;
  FakeDialogs dialogs;
  FakeClock clock;
  FakeProcesses processes;
  FakeTopWindows windows;
  FakeSounds sounds;
  Services services;
  Behaviour behaviour;
  WindowId ownWindow = 0;
  WindowId lastPlayerWindow = 0;
  WindowId pipedWindow = 0;
  std::map<std::uint32_t, int> keysSeen;
  std::map<std::uint32_t, KernelHandle> processOfPid;
};

}  // namespace lirko::testing
