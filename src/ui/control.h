#pragma once
// The base of every control model: a name, a place in twips, a look, and the
// mouse, key and focus events. A binding attaches a Peer to hear of changes;
// headless, nothing is attached and tests drive the User... calls directly.
#include <functional>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "ui/drawing.h"
#include "ui/geometry.h"

namespace lirko {
struct Services;
}

namespace lirko::ui {

class Form;
class Container;

enum class ControlKind {
  Label,
  CommandButton,
  ListBox,
  FileListBox,
  ComboBox,
  CheckBox,
  TextBox,
  PictureBox,
  Image,
  Shape,
  Timer,
  CoolButton,
};

// What changed, so a binding refreshes only that.
enum class Aspect { Geometry, Text, Items, Selection, Look, Value, Visibility, Drawing, Picture };

class Peer {
 public:
  virtual ~Peer() = default;
  virtual void Changed(Aspect aspect) = 0;
  // The control is going away; the peer must not reach it any more.
  virtual void Detach() {}
  // The window system gives the control the keyboard focus.
  virtual void TakeFocus() {}
  // The control's window goes in front of (or behind) its siblings.
  virtual void Restack(bool /*toFront*/) {}
};

// Button and shift values of the mouse events.
namespace mouse {
inline constexpr int kLeft = 1;
inline constexpr int kRight = 2;
inline constexpr int kMiddle = 4;
inline constexpr int kShift = 1;
inline constexpr int kCtrl = 2;
inline constexpr int kAlt = 4;
}  // namespace mouse

// Key codes of onKeyDown (the virtual-key numbers) and characters of
// onKeyPress that the toolkit itself acts on.
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeySpace = 32;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyDown = 40;

using MouseEvent = std::function<void(int button, int shift)>;

// Drag and drop between controls (and forms) of the program.
enum class DragMode { Manual, Automatic };
enum class DragAction { Cancel = 0, Begin = 1, End = 2 };
enum class DragState { Enter = 0, Leave = 1, Over = 2 };
class Control;
// Places are twips in the target's own frame.
using DragOverEvent = std::function<void(Control& source, std::int32_t x, std::int32_t y, DragState state)>;
using DragDropEvent = std::function<void(Control& source, std::int32_t x, std::int32_t y)>;

class Control {
 public:
  Control(Container& parent, std::string name, ControlKind kind);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  ControlKind Kind() const { return kind_; }
  Container& Parent() const { return parent_; }
  Form& OwnerForm() const;
  Services& Svc() const;

  // Place in twips, relative to the parent's inside.
  const Rect& Place() const { return place_; }
  std::int32_t Left() const { return place_.left; }
  std::int32_t Top() const { return place_.top; }
  std::int32_t Width() const { return place_.width; }
  std::int32_t Height() const { return place_.height; }
  void Move(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
  void Move(std::int32_t left, std::int32_t top) { Move(left, top, place_.width, place_.height); }
  void Resize(std::int32_t width, std::int32_t height) { Move(place_.left, place_.top, width, height); }

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool e);
  Colour BackColour() const { return back_; }
  void SetBackColour(Colour c);
  Colour ForeColour() const { return fore_; }
  void SetForeColour(Colour c);
  const Font& GetFont() const { return font_; }
  void SetFont(const Font& f);
  const std::string& ToolTip() const { return toolTip_; }
  void SetToolTip(std::string t);
  bool HasFocus() const { return focused_; }

  // Keyboard focus. Tab goes through the form's controls in TabIndex order
  // (creation order until set), skipping those that cannot take it.
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool t) { tabStop_ = t; }
  std::int32_t TabIndex() const;
  void SetTabIndex(std::int32_t index);
  // A windowed control of a kind that takes the focus, shown and enabled
  // with all its containers.
  bool CanTakeFocus() const;
  void SetFocus();
  // The caption whose '&' letter is the access key; none by default.
  virtual const std::string* AccessCaption() const { return nullptr; }

  // 0 brings the control in front of its siblings, 1 sends it behind them.
  void ZOrder(int position = 0);

  // The pointer over this control; Default leaves it to the window.
  MousePointer GetMousePointer() const { return pointer_; }
  void SetMousePointer(MousePointer p) { pointer_ = p; }

  // Drag and drop. In automatic mode a left press starts the drag (and
  // raises no onMouseDown); in manual mode the program calls Drag.
  DragMode GetDragMode() const { return dragMode_; }
  void SetDragMode(DragMode m) { dragMode_ = m; }
  // The pointer while this control is dragged; Default shows the arrow.
  MousePointer DragIcon() const { return dragIcon_; }
  void SetDragIcon(MousePointer p);
  void Drag(DragAction action = DragAction::Begin);
  DragOverEvent onDragOver;
  DragDropEvent onDragDrop;

  // Labels, images and shapes have no window of their own: their container
  // paints them and routes the mouse to them.
  bool Windowless() const;

  // Events.
  std::function<void()> onClick;
  std::function<void()> onDblClick;
  MouseEvent onMouseDown;
  MouseEvent onMouseUp;
  std::function<void(int key)> onKeyPress;
  std::function<void(int keyCode, int shift)> onKeyDown;
  std::function<void()> onGotFocus;
  std::function<void()> onLostFocus;

  // What the user does; the binding calls these, and so do tests.
  virtual void UserMouseDown(int button, int shift);
  virtual void UserMouseUp(int button, int shift);
  virtual void UserClick();
  virtual void UserDblClick();
  virtual void UserKeyPress(int key);
  virtual void UserKeyDown(int keyCode, int shift);
  virtual void UserFocus(bool gained);

  // Called by the form around its life: loaded, shown, about to unload.
  virtual void OnFormLoaded() {}
  virtual void OnFormShown() {}
  virtual void OnFormUnloading() {}
  // The form's scale changed: the window goes to its place in the new
  // pixels and takes its font anew.
  virtual void OnFormRescaled() {
    Changed(Aspect::Geometry);
    Changed(Aspect::Look);
  }

  Peer* peer = nullptr;

 protected:
  void Changed(Aspect a) {
    if (peer) peer->Changed(a);
  }
  virtual void OnResized() {}

 private:
  Container& parent_;
  std::string name_;
  ControlKind kind_;
  Rect place_{0, 0, 1215, 495};
  bool visible_ = true;
  bool enabled_ = true;
  Colour back_ = 0xFFFFFF;
  Colour fore_ = 0x000000;
  Font font_;
  std::string toolTip_;
  bool focused_ = false;
  bool tabStop_ = true;
  MousePointer pointer_ = MousePointer::Default;
  DragMode dragMode_ = DragMode::Manual;
  MousePointer dragIcon_ = MousePointer::Default;
};

// Forms and picture boxes hold controls, in creation order (back to front).
class Container {
 public:
  virtual ~Container() = default;
  const std::vector<Control*>& Controls() const { return controls_; }
  virtual Form& ContainerForm() = 0;
  // Finds a control by name, without regard to case; nullptr when none.
  Control* Find(std::string_view name) const;
  // The mouse on the container's own background, outside its controls.
  MouseEvent onMouseDown;
  MouseEvent onMouseUp;

 private:
  friend class Control;
  friend class Form;
  std::vector<Control*> controls_;
};

}  // namespace lirko::ui
