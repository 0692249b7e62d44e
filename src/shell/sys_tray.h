#pragma once
// One icon in the notification area with its tip, and the mouse actions on
// it turned into events.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/tray.h"
#include "ui/property_bag.h"

namespace lirko {

class SysTray {
 public:
  static constexpr const char* kDescription = "Lirko tray icon";

  explicit SysTray(Tray& tray);
  ~SysTray();
  SysTray(const SysTray&) = delete;
  SysTray& operator=(const SysTray&) = delete;

  bool InTray() const { return inTray_; }
  void SetInTray(bool value);
  // Only icons are taken: a missing picture or a bitmap changes nothing.
  const ui::PictureRef& TrayIcon() const { return icon_; }
  void SetTrayIcon(ui::PictureRef icon);
  // Cut to 63 characters, the most the tray record holds.
  const std::string& TrayTip() const { return tip_; }
  void SetTrayTip(std::string tip);
  bool Added() const { return added_; }

  std::function<void(std::int32_t id)> MouseMove;
  std::function<void(std::int16_t button, std::int32_t id)> MouseDown;
  std::function<void(std::int16_t button, std::int32_t id)> MouseUp;
  std::function<void(std::int16_t button, std::int32_t id)> MouseDblClick;

  // The callback dispatcher: lParam is the mouse message, wParam the id.
  void TrayMessage(std::uint32_t mouseMessage, std::uint32_t id);

  // Read in the order InTray, TrayIcon, TrayTip, each through its setter.
  void ReadProperties(ui::PropertyBag& bag);
  void WriteProperties(ui::PropertyBag& bag) const;

 private:
  void AddTrayIcon();
  void RemoveTrayIcon();
  void Modify(std::uint32_t flag, const ui::PictureRef& icon, const std::string& tip);
  static std::string CutTip(std::string tip);

  Tray& tray_;
  bool inTray_ = false;
  bool added_ = false;
  std::uint32_t id_ = 0;
  ui::PictureRef icon_;
  std::string tip_;
};

}  // namespace lirko
