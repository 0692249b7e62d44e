#pragma once
// The ports and the two program-wide values every part reaches. Pointers, so
// a test wires only the ports its code touches.
#include <cstdint>
#include <string>

namespace lirko {

class FileSystem;
class ProfileFiles;
class Dialogs;
class Instances;
class Clock;
class Screen;
class Tray;
class WindowHooks;
namespace ui {
class Toolkit;
}
class Processes;
class TopWindows;
class Sounds;
class WaveVolume;
class Drops;
class Registry;
class Http;
class ShellOpener;
class Hotkeys;

struct Services {
  FileSystem* files = nullptr;
  ProfileFiles* profiles = nullptr;
  Dialogs* dialogs = nullptr;
  Instances* instances = nullptr;
  Clock* clock = nullptr;
  Screen* screen = nullptr;
  Tray* tray = nullptr;
  WindowHooks* hooks = nullptr;
  ui::Toolkit* ui = nullptr;  // the binding and the loaded windows
  Processes* processes = nullptr;
  TopWindows* windows = nullptr;
  Sounds* sounds = nullptr;
  WaveVolume* volume = nullptr;  // the loudness players are heard at
  Drops* drops = nullptr;        // files dropped from the shell
  Registry* registry = nullptr;  // the file associations
  Http* http = nullptr;          // the notice board's download
  ShellOpener* shell = nullptr;  // mail and web links
  Hotkeys* hotkeys = nullptr;    // media keys and the global hotkeys

  // The settings file's full path and the hand-off message, fixed by Main.
  std::string Filename;
  std::uint32_t HandoffMessage = 0;
  // The folder of the running program, without a trailing backslash.
  std::string AppPath;
  // The program's executable file name without its extension.
  std::string ExeName;
};

}  // namespace lirko
