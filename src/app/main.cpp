// Wires the real Windows adapters to the program's entry decisions.
#include <windows.h>

#include <string>

#include "core/helpers.h"
#include "core/services.h"
#include "core/startup.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_drops.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_hotkeys.h"
#include "platform/win32/win32_http.h"
#include "platform/win32/win32_instances.h"
#include "platform/win32/win32_processes.h"
#include "platform/win32/win32_profile.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_screen.h"
#include "platform/win32/win32_shell_open.h"
#include "platform/win32/win32_sounds.h"
#include "platform/win32/win32_top_windows.h"
#include "platform/win32/win32_tray.h"
#include "platform/win32/win32_wave_volume.h"
#include "platform/win32/win32_window_hooks.h"
#include "playback/frm_main.h"
#include "playlist/frm_playlist_disp.h"
#include "playlist/frm_zip_list.h"
#include "playlist/playlist_editor.h"
#include "playlist/zip_files.h"
#include "program/direct_play.h"
#include "program/startup_checks.h"
#include "setup/frm_setup.h"
#include "shell/frm_about.h"
#include "shell/notice_board.h"
#include "ui/win32/binding.h"

namespace {

std::string ProgramPath() {
  char path[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  lirko::win32::Win32FileSystem files;
  lirko::win32::Win32ProfileFiles profiles;
  lirko::win32::Win32Dialogs dialogs;
  lirko::win32::Win32Instances instances;
  lirko::win32::Win32Clock clock;
  lirko::win32::Win32Processes processes;
  lirko::win32::Win32TopWindows windows;
  lirko::win32::Win32Sounds sounds;
  lirko::win32::Win32Screen screen;
  lirko::win32::Win32Tray tray;
  lirko::win32::Win32WindowHooks hooks;
  lirko::win32::Win32Drops drops;
  lirko::ui::Toolkit toolkit;
  lirko::ui::win32::Win32Binding binding(toolkit);
  lirko::win32::Win32WaveVolume volume;
  lirko::win32::Win32Registry registry;
  lirko::win32::Win32Http http;
  lirko::win32::Win32ShellOpener shell;
  lirko::win32::Win32Hotkeys hotkeys;

  lirko::Services services;
  services.files = &files;
  services.profiles = &profiles;
  services.dialogs = &dialogs;
  services.instances = &instances;
  services.clock = &clock;
  services.processes = &processes;
  services.windows = &windows;
  services.sounds = &sounds;
  services.screen = &screen;
  services.tray = &tray;
  services.hooks = &hooks;
  services.drops = &drops;
  services.ui = &toolkit;
  services.volume = &volume;
  services.registry = &registry;
  services.http = &http;
  services.shell = &shell;
  services.hotkeys = &hotkeys;
  const std::string programPath = ProgramPath();
  services.AppPath = lirko::LeftOfLast(programPath, "\\");
  // The plug-in entry names the executable as it is called now.
  const std::string exeName = lirko::LeftOfLast(lirko::RightOfLast(programPath, "\\"), ".");
  services.ExeName = exeName;
  lirko::ZipLists zipLists;

  lirko::StartRoads roads;
  roads.directPlay = [&services](const std::string& song) { lirko::DirectPlay(services, song); };
  roads.startupChecks = [&] { lirko::StartupChecks(services, zipLists, services.AppPath, exeName); };
  lirko::ZipListWindow zipPicker(services);
  lirko::MainWindowLinks links;
  links.setupDialog = [&services] { lirko::ShowSetupDialog(services); };
  links.aboutBox = [&services] { lirko::ShowAboutBox(services); };
  links.noticeBoard = [&services] { lirko::ShowNoticeBoard(services); };
  // "Modify Playlist" opens the editor modally over the viewer.
  lirko::PlaylistViewer viewer(services, [&] { return lirko::ShowPlaylistEditor(services, zipLists); });
  roads.showMainWindow = [&] {
    lirko::FrmMain main(services, lirko::PlayQueue, zipLists, zipPicker, viewer.Links(links));
    viewer.Attach(main);
    // The viewer works on the main window: it goes first, however this ends.
    struct DetachViewer {
      lirko::PlaylistViewer& viewer;
      ~DetachViewer() { viewer.Detach(); }
    } detach{viewer};
    main.Show();
    // Until ExitProgram unloads the last window.
    if (main.Loaded()) lirko::win32::RunMessageLoop();
  };
  // The whole text after the program's name is one path, taken as it stands.
  lirko::Main(services, commandLine == nullptr ? std::string() : std::string(commandLine), roads);
  return 0;
}
