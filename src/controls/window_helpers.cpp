#include "controls/window_helpers.h"

#include <algorithm>
#include <stdexcept>

#include "controls/cool_button.h"
#include "core/helpers.h"
#include "core/services.h"

namespace lirko {

void HeaderDrag(ui::Form& form, int button) {
  if (button != ui::mouse::kLeft) return;
  form.StartSystemMove();
}

void MakeHeader(ui::Control& header) {
  header.onMouseDown = [&header](int button, int) { HeaderDrag(header.OwnerForm(), button); };
}

void MakeHeader(ui::Form& form) {
  form.onMouseDown = [&form](int button, int) { HeaderDrag(form, button); };
}

ScreenDimensions::ScreenDimensions(Screen& screen) {
  const ScreenRect work = screen.WorkArea();
  Width = ui::RoundHalfEven((work.right - work.left) * screen.TwipsPerPixelX());
  Height = ui::RoundHalfEven((work.bottom - work.top) * screen.TwipsPerPixelY());
}

ui::Point CenteredPosition(const ScreenDimensions& work, std::int32_t widthTwips, std::int32_t heightTwips) {
  return {work.Width / 2 - widthTwips / 2, work.Height / 2 - heightTwips / 2};
}

namespace {
Screen& ScreenOf(ui::Form& form) {
  if (form.Svc().screen == nullptr) throw std::logic_error("window placement needs the Screen port");
  return *form.Svc().screen;
}

void SwitchButtonTimers(ui::Form& form, bool on) {
  for (ui::Control* c : form.AllControls()) {
    if (!EqualsNoCase(c->Name().substr(0, 3), "slc")) continue;
    if (auto* button = dynamic_cast<CoolButton*>(c)) button->SetTimerOn(on);
  }
}
}  // namespace

void CenterOnWorkArea(ui::Form& form) {
  const ui::Point p = CenteredPosition(ScreenDimensions(ScreenOf(form)), form.Width(), form.Height());
  form.Move(p.x, p.y);
}

void PlaceBottomRight(ui::Form& form) {
  const ScreenDimensions work(ScreenOf(form));
  form.Move(work.Width - form.Width(), work.Height - form.Height());
}

void StopButtonTimers(ui::Form& form) { SwitchButtonTimers(form, false); }
void StartButtonTimers(ui::Form& form) { SwitchButtonTimers(form, true); }

void UnloadAllForms(ui::Toolkit& toolkit) {
  const std::vector<ui::Form*> forms = toolkit.LoadedForms();
  for (ui::Form* form : forms) {
    // An unload may take other windows with it.
    const auto& now = toolkit.LoadedForms();
    if (std::find(now.begin(), now.end(), form) == now.end()) continue;
    StopButtonTimers(*form);
    form->Unload();
  }
}

void TuckIntoFrame(ui::Control& list, const ui::Rect& at96) {
  const auto* frame = dynamic_cast<const ui::Control*>(&list.Parent());
  if (frame == nullptr) return;
  const ui::TwipsScale s = list.OwnerForm().Scale(), base;
  // The frame's inside as the binding makes it, in pixels at this scale.
  const ui::Rect inside = s.ToPixels(frame->Place());
  const std::int32_t w = frame->Width(), h = frame->Height();
  const std::int32_t left = -s.ToTwipsX(base.ToPixelsX(-at96.left));
  const std::int32_t top = -s.ToTwipsY(base.ToPixelsY(-at96.top));
  const std::int32_t right = s.ToTwipsX(inside.width + base.ToPixelsX(at96.Right() - w));
  const std::int32_t bottom = s.ToTwipsY(inside.height + base.ToPixelsY(at96.Bottom() - h));
  list.Move(left, top, right - left, bottom - top);
}

}  // namespace lirko
