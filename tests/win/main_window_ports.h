#pragma once
// The ports the real main window reaches in the Wine tests of windows that
// hang from it: fakes for the players, the settings and the sound, the real
// tray, hooks and drops, wired before the window is made.
#include <windows.h>

#include "fakes/fake_processes.h"
#include "fakes/fake_profile.h"
#include "fakes/fake_sounds.h"
#include "fakes/fake_top_windows.h"
#include "fakes/fake_wave_volume.h"
#include "platform/win32/win32_drops.h"
#include "platform/win32/win32_tray.h"
#include "platform/win32/win32_window_hooks.h"
#include "playback/frm_main.h"
#include "win/win32_ui.h"

namespace lirko::testing {

inline constexpr const char* kMainIni = "C:\\WINDOWS\\PemberfoldPlugins.ini";
inline constexpr const char* kMainPlayer = "C:\\SPC\\SPCPLAY.EXE";

// Answers the archive picker with Cancel.
class NoPicker : public ZipListView {
 public:
  void ShowModal(ZipListForm& form) override { form.slcbCancel_Click(); }
};

struct MainWindowPorts {
  MainWindowPorts() {
    services.profiles = &profile;
    services.processes = &processes;
    services.windows = &windows;
    services.sounds = &sounds;
    services.volume = &volume;
    volume.volumes[0] = 0x80008000;
    services.tray = &tray;
    services.hooks = &hooks;
    services.drops = &drops;
    services.Filename = kMainIni;
    services.AppPath = "C:\\LIRKO";
    services.HandoffMessage = ::RegisterWindowMessageA("Lirko string");
    win.files.AddFile(kMainIni);
    win.files.AddFile(kMainPlayer);
    profile.Set(kMainIni, "VAROzoriv", "Ran Before", "1");
    profile.Set(kMainIni, "VAROzoriv", "LastCheck", DateText(win.clock.calendar));  // no Saturday question
    profile.Set(kMainIni, "VAROzoriv", "Player0", kMainPlayer);
  }
  Win32Ui win;
  Services& services = win.services;
  FakeProfileFiles profile;
  FakeProcesses processes;
  FakeTopWindows windows;
  FakeSounds sounds;
  FakeWaveVolume volume;
  win32::Win32Tray tray;
  win32::Win32WindowHooks hooks;
  win32::Win32Drops drops;
  ZipLists zipLists;
  NoPicker picker;
  PlayQueueList queue;
};

}  // namespace lirko::testing
