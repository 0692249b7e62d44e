#include "shell/sys_tray.h"

#include "core/utf8.h"

namespace lirko {
namespace {
constexpr std::uint32_t kMouseMove = 0x200, kLeftDown = 0x201, kLeftUp = 0x202, kLeftDbl = 0x203,
                        kRightDown = 0x204, kRightUp = 0x205, kRightDbl = 0x206;
}

SysTray::SysTray(Tray& tray) : tray_(tray) {}

SysTray::~SysTray() {
  if (inTray_) SetInTray(false);
}

// The field holds 63 characters. A UTF-8 tip (the active code page's under a
// UTF-8 manifest) is cut at a whole character, not at its 63rd byte: a
// Japanese title keeps 63 characters, and none is cut in half.
std::string SysTray::CutTip(std::string tip) {
  if (tip.size() <= tray::kTipField - 1) return tip;
  tip.resize(IsUtf8(tip) ? Utf8FittingUnits(tip, tray::kTipField - 1) : tray::kTipField - 1);
  return tip;
}

void SysTray::SetInTray(bool value) {
  if (value == inTray_) return;
  if (value) {
    tray_.Listen([this](std::uint32_t mouseMessage, std::uint32_t id, const Tray::PassOn& passOn) {
      TrayMessage(mouseMessage, id);
      // Every tray message, handled or not, also reaches the window's own handling.
      return passOn();
    });
    AddTrayIcon();
    added_ = true;
  } else if (added_) {
    RemoveTrayIcon();
    tray_.Listen(nullptr);
    added_ = false;
  }
  inTray_ = value;
}

void SysTray::AddTrayIcon() {
  TrayRecord r;
  r.id = id_;
  if (icon_) {
    r.icon = icon_;
    r.flags |= tray::kFlagIcon;
  }
  if (!tip_.empty()) {
    r.tip = CutTip(tip_);
    r.flags |= tray::kFlagTip;
  }
  r.callbackMessage = tray::kCallbackMessage;
  r.flags |= tray::kFlagMessage;
  tray_.Notify(tray::kAdd, r);
}

void SysTray::RemoveTrayIcon() {
  TrayRecord r;
  r.id = id_;
  tray_.Notify(tray::kDelete, r);
}

void SysTray::Modify(std::uint32_t flag, const ui::PictureRef& icon, const std::string& tip) {
  if (!added_) return;
  TrayRecord r;
  r.id = id_;
  r.flags = flag;
  r.icon = icon;
  r.tip = tip;
  tray_.Notify(tray::kModify, r);
}

void SysTray::SetTrayTip(std::string tip) {
  tip = CutTip(std::move(tip));
  Modify(tray::kFlagTip, nullptr, tip);
  tip_ = std::move(tip);
}

void SysTray::SetTrayIcon(ui::PictureRef icon) {
  if (!icon || icon->kind != ui::Picture::Kind::Icon) return;
  Modify(tray::kFlagIcon, icon, "");
  icon_ = std::move(icon);
}

void SysTray::TrayMessage(std::uint32_t mouseMessage, std::uint32_t id) {
  const auto sid = static_cast<std::int32_t>(id);
  auto raise = [sid](const std::function<void(std::int16_t, std::int32_t)>& event, std::int16_t button) {
    if (event) event(button, sid);
  };
  switch (mouseMessage) {
    case kMouseMove:
      if (MouseMove) MouseMove(sid);
      break;
    case kLeftDown:
      raise(MouseDown, 1);
      break;
    case kLeftUp:
      raise(MouseUp, 1);
      break;
    case kLeftDbl:
      raise(MouseDblClick, 1);
      break;
    case kRightDown:
      raise(MouseDown, 2);
      break;
    case kRightUp:
      raise(MouseUp, 2);
      break;
    case kRightDbl:
      raise(MouseDblClick, 2);
      break;
    default:
      break;
  }
}

void SysTray::ReadProperties(ui::PropertyBag& bag) {
  SetInTray(bag.Read<bool>("InTray", false));
  SetTrayIcon(bag.Read<ui::PictureRef>("TrayIcon", icon_));
  SetTrayTip(bag.Read<std::string>("TrayTip", kDescription));
}

void SysTray::WriteProperties(ui::PropertyBag& bag) const {
  bag.Store<bool>("InTray", inTray_);
  bag.Store<ui::PictureRef>("TrayIcon", icon_);
  bag.Store<std::string>("TrayTip", tip_);
}

}  // namespace lirko
