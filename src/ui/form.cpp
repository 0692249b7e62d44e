#include "ui/form.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/helpers.h"
#include "core/services.h"
#include "platform/screen.h"

namespace lirko::ui {

std::vector<std::string> Toolkit::LoadedNames() const {
  std::vector<std::string> names;
  for (const Form* f : loaded_) names.push_back(f->Name());
  return names;
}

std::int32_t Toolkit::TextHeight(const Font& font, const std::string& text, std::int32_t widthTwips,
                                 int dpi) const {
  if (measureText) return measureText(font, text, widthTwips, dpi);
  const double lineTwips = std::ceil(font.size * 20.0 * 1.2 / 15.0) * 15.0;
  const double charTwips = font.size * 20.0 * 0.5;
  const double perLine = std::max(1.0, std::floor(std::max(1, widthTwips) / charTwips));
  const double lines = std::max(1.0, std::ceil(static_cast<double>(text.size()) / perLine));
  return static_cast<std::int32_t>(lines * lineTwips);
}

void Toolkit::BeginDrag(Control& source) {
  if (dragSource_ != nullptr) StopDrag();
  dragSource_ = &source;
  overForm_ = nullptr;
  overControl_ = nullptr;
  if (binding != nullptr) binding->DragStarted(source);
}

void Toolkit::RaiseOver(DragState state) {
  Control& source = *dragSource_;
  if (overControl_ != nullptr) {
    if (overControl_->onDragOver) overControl_->onDragOver(source, overX_, overY_, state);
  } else if (overForm_ != nullptr && overForm_->onDragOver) {
    overForm_->onDragOver(source, overX_, overY_, state);
  }
}

void Toolkit::UserDragOver(Form& form, Control* target, std::int32_t x, std::int32_t y) {
  if (dragSource_ == nullptr) return;
  const bool same = overForm_ == &form && overControl_ == target;
  if (!same && (overForm_ != nullptr || overControl_ != nullptr)) RaiseOver(DragState::Leave);
  // A handler may have ended the drag or unloaded the source's form.
  if (dragSource_ == nullptr) return;
  overForm_ = &form;
  overControl_ = target;
  overX_ = x;
  overY_ = y;
  RaiseOver(same ? DragState::Over : DragState::Enter);
}

void Toolkit::UserDrop(Form& form, Control* target, std::int32_t x, std::int32_t y) {
  if (dragSource_ == nullptr) return;
  if (overForm_ != &form || overControl_ != target) {
    if (overForm_ != nullptr || overControl_ != nullptr) RaiseOver(DragState::Leave);
    if (dragSource_ == nullptr) return;
  }
  Control& source = *dragSource_;
  StopDrag();  // the drop's handler may start another
  if (target != nullptr) {
    if (target->onDragDrop) target->onDragDrop(source, x, y);
  } else if (form.onDragDrop) {
    form.onDragDrop(source, x, y);
  }
}

void Toolkit::CancelDrag() {
  if (dragSource_ == nullptr) return;
  if (overForm_ != nullptr || overControl_ != nullptr) RaiseOver(DragState::Leave);
  StopDrag();
}

void Toolkit::EndDrag() {
  if (dragSource_ == nullptr) return;
  if (overForm_ == nullptr) {
    StopDrag();  // never over a window of ours: nothing to drop on
    return;
  }
  UserDrop(*overForm_, overControl_, overX_, overY_);
}

void Toolkit::StopDrag() {
  dragSource_ = nullptr;
  overForm_ = nullptr;
  overControl_ = nullptr;
  if (binding != nullptr) binding->DragEnded();
}

void Toolkit::Forget(const Control& c) {
  if (dragSource_ == &c) StopDrag();
  if (overControl_ == &c) overControl_ = nullptr;
}

void Toolkit::Forget(const Form& f) {
  if (dragSource_ != nullptr && &dragSource_->OwnerForm() == &f) StopDrag();
  if (overForm_ == &f) {
    overForm_ = nullptr;
    overControl_ = nullptr;
  }
}

Form::Form(Services& services, std::string name, std::int32_t widthTwips, std::int32_t heightTwips)
    : services_(services), name_(std::move(name)), place_{0, 0, widthTwips, heightTwips} {
  if (services_.ui == nullptr) throw std::logic_error("a form needs the toolkit in Services");
}

// A derived form unloads in its own destructor when it needs Form_Unload;
// here only the registry entry and the window go.
Form::~Form() {
  std::erase(Ui().loaded_, this);
  Ui().Forget(*this);
  peer_.reset();
}

Toolkit& Form::Ui() const { return *services_.ui; }

std::vector<Control*> Form::AllControls() const {
  std::vector<Control*> all;
  // Depth-first, so a picture box's controls follow it as they were created.
  auto walk = [&all](auto& self, const Container& c) -> void {
    for (Control* control : c.Controls()) {
      all.push_back(control);
      if (auto* inner = dynamic_cast<const Container*>(control)) self(self, *inner);
    }
  };
  walk(walk, *this);
  return all;
}

void Form::Move(std::int32_t left, std::int32_t top) {
  place_.left = left;
  place_.top = top;
  if (peer_) peer_->Changed(Aspect::Geometry);
}

Control* Form::ActiveControl() const {
  for (Control* c : tabOrder_)
    if (c->HasFocus()) return c;
  return nullptr;
}

Control* Form::NextInTabOrder(const Control* from, bool backward) const {
  const auto n = static_cast<std::ptrdiff_t>(tabOrder_.size());
  if (n == 0) return nullptr;
  std::ptrdiff_t at = backward ? n : -1;
  if (from != nullptr) {
    const auto it = std::find(tabOrder_.begin(), tabOrder_.end(), from);
    if (it != tabOrder_.end()) at = it - tabOrder_.begin();
  }
  for (std::ptrdiff_t step = 1; step <= n; ++step) {
    const std::ptrdiff_t i = ((at + (backward ? -step : step)) % n + n) % n;
    Control* c = tabOrder_[static_cast<std::size_t>(i)];
    if (c->TabStop() && c->CanTakeFocus()) return c;
  }
  return nullptr;
}

namespace {

// The letter after a single '&' ("&&" is a plain ampersand), 0 when none.
char AccessLetter(const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return ToUpper(std::string(1, caption[i + 1]))[0];
    ++i;
  }
  return 0;
}

}  // namespace

