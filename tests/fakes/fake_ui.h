#pragma once
// The screen, the tray and window hooks as a test sets them up, and a
// bundle of services for headless windows.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/services.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_text_codes.h"
#include "platform/screen.h"
#include "platform/tray.h"
#include "platform/window_hooks.h"
#include "ui/form.h"

namespace lirko::testing {

class FakeScreen : public Screen {
 public:
  ScreenPoint cursor{-1000, -1000};
  ScreenRect workArea{0, 0, 1280, 994};
  double tppX = 15.0, tppY = 15.0;
  std::map<int, int> metrics{{metric::kCxBorder, 1}, {metric::kCyBorder, 1}, {metric::kCyCaption, 19}};

  ScreenPoint CursorPos() override { return cursor; }
  ScreenRect WorkArea() override { return workArea; }
  double TwipsPerPixelX() override { return tppX; }
  double TwipsPerPixelY() override { return tppY; }
  int SystemMetric(int index) override { return metrics.count(index) ? metrics[index] : 0; }
  // Every pointer the program set, in order (the hourglass while it works).
  std::vector<MousePointer> pointers;
  void SetPointer(MousePointer p) override {
    Screen::SetPointer(p);
    pointers.push_back(p);
  }
};

class FakeTray : public Tray {
 public:
  struct Call {
    std::uint32_t command;
    TrayRecord record;
  };
  std::vector<Call> calls;
  Listener listener;
  // The callbacks that reached the owner window's own handling, which
  // answers windowAnswer.
  std::vector<std::uint32_t> passedOn;
  std::intptr_t windowAnswer = 66;

  void Notify(std::uint32_t command, const TrayRecord& record) override {
    calls.push_back({command, record});
  }
  void Listen(Listener l) override { listener = std::move(l); }
  // The shell sends a mouse action on the icon; returns the window's answer.
  std::intptr_t Send(std::uint32_t mouseMessage, std::uint32_t id = 0) {
    auto own = [this, mouseMessage]() -> std::intptr_t {
      passedOn.push_back(mouseMessage);
      return windowAnswer;
    };
    return listener ? listener(mouseMessage, id, own) : own();
  }
};

// A window procedure table: Deliver plays a message through the hook, the
// way the real window procedure does.
class FakeWindowHooks : public WindowHooks {
 public:
  std::map<std::uintptr_t, MessageFilter*> hooked;
  // Messages that reached a window's own procedure, with its answer.
  std::vector<std::uint32_t> reachedWindow;
  std::intptr_t windowAnswer = 77;

  void Install(std::uintptr_t window, MessageFilter& filter) override { hooked[window] = &filter; }
  void Remove(std::uintptr_t window) override { hooked.erase(window); }
  std::intptr_t CallPrevious(std::uintptr_t window, std::uint32_t msg, std::uintptr_t,
                             std::intptr_t) override;
  std::intptr_t Deliver(std::uintptr_t window, std::uint32_t msg, std::uintptr_t wParam = 0,
                        std::intptr_t lParam = 0);
};

// A binding whose windows only record what the form asks of them; its
// modal loop returns at once.
class RecordingBinding : public ui::Binding {
 public:
  struct Window : ui::FormPeer {
    RecordingBinding* owner;
    explicit Window(RecordingBinding* o) : owner(o) {}
    void Changed(ui::Aspect) override {}
    std::uintptr_t Handle() const override { return 0x1234; }
    void StartSystemMove() override { ++owner->moves; }
    void BringToFront() override {}
    void PopupMenu(ui::Menu&, ui::Point, ui::PopupAlign) override {}
  };
  std::unique_ptr<ui::FormPeer> CreateWindowFor(ui::Form&) override { return std::make_unique<Window>(this); }
  void RunModal(ui::Form&) override {}
  int moves = 0;
};

// Services wired to fakes, for windows run without a binding.
struct FakeUi {
  FakeClock clock;
  FakeScreen screen;
  FakeDialogs dialogs;
  FakeFileSystem files;
  FakeTray tray;
  FakeWindowHooks hooks;
  FakeTextCodes codes;
  ui::Toolkit toolkit;
  Services services;
  FakeUi();
};

}  // namespace lirko::testing
