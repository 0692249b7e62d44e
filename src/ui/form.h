#pragma once
// A window of the program: a fixed dialog frame with no caption bar, no
// system buttons and no task-bar button, a background colour and picture,
// the controls declared as its members, and the load/show/unload life.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/control.h"
#include "ui/menu.h"

namespace lirko::ui {

class Form;

// The window-system side of a form, given by the binding.
class FormPeer : public Peer {
 public:
  virtual std::uintptr_t Handle() const = 0;
  // The system moves the window with the mouse as by its title bar.
  virtual void StartSystemMove() = 0;
  virtual void BringToFront() = 0;
  // Shows the menu at a screen point in pixels and runs the chosen item.
  virtual void PopupMenu(Menu& menu, Point screenPixels, PopupAlign align) = 0;
};

// Creates the windows; the Win32 binding in ui/win32, none when headless.
class Binding {
 public:
  virtual ~Binding() = default;
  // Creates the window and the child windows of all its controls.
  virtual std::unique_ptr<FormPeer> CreateWindowFor(Form& form) = 0;
  // Runs messages until the form is unloaded, its owner windows disabled.
  virtual void RunModal(Form& form) = 0;
  // A drag began or ended: the binding follows the mouse meanwhile.
  virtual void DragStarted(Control& /*source*/) {}
  virtual void DragEnded() {}
};

// The program-wide UI state: the binding and the loaded windows in load order.
class Toolkit {
 public:
  Binding* binding = nullptr;
  // Headless stand-in for a modal loop: a test answers the window here
  // (clicks its buttons, unloads it). Without it a modal Show returns at once.
  std::function<void(Form&)> headlessModal;
  // Headless stand-in for a pop-up menu: the test picks an item.
  std::function<void(Menu&)> headlessPopup;
  // Every pop-up shown, with its screen point in pixels.
  struct Popup {
    const Menu* menu;
    Point at;
    PopupAlign align;
  };
  std::vector<Popup> popups;

  // Height in twips of a text wrapped at a width in twips, on a screen of
  // `dpi`. The binding measures with the real font; headless, an estimate
  // from the size.
  std::function<std::int32_t(const Font&, const std::string&, std::int32_t widthTwips, int dpi)> measureText;
  std::int32_t TextHeight(const Font& font, const std::string& text, std::int32_t widthTwips, int dpi) const;

  const std::vector<Form*>& LoadedForms() const { return loaded_; }
  std::vector<std::string> LoadedNames() const;

  // The drag in progress: its source, nullptr when none.
  Control* DragSource() const { return dragSource_; }
  // The pointer of a drag is over a control, or over a form's background
  // (target nullptr), at a place in twips of the target's own frame. The
  // target gets DragOver with Enter, then Over; the one it left gets Leave.
  // The binding calls these, and so do tests.
  void UserDragOver(Form& form, Control* target, std::int32_t x, std::int32_t y);
  // The button is released there: the target gets DragDrop, the drag ends.
  void UserDrop(Form& form, Control* target, std::int32_t x, std::int32_t y);
  // The button was let go outside the program's windows, or the mouse was
  // taken away: the last target gets Leave, nothing is dropped.
  void CancelDrag();

 private:
  friend class Form;
  friend class Control;
  void BeginDrag(Control& source);
  void EndDrag();  // drops where the pointer was last
  void StopDrag();
  void Forget(const Control& c);
  void Forget(const Form& f);
  void RaiseOver(DragState state);
  std::vector<Form*> loaded_;
  Control* dragSource_ = nullptr;
  Form* overForm_ = nullptr;
  Control* overControl_ = nullptr;
  std::int32_t overX_ = 0, overY_ = 0;
};

enum class Modality { Modeless, Modal };
enum class WindowState { Normal, Minimized };

class Form : public Container {
 public:
  Form(Services& services, std::string name, std::int32_t widthTwips, std::int32_t heightTwips);
  ~Form() override;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& Name() const { return name_; }
  Services& Svc() const { return services_; }
  Toolkit& Ui() const;
  Form& ContainerForm() override { return *this; }
  // Every control, those inside picture boxes too, in creation order.
  std::vector<Control*> AllControls() const;

  // Place on the screen in twips.
  const Rect& Place() const { return place_; }
  std::int32_t Left() const { return place_.left; }
  std::int32_t Top() const { return place_.top; }
  std::int32_t Width() const { return place_.width; }
  std::int32_t Height() const { return place_.height; }
  void Move(std::int32_t left, std::int32_t top);
  // Pixels per the dots per inch of the monitor the window is on, the
  // screen's factors until the binding has told it.
  TwipsScale Scale() const;
  // 0 until told.
  int Dpi() const { return dpi_; }
  // The binding tells it when it makes the window (tests too, headless).
  void SetDpi(int dpi) { dpi_ = dpi; }
  // The window went to a monitor of another scale: it takes the system's
  // suggested outer rectangle (pixels at the new scale), draws its pictures
  // anew and lays every control out again, fonts made for the new scale.
  void DpiChanged(int dpi, const Rect& suggestedPixels);