bool Form::UserDialogKey(int keyCode, int shift) {
  if (keyCode == kKeyTab && (shift & (mouse::kCtrl | mouse::kAlt)) == 0) {
    if (Control* next = NextInTabOrder(ActiveControl(), (shift & mouse::kShift) != 0)) next->SetFocus();
    return true;
  }
  if (keyCode == kKeyEscape && shift == 0 && onEscape) {
    onEscape();
    return true;
  }
  if ((keyCode == kKeyEnter || keyCode == kKeyEscape) && shift == 0) {
    // A focused button takes Enter itself, as in any dialog.
    const Control* active = ActiveControl();
    if (keyCode == kKeyEnter && active != nullptr &&
        (active->Kind() == ControlKind::CommandButton || active->Kind() == ControlKind::CoolButton))
      return false;
    Control* button = keyCode == kKeyEnter ? default_ : cancel_;
    if (button == nullptr || !button->Visible() || !button->Enabled()) return false;
    button->UserClick();
    return true;
  }
  if ((shift & mouse::kAlt) == 0 || keyCode <= ' ' || keyCode > 'Z') return false;
  const char letter = static_cast<char>(keyCode);
  for (Control* c : tabOrder_) {
    const std::string* caption = c->AccessCaption();
    if (caption == nullptr || AccessLetter(*caption) != letter || !c->Visible() || !c->Enabled()) continue;
    if (c->Kind() == ControlKind::Label) {
      // A label hands the focus to the control that follows it.
      if (Control* next = NextInTabOrder(c)) next->SetFocus();
      return true;
    }
    if (!c->CanTakeFocus()) continue;
    c->SetFocus();
    if (c->Kind() == ControlKind::CommandButton || c->Kind() == ControlKind::CheckBox) c->UserClick();
    return true;
  }
  return false;
}

void Form::UserMouseDown(int button, int shift, std::int32_t xTwips, std::int32_t yTwips) {
  if (onMouseDown) onMouseDown(button, shift);
  if (onMouseDownAt) onMouseDownAt(button, shift, xTwips, yTwips);
}

void Form::WindowMoved(std::int32_t leftTwips, std::int32_t topTwips) {
  place_.left = leftTwips;
  place_.top = topTwips;
}

