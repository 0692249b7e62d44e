#include "controls/cool_button.h"

#include "core/services.h"
#include "platform/screen.h"
#include "ui/form.h"

namespace lirko {

namespace bevel {

std::vector<ui::DrawOp> SideLines(Side side, std::int32_t width, ui::Colour colour, std::int32_t faceWidth,
                                  std::int32_t faceHeight) {
  const std::int32_t w = faceWidth - 1, h = faceHeight - 1;
  std::vector<ui::DrawOp> ops;
  for (std::int32_t k = 0; k < width; ++k) {
    ui::DrawOp op;
    op.kind = ui::DrawOp::Kind::Line;
    op.colour = colour;
    switch (side) {
      case kLeft:
        op.points = {{k, k}, {k, h + 1 - k}};
        break;
      case kRight:
        op.points = {{w - k, k}, {w - k, h + 1 - k}};
        break;
      case kTop:
        op.points = {{k, k}, {w - k, k}};
        break;
      case kBottom:
        op.points = {{1 + k, h - k}, {w + 1 - k, h - k}};
        break;
    }
    ops.push_back(std::move(op));
  }
  return ops;
}

std::vector<ui::DrawOp> Lines(bool raised, ui::Colour hi, ui::Colour lo, std::int32_t faceWidth,
                              std::int32_t faceHeight) {
  const ui::Colour a = raised ? hi : lo, b = raised ? lo : hi;
  std::vector<ui::DrawOp> all;
  const std::pair<Side, ui::Colour> order[] = {{kLeft, a}, {kRight, b}, {kTop, a}, {kBottom, b}};
  for (const auto& [side, colour] : order) {
    auto lines = SideLines(side, 1, colour, faceWidth, faceHeight);
    all.insert(all.end(), lines.begin(), lines.end());
  }
  return all;
}

}  // namespace bevel

CoolButton::CoolButton(ui::Container& parent, std::string name)
    : ui::Control(parent, std::move(name), ui::ControlKind::CoolButton) {
  Control::SetBackColour(0x000000);
  caption_.place = {0, 0, 3570, 945};
  caption_.font = ui::MakeFont("MS Sans Serif", 8);
  caption_.colour = ui::kBlack;
  picture_.place = {0, 0, 3570, 1410};
}

CoolButton::~CoolButton() { StopTimer(); }

void CoolButton::SetPictureMouse(ui::PictureRef p) {
  pictureMouse_ = std::move(p);
  ShowPicture(pictureMouse_);
  CalculateDimensions();
}

void CoolButton::SetCaption(std::string text) {
  caption_.text = std::move(text);
  FitCaptionHeight();
  Changed(ui::Aspect::Text);
}

void CoolButton::SetBackColour(ui::Colour c) { Control::SetBackColour(c); }

void CoolButton::SetBevelHi(ui::Colour c) {
  bevelHi_ = c;
  DrawRaisedBevel();
}

void CoolButton::SetBevelLo(ui::Colour c) {
  bevelLo_ = c;
  DrawRaisedBevel();
}

void CoolButton::SetTextColour(ui::Colour c) {
  textColour_ = c;
  SetCaptionColour(c);
}

void CoolButton::SetResize(std::int32_t r) {
  resize_ = r;
  if (resize_ == 1) LayOut(false);
}

void CoolButton::SetTextFont(const ui::Font& f) {
  caption_.font = f;
  FitCaptionHeight();
  Changed(ui::Aspect::Look);
}

void CoolButton::SetToolTip(std::string t) { Control::SetToolTip(std::move(t)); }

void CoolButton::SwitchOn(bool state) {
  if (state) {
    ClearFace();
    if (timer_ == 0 && Svc().clock != nullptr) {
      timer_ = Svc().clock->StartTimer(kHoverIntervalMs, [this] { HoverTick(); });
    }
  } else {
    StopTimer();
  }
}

void CoolButton::StopTimer() {
  if (timer_ == 0) return;
  if (Clock* clock = Svc().clock) clock->StopTimer(timer_);
  timer_ = 0;
}

void CoolButton::FindCursorPos() {
  if (Screen* screen = Svc().screen) {
    const ScreenPoint p = screen->CursorPos();
    s_.pointerX = p.x;
    s_.pointerY = p.y;
  }
}

void CoolButton::CalculateDimensions() {
  const ui::Form& form = OwnerForm();
  const ui::TwipsScale scale = form.Scale();
  s_.screenWidth = scale.ToPixelsX(Width());
  s_.screenHeight = scale.ToPixelsY(Height());
  s_.screenLeft = ui::RoundHalfEven((Left() + form.Left()) / scale.x + s_.borderX);
  s_.screenTop = ui::RoundHalfEven((Top() + form.Top()) / scale.y + s_.borderY);
  Centerobjects();
}

void CoolButton::HoverTick() {
  if (!active_) StopTimer();
  FindCursorPos();
  CalculateDimensions();
  const std::int32_t x = s_.pointerX, y = s_.pointerY;
  s_.inside = (x < s_.screenLeft || s_.screenLeft + s_.screenWidth < x || y < s_.screenTop ||
               s_.screenTop + s_.screenHeight < y)
                  ? 0
                  : 1;
  if (s_.inside == s_.wasInside) {
    if (s_.inside == 1) {
      s_.restDrawn = false;
      return;
    }
    if (s_.restDrawn) return;
    s_.restDrawn = true;
  }
  if (s_.inside == 0) {
    if (!s_.restDrawn) {
      if (onMouseExit) onMouseExit();
      if (onlmMouseUp) onlmMouseUp();
    }
    SetCaptionColour(textColour_);
    if (style_ == kBevel || style_ == kBevelAndPicture) ClearFace();
    if (style_ == kPicture || style_ == kBevelAndPicture) ShowPicture(pictureMouse_);
    s_.hovering = false;
    Centerobjects();
  } else {
    if (onMouseEnter) onMouseEnter();
    SetCaptionColour(textColourOver_);
    const bool up = s_.buttonUp == 1;
    if (style_ == kBevel || style_ == kBevelAndPicture) up ? DrawRaisedBevel() : DrawSunkenBevel();
    if (style_ == kPicture || style_ == kBevelAndPicture) ShowPicture(up ? pictureOver_ : pictureDown_);
    s_.hovering = true;
    Centerobjects();
  }
  s_.wasInside = s_.inside;
}

void CoolButton::Centerobjects() { LayOut(true); }

void CoolButton::LayOut(bool checkInside) {
  if (checkInside && s_.inside == 1) return;
  const ui::TwipsScale scale = OwnerForm().Scale();
  if (resize_ == 1 && picture_.picture) {
    const std::int32_t pw = scale.ToTwipsX(picture_.picture->width);
    const std::int32_t ph = scale.ToTwipsY(picture_.picture->height);
    const std::int32_t w = Width() < pw ? pw : Width();
    const std::int32_t h = Height() < ph ? ph : Height();
    if (w != Width() || h != Height()) Resize(w, h);  // runs this layout again through OnResized
  }
  const ui::Rect before[2] = {picture_.place, caption_.place};
  const double bw = Width(), bh = Height();
  picture_.place.left = ui::RoundHalfEven(bw / 2 - picture_.place.width / 2.0);
  picture_.place.top = ui::RoundHalfEven(bh / 2 - picture_.place.height / 2.0);
  if (caption_.text.empty()) {
    caption_.place.width = Width();
    caption_.place.height = Height();
  }
  caption_.place.left = ui::RoundHalfEven(bw / 2 - caption_.place.width / 2.0);
  caption_.place.top = ui::RoundHalfEven(bh / 2 - caption_.place.height / 2.0);
  // Every tick outside lays out again: repaint only when something moved.
  if (before[0] != picture_.place || before[1] != caption_.place) Changed(ui::Aspect::Look);
}

void CoolButton::FitCaptionHeight() {
  if (caption_.text.empty()) return;
  caption_.place.height = OwnerForm().Ui().TextHeight(caption_.font, caption_.text, caption_.place.width,
                                                      OwnerForm().Scale().DpiY());
}

void CoolButton::DrawBevel(bool raised) {
  // The window's own size in pixels, edges rounded as the binding places it.
  const ui::Rect pixels = OwnerForm().Scale().ToPixels(Place());
  const std::int32_t w = pixels.width, h = pixels.height;
  face_.Clear();
  for (const ui::DrawOp& op : bevel::Lines(raised, bevelHi_, bevelLo_, w, h))
    face_.Line(op.points[0], op.points[1], op.colour);
  Changed(ui::Aspect::Drawing);
}

void CoolButton::DrawRaisedBevel() { DrawBevel(true); }
void CoolButton::DrawSunkenBevel() { DrawBevel(false); }

void CoolButton::ClearFace() {
  if (face_.Ops().empty()) return;
  face_.Clear();
  Changed(ui::Aspect::Drawing);
}

void CoolButton::ShowPicture(const ui::PictureRef& p) {
  picture_.picture = p;
  if (p) {
    const ui::TwipsScale scale = OwnerForm().Scale();
    picture_.place.width = scale.ToTwipsX(p->width);
    picture_.place.height = scale.ToTwipsY(p->height);
  }
  Changed(ui::Aspect::Picture);
}

void CoolButton::SetCaptionColour(ui::Colour c) {
  if (caption_.colour == c) return;
  caption_.colour = c;
  Changed(ui::Aspect::Look);
}

void CoolButton::UserMouseDown(int button, int shift) {
  Control::UserMouseDown(button, shift);
  if (button != ui::mouse::kLeft) return;
  s_.buttonUp = 0;
  if (!s_.hovering) return;
  if (style_ == kBevel || style_ == kBevelAndPicture) DrawSunkenBevel();
  if (style_ == kPicture || style_ == kBevelAndPicture) ShowPicture(pictureDown_);
  s_.pressed = true;
  if (onlmMouseDown) onlmMouseDown();
}

void CoolButton::UserMouseUp(int button, int shift) {
  Control::UserMouseUp(button, shift);
  if (button != ui::mouse::kLeft) return;
  s_.buttonUp = 1;
  if (!s_.hovering) return;
  if (style_ == kBevel || style_ == kBevelAndPicture) DrawRaisedBevel();
  if (style_ == kPicture || style_ == kBevelAndPicture) ShowPicture(pictureOver_);
  const bool click = s_.pressed;
  s_.pressed = false;
  if (onlmMouseUp) onlmMouseUp();
  if (click) UserClick();
}

void CoolButton::UserKeyPress(int key) {
  Control::UserKeyPress(key);
  if (key == ui::kKeyEnter) UserClick();
}

void CoolButton::UserFocus(bool gained) {
  if (showUnderline_ && caption_.font.underline != gained) {
    caption_.font.underline = gained;
    Changed(ui::Aspect::Look);
  }
  Control::UserFocus(gained);
}

void CoolButton::OnResized() {
  CalculateDimensions();
  if (timer_ == 0) DrawRaisedBevel();
}

void CoolButton::OnFormRescaled() {
  ui::Control::OnFormRescaled();
  FitCaptionHeight();
  if (picture_.picture) ShowPicture(picture_.picture);
  if (!face_.Ops().empty()) DrawBevel(s_.buttonUp == 1);
  CalculateDimensions();
  LayOut(false);
}

void CoolButton::OnFormShown() {
  s_.buttonUp = 1;
  const bool hasTitle = !OwnerForm().Caption().empty();
  CalculateDimensions();
  if (Screen* screen = Svc().screen) {
    s_.borderX = 2 * screen->SystemMetric(metric::kCxBorder);
    s_.borderY = 2 * screen->SystemMetric(metric::kCyBorder) +
                 (hasTitle ? screen->SystemMetric(metric::kCyCaption) : 0);
  }
  CalculateDimensions();
  DrawRaisedBevel();
  ShowPicture(pictureMouse_);
  HoverTick();
}

// Reading fills the stored values directly: only the label and the face take
// theirs at once, and the picture element waits for the show.
void CoolButton::ReadProperties(ui::PropertyBag& bag) {
  caption_.font = ui::MakeFont("MS Sans Serif", 8);
  style_ = bag.Read<std::int32_t>("hspotType", kBevel);
  pictureMouse_ = bag.Read<ui::PictureRef>("PictureMouse", nullptr);
  pictureOver_ = bag.Read<ui::PictureRef>("PictureMouseOver", nullptr);
  pictureDown_ = bag.Read<ui::PictureRef>("PictureMouseDown", nullptr);
  SetCaption(bag.Read<std::string>("Caption", ""));
  SetBackColour(static_cast<ui::Colour>(bag.Read<std::int32_t>("BackColour", 0)));
  bevelHi_ = static_cast<ui::Colour>(bag.Read<std::int32_t>("BevelHi", 0xFFFFFF));
  bevelLo_ = static_cast<ui::Colour>(bag.Read<std::int32_t>("BevelLo", 0x808080));
  textColour_ = static_cast<ui::Colour>(bag.Read<std::int32_t>("TextColour", 0x000000));
  SetCaptionColour(textColour_);
  textColourOver_ = static_cast<ui::Colour>(bag.Read<std::int32_t>("TextColourOver", 0xFF0000));
  resize_ = bag.Read<std::int32_t>("Resize", 0);
  SetTextFont(bag.Read<ui::Font>("TextFont", caption_.font));
  active_ = bag.Read<bool>("Active", true);
  SetToolTip(bag.Read<std::string>("ToolTip", ""));
  showUnderline_ = bag.Read<bool>("ShowUnderline", true);
}

void CoolButton::WriteProperties(ui::PropertyBag& bag) const {
  bag.Write<std::int32_t>("hspotType", style_, kBevel);
  bag.Write<ui::PictureRef>("PictureMouse", pictureMouse_, nullptr);
  bag.Write<ui::PictureRef>("PictureMouseOver", pictureOver_, nullptr);
  bag.Write<ui::PictureRef>("PictureMouseDown", pictureDown_, nullptr);
  bag.Write<std::string>("Caption", caption_.text, "");
  bag.Write<std::int32_t>("BackColour", static_cast<std::int32_t>(BackColour()), 0);
  bag.Write<std::int32_t>("BevelHi", static_cast<std::int32_t>(bevelHi_), 0xFFFFFF);
  bag.Write<std::int32_t>("BevelLo", static_cast<std::int32_t>(bevelLo_), 0x808080);
  bag.Write<bool>("ShowUnderline", showUnderline_, true);
  bag.Write<std::int32_t>("TextColour", static_cast<std::int32_t>(textColour_), 0x000000);
  bag.Write<std::int32_t>("TextColourOver", static_cast<std::int32_t>(textColourOver_), 0xFF0000);
  bag.Write<std::int32_t>("Resize", resize_, 0);
  bag.Write<ui::Font>("TextFont", caption_.font, ui::MakeFont("MS Sans Serif", 8));
  bag.Write<bool>("Active", active_, true);
  bag.Write<std::string>("ToolTip", ToolTip(), "");
}

void StyleDialogButton(CoolButton& button, std::string caption) {
  constexpr ui::Colour kFace = 0x523910;
  constexpr ui::Colour kBevelHi = 0xFFC0C0;
  constexpr ui::Colour kBevelLo = 0x800000;
  button.SetBackColour(kFace);
  button.SetBevelHi(kBevelHi);
  button.SetBevelLo(kBevelLo);
  button.SetTextColour(ui::kWhite);
  button.SetTextColourOver(kBevelHi);
  button.SetTextFont(ui::MakeFont("Tahoma", 8.25));
  button.SetCaption(std::move(caption));
}

}  // namespace lirko