  // The title text: none on the program's windows, but kept for the
  // buttons' title-bar offset.
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string c);
  // The name the system knows the window by (other programs find it by
  // this), with no title bar drawn; the caption when none is set.
  const std::string& WindowTitle() const { return title_.empty() ? caption_ : title_; }
  void SetWindowTitle(std::string t);
  Colour BackColour() const { return back_; }
  void SetBackColour(Colour c);
  const PictureRef& GetPicture() const { return picture_; }
  void SetPicture(PictureRef p);
  bool Topmost() const { return topmost_; }
  void SetTopmost(bool t);
  bool Visible() const { return visible_; }
  WindowState State() const { return state_; }
  void SetState(WindowState s);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);

  // Life. Load creates the window and runs Form_Load; Show loads first when
  // needed; a modal Show returns once the window is unloaded. Unload runs
  // Form_Unload and destroys the window; the object stays for a new Load.
  void Load();
  void Show(Modality modality = Modality::Modeless);
  void Hide();
  void Unload();
  bool Loaded() const { return loaded_; }
  bool ShowingModal() const { return modal_; }

  // 0 while the window does not exist (always so headless).
  std::uintptr_t Handle() const;
  void StartSystemMove();
  void BringToFront();
  // Pops a menu up at a point in twips on the screen.
  void PopupMenu(Menu& menu, std::int32_t xTwips, std::int32_t yTwips, PopupAlign align = PopupAlign::Left);
  // Pops a menu up at the mouse pointer.
  void PopupMenuAtPointer(Menu& menu);

  // A press on the window's own background, with its place in twips of the
  // client area (the volume track needs it): onMouseDown as in every
  // container, then onMouseDownAt. The binding calls it, and so do tests.
  std::function<void(int button, int shift, std::int32_t xTwips, std::int32_t yTwips)> onMouseDownAt;
  void UserMouseDown(int button, int shift, std::int32_t xTwips, std::int32_t yTwips);

  // Drag and drop on the window's own background, places in twips of the
  // client area.
  DragOverEvent onDragOver;
  DragDropEvent onDragDrop;
  // The pointer over the window where its controls show none of their own.
  MousePointer GetMousePointer() const { return pointer_; }
  void SetMousePointer(MousePointer p) { pointer_ = p; }

  // Keyboard. Enter clicks the default button and Escape the cancel button
  // where the form names them (nullptr: the key reaches the focused control);
  // a focused button takes Enter itself.
  Control* DefaultButton() const { return default_; }
  void SetDefaultButton(Control* c) { default_ = c; }
  Control* CancelButton() const { return cancel_; }
  void SetCancelButton(Control* c) { cancel_ = c; }
  // Esc when set, instead of the cancel button's click.
  std::function<void()> onEscape;
  // The control that has the focus, nullptr when none.
  Control* ActiveControl() const;
  // The controls in Tab order.
  const std::vector<Control*>& TabOrder() const { return tabOrder_; }
  // The next (or previous) control that can take the focus, from a control
  // or from the start; nullptr when none can.
  Control* NextInTabOrder(const Control* from, bool backward = false) const;
  // A key of the dialog keyboard: Tab and Shift+Tab, Alt with an access
  // key, Enter and Escape as above. True when the form used it; the message
  // pump calls it before the key reaches the focused control, and so do tests.
  bool UserDialogKey(int keyCode, int shift);

  FormPeer* WindowPeer() const { return peer_.get(); }
  // Told by the binding when the user moved the window (header drag).
  void WindowMoved(std::int32_t leftTwips, std::int32_t topTwips);

 protected:
  virtual void Form_Load() {}
  virtual void Form_Unload() {}
  // Pictures drawn in pixels are drawn again here at the new Scale().
  virtual void Form_DpiChanged() {}

 private:
  Services& services_;
  std::string name_;
  Rect place_;
  int dpi_ = 0;
  std::string caption_;
  std::string title_;
  Colour back_ = kBlack;
  PictureRef picture_;
  bool topmost_ = false;
  bool visible_ = false;
  bool enabled_ = true;
  WindowState state_ = WindowState::Normal;
  bool loaded_ = false;
  bool modal_ = false;
  bool unloading_ = false;
  MousePointer pointer_ = MousePointer::Default;
  Control* default_ = nullptr;
  Control* cancel_ = nullptr;
  friend class Control;
  std::vector<Control*> tabOrder_;
  std::unique_ptr<FormPeer> peer_;
};

}  // namespace lirko::ui
