#pragma once
// The program's own push button: a flat face with a caption and a picture
// laid over it and a one-pixel bevel it draws itself. It learns whether the
// pointer is over it by polling on a 200 ms timer, and only while that timer
// runs does it show the hover look and accept clicks.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "ui/control.h"
#include "ui/property_bag.h"

namespace lirko {

namespace bevel {
enum Side { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };
// The lines of one side, end points excluded, on a face of faceWidth x
// faceHeight pixels.
std::vector<ui::DrawOp> SideLines(Side side, std::int32_t width, ui::Colour colour, std::int32_t faceWidth,
                                  std::int32_t faceHeight);
// Left, right, top, bottom with hi/lo (raised) or lo/hi (sunken).
std::vector<ui::DrawOp> Lines(bool raised, ui::Colour hi, ui::Colour lo, std::int32_t faceWidth,
                              std::int32_t faceHeight);
}  // namespace bevel

class CoolButton : public ui::Control {
 public:
  enum Style : std::int32_t { kBevel = 0, kPicture = 1, kBevelAndPicture = 2 };
  static constexpr std::uint32_t kHoverIntervalMs = 200;

  CoolButton(ui::Container& parent, std::string name);
  ~CoolButton() override;

  // Stored properties.
  std::int32_t GetStyle() const { return style_; }
  void SetStyle(std::int32_t s) { style_ = s; }
  const ui::PictureRef& PictureMouse() const { return pictureMouse_; }
  void SetPictureMouse(ui::PictureRef p);
  const ui::PictureRef& PictureMouseOver() const { return pictureOver_; }
  void SetPictureMouseOver(ui::PictureRef p) { pictureOver_ = std::move(p); }
  const ui::PictureRef& PictureMouseDown() const { return pictureDown_; }
  void SetPictureMouseDown(ui::PictureRef p) { pictureDown_ = std::move(p); }
  const std::string& Caption() const { return caption_.text; }
  void SetCaption(std::string text);
  void SetBackColour(ui::Colour c);
  ui::Colour BevelHi() const { return bevelHi_; }
  void SetBevelHi(ui::Colour c);
  ui::Colour BevelLo() const { return bevelLo_; }
  void SetBevelLo(ui::Colour c);
  ui::Colour TextColour() const { return textColour_; }
  void SetTextColour(ui::Colour c);
  ui::Colour TextColourOver() const { return textColourOver_; }
  void SetTextColourOver(ui::Colour c) { textColourOver_ = c; }
  std::int32_t GetResize() const { return resize_; }
  void SetResize(std::int32_t r);
  const ui::Font& TextFont() const { return caption_.font; }
  void SetTextFont(const ui::Font& f);
  bool Active() const { return active_; }
  void SetActive(bool a) { active_ = a; }
  void SetToolTip(std::string t);
  bool ShowUnderline() const { return showUnderline_; }
  void SetShowUnderline(bool s) { showUnderline_ = s; }

  // Run time only.
  bool TimerOn() const { return timer_ != 0; }
  void SetTimerOn(bool on) { SwitchOn(on); }
  void SwitchOn(bool state);

  // Events beyond the base's Click, DblClick, MouseDown and MouseUp.
  std::function<void()> onMouseEnter;
  std::function<void()> onMouseExit;
  std::function<void()> onlmMouseDown;
  std::function<void()> onlmMouseUp;

  // Driven by the timer, the binding and tests.
  void HoverTick();
  void UserMouseDown(int button, int shift) override;
  void UserMouseUp(int button, int shift) override;
  void UserKeyPress(int key) override;
  void UserFocus(bool gained) override;
  void OnFormShown() override;
  void OnFormUnloading() override { SwitchOn(false); }
  // The face, the picture's place and the caption's height in the new pixels.
  void OnFormRescaled() override;

  void ReadProperties(ui::PropertyBag& bag);
  void WriteProperties(ui::PropertyBag& bag) const;

  // The look, for painting: the face's drawing in pixels, and the caption
  // and picture elements placed in twips within the button.
  struct Element {
    ui::Rect place;  // twips, relative to the button
    std::string text;
    ui::Colour colour = ui::kBlack;
    ui::Font font;
    ui::PictureRef picture;
  };
  const ui::Surface& Face() const { return face_; }
  const Element& CaptionElement() const { return caption_; }
  const Element& PictureElement() const { return picture_; }

  // The hover state, for tests and the binding's repaint decisions.
  struct HoverState {
    int inside = 0;
    int wasInside = 0;
    bool hovering = false;
    bool pressed = false;
    int buttonUp = 1;
    bool restDrawn = false;
    std::int32_t borderX = 0, borderY = 0;
    std::int32_t screenLeft = 0, screenTop = 0, screenWidth = 0, screenHeight = 0;
    std::int32_t pointerX = 0, pointerY = 0;
  };
  const HoverState& State() const { return s_; }

  void CalculateDimensions();
  void Centerobjects();
  void DrawRaisedBevel();
  void DrawSunkenBevel();

 protected:
  void OnResized() override;

 private:
  void FindCursorPos();
  void LayOut(bool checkInside);
  void DrawBevel(bool raised);
  void ClearFace();
  void ShowPicture(const ui::PictureRef& p);
  void SetCaptionColour(ui::Colour c);
  void FitCaptionHeight();
  void StopTimer();

  std::int32_t style_ = kBevel;
  ui::PictureRef pictureMouse_, pictureOver_, pictureDown_;
  ui::Colour bevelHi_ = 0xFFFFFF;
  ui::Colour bevelLo_ = 0x808080;
  ui::Colour textColour_ = 0x000000;
  ui::Colour textColourOver_ = 0xFF0000;
  std::int32_t resize_ = 0;
  bool active_ = true;
  bool showUnderline_ = true;

  HoverState s_;
  ui::Surface face_;
  Element caption_;
  Element picture_;
  Clock::TimerId timer_ = 0;
};

// The look every dialog's buttons share: the main window's blue face and
// bevels, white Tahoma 8.25 captions.
void StyleDialogButton(CoolButton& button, std::string caption);

}  // namespace lirko
