#include "ui/control.h"

#include "core/helpers.h"
#include "ui/form.h"

namespace lirko::ui {

Control::Control(Container& parent, std::string name, ControlKind kind)
    : parent_(parent), name_(std::move(name)), kind_(kind) {
  parent_.controls_.push_back(this);
}

Control::~Control() {
  if (peer) peer->Detach();
  std::erase(parent_.controls_, this);
}

Form& Control::OwnerForm() const { return parent_.ContainerForm(); }
Services& Control::Svc() const { return OwnerForm().Svc(); }

void Control::Move(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  const bool resized = width != place_.width || height != place_.height;
  const Rect next{left, top, width, height};
  if (next == place_) return;
  place_ = next;
  Changed(Aspect::Geometry);
  if (resized) OnResized();
}

void Control::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Changed(Aspect::Visibility);
}

void Control::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  Changed(Aspect::Visibility);
}

void Control::SetBackColour(Colour c) {
  back_ = c;
  Changed(Aspect::Look);
}

void Control::SetForeColour(Colour c) {
  fore_ = c;
  Changed(Aspect::Look);
}

void Control::SetFont(const Font& f) {
  font_ = f;
  Changed(Aspect::Look);
}

void Control::SetToolTip(std::string t) {
  toolTip_ = std::move(t);
  Changed(Aspect::Look);
}

bool Control::Windowless() const {
  return kind_ == ControlKind::Label || kind_ == ControlKind::Image || kind_ == ControlKind::Shape ||
         kind_ == ControlKind::Timer;
}

void Control::UserMouseDown(int button, int shift) {
  if (onMouseDown) onMouseDown(button, shift);
}

void Control::UserMouseUp(int button, int shift) {
  if (onMouseUp) onMouseUp(button, shift);
}

void Control::UserClick() {
  if (onClick) onClick();
}

void Control::UserDblClick() {
  if (onDblClick) onDblClick();
}

void Control::UserKeyPress(int key) {
  if (onKeyPress) onKeyPress(key);
}

void Control::UserFocus(bool gained) {
  if (gained == focused_) return;
  focused_ = gained;
  if (gained && onGotFocus) onGotFocus();
  if (!gained && onLostFocus) onLostFocus();
}

Control* Container::Find(std::string_view name) const {
  for (Control* c : controls_) {
    if (EqualsNoCase(c->Name(), name)) return c;
    if (auto* box = dynamic_cast<Container*>(c)) {
      if (Control* inner = box->Find(name)) return inner;
    }
  }
  return nullptr;
}

}  // namespace lirko::ui
