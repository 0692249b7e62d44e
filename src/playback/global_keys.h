#pragma once
// The main window's keys from outside its controls: the keyboard's media
// keys (taken for the whole desktop where no other program holds them, and
// as WM_APPCOMMAND while the window has the focus) and the second set of
// hotkeys the user may switch on in the setup.
#include <cstdint>
#include <string>
#include <vector>

#include "core/hotkey_choice.h"

namespace lirko {

class Hotkeys;

inline constexpr std::uint32_t kWmHotkey = 0x0312;
inline constexpr std::uint32_t kWmAppCommand = 0x0319;
// The media keys' virtual keys: Next, Previous, Stop, Play/Pause.
inline constexpr std::uint32_t kVkMediaNext = 0xB0, kVkMediaPrevious = 0xB1, kVkMediaStop = 0xB2,
                               kVkMediaPlayPause = 0xB3;

// The command of a WM_APPCOMMAND's lParam (its high word less the device
// bits); kNone for the commands Lirko does not answer.
Transport FromAppCommand(std::intptr_t lParam);

// One line per chosen key another program holds, in a box's words.
std::string HeldKeysMessage(const std::vector<std::string>& held);

class GlobalKeys {
 public:
  explicit GlobalKeys(Hotkeys* hotkeys) : hotkeys_(hotkeys) {}
  ~GlobalKeys() { Detach(); }
  GlobalKeys(const GlobalKeys&) = delete;
  GlobalKeys& operator=(const GlobalKeys&) = delete;

  // Takes the media keys for the window; those another program holds stay
  // with it, silently.
  void Attach(std::uintptr_t window);
  // Takes the second set as given, letting go of the keys taken before.
  // Answers "Ctrl+Alt+Home (Play/Pause)" for each chosen key another program
  // holds; the same set as before, all taken, changes nothing and answers
  // nothing (one that was refused is tried again).
  std::vector<std::string> Apply(const HotkeySet& set);
  // Lets go of every key taken.
  void Detach();

  // The command a WM_HOTKEY or WM_APPCOMMAND asks for, kNone for others.
  Transport Command(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) const;

 private:
  void ReleaseSecondSet();

  Hotkeys* hotkeys_;
  std::uintptr_t window_ = 0;
  std::vector<int> media_;   // ids taken
  std::vector<int> second_;  // ids taken
  HotkeySet applied_;
  bool failed_ = false;
};

}  // namespace lirko
