// How much of one core an idle window costs while its CoolButtons poll the
// pointer. Run "idle_load buttons 30" and "idle_load empty 30" side by side;
// each prints its own CPU time over the wall time.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/cool_button.h"
#include "controls/window_helpers.h"
#include "core/services.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_screen.h"
#include "ui/form.h"
#include "ui/win32/binding.h"

namespace {

using namespace lirko;

// The main window's eleven buttons, by count and size.
class Panel : public ui::Form {
 public:
  explicit Panel(Services& s) : Form(s, "frmMain", 5190, 5175) {
    for (int i = 0; i < 11; ++i) {
      buttons_[i] = std::make_unique<CoolButton>(*this, "slcb" + std::to_string(i));
      buttons_[i]->Move(300 + (i % 4) * 1100, 300 + (i / 4) * 1000, 795, 765);
      buttons_[i]->SetBackColour(0x523910);
      buttons_[i]->SetCaption(std::to_string(i));
    }
  }

 protected:
  void Form_Load() override { StartButtonTimers(*this); }

 private:
  std::unique_ptr<CoolButton> buttons_[11];
};

double CpuSeconds() {
  FILETIME created, exited, kernel, user;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto secs = [](FILETIME f) {
    return (static_cast<double>(f.dwHighDateTime) * 4294967296.0 + f.dwLowDateTime) / 1e7;
  };
  return secs(kernel) + secs(user);
}

}  // namespace

int main(int argc, char** argv) {
  const bool buttons = argc > 1 && std::strcmp(argv[1], "buttons") == 0;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
  win32::Win32Clock clock;
  win32::Win32Screen screen;
  ui::Toolkit toolkit;
  ui::win32::Win32Binding binding(toolkit);
  Services services;
  services.clock = &clock;
  services.screen = &screen;
  services.ui = &toolkit;
  Panel panel(services);
  if (buttons) {
    panel.Show();
    CenterOnWorkArea(panel);
  }
  clock.StartTimer(static_cast<std::uint32_t>(seconds) * 1000, [] { ::PostQuitMessage(0); });
  // Settle first: window creation and first paints are not idle time.
  const double cpu0 = CpuSeconds();
  const ULONGLONG wall0 = ::GetTickCount64();
  win32::RunMessageLoop();
  const double cpu = CpuSeconds() - cpu0;
  const double wall = static_cast<double>(::GetTickCount64() - wall0) / 1000.0;
  const double share = cpu > 0 ? 100.0 * cpu / wall : 0.0;
  std::printf("%s: %.3f s CPU in %.1f s wall = %.3f%% of one core\n",
              buttons ? "eleven buttons" : "empty loop", cpu > 0 ? cpu : 0.0, wall, share);
  if (buttons) panel.Unload();
  return 0;
}