TwipsScale Form::Scale() const {
  if (dpi_ > 0) return TwipsScale::ForDpi(dpi_);
  if (services_.screen == nullptr) return {};
  return {services_.screen->TwipsPerPixelX(), services_.screen->TwipsPerPixelY()};
}

void Form::DpiChanged(int dpi, const Rect& suggestedPixels) {
  if (dpi <= 0) return;
  dpi_ = dpi;
  place_ = Scale().WindowToTwips(suggestedPixels);
  if (peer_) peer_->Changed(Aspect::Geometry);
  Form_DpiChanged();
  for (Control* c : AllControls()) c->OnFormRescaled();
  if (peer_) peer_->Changed(Aspect::Picture);
}

void Form::SetCaption(std::string c) {
  caption_ = std::move(c);
  if (peer_) peer_->Changed(Aspect::Text);
}

void Form::SetWindowTitle(std::string t) {
  title_ = std::move(t);
  if (peer_) peer_->Changed(Aspect::Text);
}

void Form::SetBackColour(Colour c) {
  back_ = c;
  if (peer_) peer_->Changed(Aspect::Look);
}

void Form::SetPicture(PictureRef p) {
  picture_ = std::move(p);
  if (peer_) peer_->Changed(Aspect::Picture);
}

void Form::SetTopmost(bool t) {
  topmost_ = t;
  if (peer_) peer_->Changed(Aspect::Look);
}

void Form::SetState(WindowState s) {
  state_ = s;
  if (peer_) peer_->Changed(Aspect::Visibility);
}

void Form::SetEnabled(bool e) {
  enabled_ = e;
  if (peer_) peer_->Changed(Aspect::Visibility);
}

void Form::Load() {
  if (loaded_) return;
  loaded_ = true;
  Ui().loaded_.push_back(this);
  if (Ui().binding != nullptr) peer_ = Ui().binding->CreateWindowFor(*this);
  for (Control* c : AllControls()) c->OnFormLoaded();
  Form_Load();
}

void Form::Show(Modality modality) {
  Load();
  if (!loaded_) return;  // Form_Load may unload at once
  if (!visible_) {
    visible_ = true;
    if (peer_) peer_->Changed(Aspect::Visibility);
    for (Control* c : AllControls()) c->OnFormShown();
  }
  if (modality != Modality::Modal || !loaded_) return;
  modal_ = true;
  if (Ui().binding != nullptr) {
    Ui().binding->RunModal(*this);
  } else if (Ui().headlessModal) {
    Ui().headlessModal(*this);
  }
  modal_ = false;
}

void Form::Hide() {
  if (!visible_) return;
  visible_ = false;
  if (peer_) peer_->Changed(Aspect::Visibility);
}

void Form::Unload() {
  if (!loaded_ || unloading_) return;
  unloading_ = true;
  Ui().Forget(*this);
  Form_Unload();
  for (Control* c : AllControls()) c->OnFormUnloading();
  std::erase(Ui().loaded_, this);
  visible_ = false;
  peer_.reset();
  loaded_ = false;
  unloading_ = false;
}

std::uintptr_t Form::Handle() const { return peer_ ? peer_->Handle() : 0; }

void Form::StartSystemMove() {
  if (peer_) peer_->StartSystemMove();
}

void Form::BringToFront() {
  if (peer_) peer_->BringToFront();
}

void Form::PopupMenu(Menu& menu, std::int32_t xTwips, std::int32_t yTwips, PopupAlign align) {
  const TwipsScale s = Scale();
  const Point at{s.ToPixelsX(xTwips), s.ToPixelsY(yTwips)};
  Ui().popups.push_back({&menu, at, align});
  if (peer_) {
    peer_->PopupMenu(menu, at, align);
  } else if (Ui().headlessPopup) {
    Ui().headlessPopup(menu);
  }
}

void Form::PopupMenuAtPointer(Menu& menu) {
  Point at;
  if (services_.screen != nullptr) {
    const ScreenPoint p = services_.screen->CursorPos();
    at = {p.x, p.y};
  }
  const TwipsScale s = Scale();
  PopupMenu(menu, s.ToTwipsX(at.x), s.ToTwipsY(at.y), PopupAlign::Left);
}

}  // namespace lirko::ui
