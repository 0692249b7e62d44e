#pragma once
// The main window on a desktop of fake players: every port it reaches is a
// fake, its window a recording one (handle 0x1234), so its hook is hooked.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_drops.h"
#include "fakes/fake_instances.h"
#include "fakes/fake_text_codes.h"
#include "fakes/fake_ui.h"
#include "fakes/fake_wave_volume.h"
#include "playback/frm_main.h"
#include "player/spc_file.h"
#include "unit/player_fixture.h"

namespace lirko::testing {

inline constexpr std::uintptr_t kMainHandle = 0x1234;
inline constexpr std::uint32_t kHandoff = 0xC123;
inline constexpr const char* kPlaylist = "C:\\LISTS\\THREE.LPL";

// A picker that closes without a pick, or picks the line named.
class CancellingPicker : public ZipListView {
 public:
  void ShowModal(ZipListForm& form) override {
    ++shown;
    form.LoadItems();
    seen = form.Items();
    const auto it = std::find(seen.begin(), seen.end(), pick);
    if (it == seen.end()) return form.slcbCancel_Click();
    form.Select(static_cast<int>(it - seen.begin()));
    form.slcbOK_Click();
  }
  int shown = 0;
  std::string pick;
  std::vector<std::string> seen;
};

class MainWindowTest : public PlayerFixture {
 protected:
  MainWindowTest() {
    services.screen = &screen;
    services.tray = &tray;
    services.hooks = &hooks;
    services.drops = &drops;
    services.volume = &volume;
    services.codes = &codes;
    services.instances = &instances;
    volume.volumes[0] = 0xFFFFFFFF;
    services.ui = &toolkit;
    services.HandoffMessage = kHandoff;
    toolkit.binding = &binding;
    SetSetting("Ran Before", "1");
    SetSetting("LastCheck", DateText(clock.calendar));  // no Saturday question
    SetSetting("Player0", kPlayerPaths[0]);
    for (const char* song : kSongs) fs.AddFile(song, SongBytes());
  }
  // A song the players take: the window looks before it starts one.
  static std::string SongBytes() {
    const std::vector<std::uint8_t> bytes = BuildSpcFile({});
    return std::string(bytes.begin(), bytes.end());
  }
  ~MainWindowTest() override { window.reset(); }

  // Shows the main window as Main does.
  FrmMain& Open(MainWindowLinks links = {}) {
    window = std::make_unique<FrmMain>(services, queue, zipLists, picker, std::move(links));
    window->Show();
    return *window;
  }

  // A playlist file as the profile functions and a whole-file read see it.
  void WritePlaylist(const std::string& file, const std::vector<std::pair<int, std::string>>& keys) {
    std::string text = "[Queue]\r\n";
    for (const auto& [index, value] : keys) {
      profile.Set(file, "Queue", "Queue" + std::to_string(index), value);
      text += "Queue" + std::to_string(index) + "=" + value + "\r\n";
    }
    fs.AddFile(file, text);
  }
  static std::string Entry(const std::string& name, int dur, const std::string& folder = "C:\\MUSIC\\") {
    return "Path=" + folder + ";Filename=" + name + ";Dur=" + std::to_string(dur) + ";ZF=";
  }
  // Three songs of 3, 2 and 1 seconds, current and in playlist mode.
  void ThreeSongPlaylist() {
    WritePlaylist(kPlaylist, {{0, Entry("A.SPC", 3)}, {1, Entry("B.SPC", 2)}, {2, Entry("C.SPC", 1)}});
    SetSetting("CurrentQueue", kPlaylist);
    SetSetting("PlayListEnabled", "1");
  }

  // A song whose tag names its title and game.
  void TaggedSong(const std::string& path, const std::string& title, const std::string& game) {
    Id666Tag tag;
    tag.title = title;
    tag.game = game;
    const auto bytes = BuildSpcFile(tag);
    fs.AddFile(path, std::string(bytes.begin(), bytes.end()));
  }

  // The song the last start handed to the player.
  std::string LastSong() const {
    if (processes.starts.empty()) return {};
    const std::string& line = processes.starts.back().commandLine;
    return line.substr(line.rfind(' ') + 1);
  }
  std::string Setting(const std::string& key) const { return profile.Get(kIni, "VAROzoriv", key); }
  std::vector<std::string> BoxTitles() const {
    std::vector<std::string> titles;
    for (const auto& b : dialogs.shown) titles.push_back(b.title);
    return titles;
  }
  void Send(std::uint32_t msg, std::uintptr_t wParam = 0) { hooks.Deliver(kMainHandle, msg, wParam, 0); }

  static constexpr const char* kSongs[] = {"C:\\MUSIC\\A.SPC", "C:\\MUSIC\\B.SPC", "C:\\MUSIC\\C.SPC"};

  FakeScreen screen;
  FakeTray tray;
  FakeWindowHooks hooks;
  FakeDrops drops;
  FakeWaveVolume volume;
  FakeTextCodes codes;
  FakeInstances instances;
  ui::Toolkit toolkit;
  RecordingBinding binding;
  PlayQueueList queue;
  ZipLists zipLists;
  CancellingPicker picker;
  std::unique_ptr<FrmMain> window;
};

}  // namespace lirko::testing
