#pragma once
// The ports the real main window reaches in the Wine tests of windows that
// hang from it: fakes for the players, the settings and the sound, the real
// tray, hooks and drops, wired before the window is made.
#include <windows.h>

#include <string>
#include <vector>

#include "fakes/fake_processes.h"
#include "fakes/fake_profile.h"
#include "fakes/fake_sounds.h"
#include "fakes/fake_top_windows.h"
#include "fakes/fake_wave_volume.h"
#include "fakes/program_images.h"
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
    // Our own player's kind: it takes songs of any name.
    win.files.AddFile(kMainPlayer, testing::WindowsProgramImage());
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

  // The main window in playlist mode on these songs (full paths), at the first.
  void UsePlaylistOf(FrmMain& main, const std::vector<std::string>& songs) {
    std::vector<QueueEntry> entries;
    for (const std::string& song : songs) {
      const std::size_t cut = song.rfind('\\') + 1;
      entries.push_back({song.substr(0, cut), song.substr(cut), 60, ""});
    }
    queue.Replace(entries);
    main.UsePlayList = true;
    main.CurrentSong = 0;
  }
};

}  // namespace lirko::testing
