#pragma once
// The standard control kinds the windows are built from.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "ui/control.h"

namespace lirko::ui {

enum class Align { Left, Centre, Right };

class Label : public Control {
 public:
  Label(Container& parent, std::string name);
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string text);
  Align Alignment() const { return align_; }
  void SetAlignment(Align a);
  // A transparent label shows what lies behind it instead of BackColour.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool t);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool w);
  // A path too long for the label keeps one line and loses its middle to
  // an ellipsis, so its last folder stays in view.
  bool PathEllipsis() const { return pathEllipsis_; }
  void SetPathEllipsis(bool on);
  // A text too long for the label keeps one line and ends in an ellipsis
  // instead of a second line cut through its letters.
  bool EndEllipsis() const { return endEllipsis_; }
  void SetEndEllipsis(bool on);
  const std::string* AccessCaption() const override { return &caption_; }

 private:
  std::string caption_;
  Align align_ = Align::Left;
  bool transparent_ = false;
  bool wordWrap_ = false;
  bool pathEllipsis_ = false;
  bool endEllipsis_ = false;
};

class CommandButton : public Control {
 public:
  CommandButton(Container& parent, std::string name);
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string text);
  // Space as well as Enter presses a standard button.
  void UserKeyPress(int key) override;
  const std::string* AccessCaption() const override { return &caption_; }

 private:
  std::string caption_;
};

// The order of the system's sorted list box (LBS_SORT): CompareString with
// the user's locale and NORM_IGNORECASE, a word sort. Letters go by their
// base letter first, accents next, case not at all; '-' and '\'' count only
// when all else is equal; other punctuation comes before digits and digits
// before letters. Text is Windows-1252. Negative, 0 or positive.
int CompareAsListBox(std::string_view a, std::string_view b);

// Shared by list boxes and combo boxes.
class ItemList {
 public:
  explicit ItemList(bool sorted) : sorted_(sorted) {}
  bool Sorted() const { return sorted_; }
  // Returns the index the item took (sorted lists order as CompareAsListBox,
  // an equal item after those already there).
  std::int32_t Add(std::string text);
  // At an index even when sorted, as the system's list box inserts; -1
  // appends; beyond the end throws Error 5.
  std::int32_t Insert(std::string text, std::int32_t index);
  void Remove(std::int32_t index);  // throws Error 5 when out of range
  void Clear() { items_.clear(); }
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  const std::string& At(std::int32_t index) const;  // throws Error 381 when out of range
  const std::vector<std::string>& All() const { return items_; }

 private:
  bool sorted_;
  std::vector<std::string> items_;
};

class ListBox : public Control {
 public:
  ListBox(Container& parent, std::string name, bool sorted = false);
  std::int32_t AddItem(std::string text);
  // At the index even in a sorted list (a list kept in another order, such
  // as an archive's); returns it.
  std::int32_t AddItem(std::string text, std::int32_t index);
  void RemoveItem(std::int32_t index);
  void Clear();
  std::int32_t ListCount() const { return items_.Count(); }
  const std::string& List(std::int32_t index) const { return items_.At(index); }
  const std::vector<std::string>& Items() const { return items_.All(); }
  bool Sorted() const { return items_.Sorted(); }
  // -1 when nothing is selected. Setting it by code raises no event.
  std::int32_t ListIndex() const { return index_; }
  void SetListIndex(std::int32_t index);
  // The text of the selected line, empty when none.
  std::string Text() const;
  // A list with integral height shows whole lines only, so it may be
  // shorter than its Height; the frames of the windows rely on "no".
  bool IntegralHeight() const { return integralHeight_; }
  void SetIntegralHeight(bool on);

  // The user picks a line (raises onClick) or double-clicks one.
  void UserSelect(std::int32_t index);

  // What the last Items change was, so a binding need not refill the list.
  struct ItemsChange {
    enum class Kind { Reset, Insert, Remove } kind = Kind::Reset;
    std::int32_t index = 0;
  };
  const ItemsChange& LastItemsChange() const { return lastChange_; }

 private:
  void ItemsChanged(ItemsChange::Kind kind, std::int32_t index);
  ItemList items_;
  ItemsChange lastChange_;
  std::int32_t index_ = -1;
  bool integralHeight_ = true;
};

// A list of the files of one folder that match a pattern list ("*.sp?;*.zs?"),
// ordered by name without case. The listing goes through the FileSystem port.
class FileListBox : public ListBox {
 public:
  FileListBox(Container& parent, std::string name);
  const std::string& Path() const { return path_; }
  void SetPath(std::string folder);  // lists the folder again
  const std::string& Pattern() const { return pattern_; }
  void SetPattern(std::string pattern);
  void Refresh();
  // The selected file's name without folder, empty when none.
  std::string FileName() const { return Text(); }

 private:
  std::string path_;
  std::string pattern_ = "*.*";
};

class ComboBox : public Control {
 public:
  enum class Style { DropDownCombo, DropDownList };
  ComboBox(Container& parent, std::string name, Style style = Style::DropDownList);
  Style GetStyle() const { return style_; }
  std::int32_t AddItem(std::string text);
  void Clear();
  std::int32_t ListCount() const { return items_.Count(); }
  const std::string& List(std::int32_t index) const { return items_.At(index); }
  const std::vector<std::string>& Items() const { return items_.All(); }
  std::int32_t ListIndex() const { return index_; }
  void SetListIndex(std::int32_t index);  // by code: no event; out of range throws Error 380
  // The edit text (editable combo) or the selected line (drop-down list).
  std::string Text() const;
  void SetText(std::string text);  // editable only; a list takes a matching line

  std::function<void()> onChange;       // the user typed in the edit part
  void UserSelect(std::int32_t index);  // raises onClick
  void UserType(std::string text);      // raises onChange

 private:
  Style style_;
  ItemList items_{false};
  std::int32_t index_ = -1;
  std::string text_;
};

class CheckBox : public Control {
 public:
  static constexpr int kUnchecked = 0, kChecked = 1, kGrayed = 2;
  CheckBox(Container& parent, std::string name);
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string text);
  int Value() const { return value_; }
  void SetValue(int value);  // 0, 1 or 2; anything else throws Error 380
  // A click ticks an unticked or grayed box and unticks a ticked one.
  void UserClick() override;
  // Space clicks it, as the system's check box does.
  void UserKeyPress(int key) override;
  const std::string* AccessCaption() const override { return &caption_; }

 private:
  std::string caption_;
  int value_ = kUnchecked;
};

class TextBox : public Control {
 public:
  enum class ScrollBars { None, Horizontal, Vertical, Both };
  TextBox(Container& parent, std::string name, bool multiLine = false);
  const std::string& Text() const { return text_; }
  void SetText(std::string text);  // by code: not cut to MaxLength, raises onChange
  bool MultiLine() const { return multiLine_; }
  std::int32_t MaxLength() const { return maxLength_; }  // 0: no limit
  void SetMaxLength(std::int32_t n);
  ScrollBars GetScrollBars() const { return scrollBars_; }
  void SetScrollBars(ScrollBars s);
  bool Border() const { return border_; }
  void SetBorder(bool b);

  std::function<void()> onChange;
  // The user types: the text is cut to MaxLength, as the edit control does.
  void UserType(std::string text);

 private:
  std::string text_;
  bool multiLine_;
  std::int32_t maxLength_ = 0;
  ScrollBars scrollBars_ = ScrollBars::None;
  bool border_ = true;
};

// A windowed drawing surface that may hold other controls. Its drawing is in
// pixels and persists between repaints; a picture, if set, lies under it.
class PictureBox : public Control, public Container {
 public:
  PictureBox(Container& parent, std::string name);
  Form& ContainerForm() override { return OwnerForm(); }
  const PictureRef& GetPicture() const { return picture_; }
  void SetPicture(PictureRef p);
  bool Border() const { return border_; }
  void SetBorder(bool b);
  // The inside in pixels.
  std::int32_t ScaleWidth() const;
  std::int32_t ScaleHeight() const;
  Surface& Drawing() { return surface_; }
  const Surface& Drawing() const { return surface_; }
  void Cls();
  // Text at (x, y) pixels, centred on x when the text alignment says so.
  void WriteText(std::int32_t x, std::int32_t y, std::string text);
  bool CentreText() const { return centreText_; }
  void SetCentreText(bool c) { centreText_ = c; }
  void UserMouseDown(int button, int shift) override;

 private:
  PictureRef picture_;
  bool border_ = true;
  Surface surface_;
  bool centreText_ = false;
};

// A windowless picture. An image with no picture is a transparent area
// that still takes the mouse (the header areas of the windows).
class Image : public Control {
 public:
  Image(Container& parent, std::string name);
  const PictureRef& GetPicture() const { return picture_; }
  void SetPicture(PictureRef p);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool s);

 private:
  PictureRef picture_;
  bool stretch_ = false;
};

class Shape : public Control {
 public:
  enum class Figure { Rectangle, Oval };
  Shape(Container& parent, std::string name, Figure figure = Figure::Rectangle);
  Figure GetFigure() const { return figure_; }
  void SetFigure(Figure f);
  bool Filled() const { return filled_; }
  Colour FillColour() const { return fillColour_; }
  void SetFill(Colour c);  // filled solid in that colour
  void SetHollow();
  bool BorderVisible() const { return borderVisible_; }
  Colour BorderColour() const { return borderColour_; }
  void SetBorder(bool visible, Colour c = kBlack);

 private:
  Figure figure_;
  bool filled_ = false;
  Colour fillColour_ = kBlack;
  bool borderVisible_ = true;
  Colour borderColour_ = kBlack;
};

// A window timer of the UI thread. It runs while Enabled, Interval > 0 and
// its window is loaded.
class Timer : public Control {
 public:
  Timer(Container& parent, std::string name, std::uint32_t intervalMs = 0, bool enabled = true);
  ~Timer() override;
  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t ms);
  bool Running() const { return id_ != 0; }
  void SetEnabled(bool on) override;
  std::function<void()> onTimer;

  void OnFormLoaded() override { Sync(); }
  void OnFormUnloading() override { Stop(); }

 private:
  void Sync();
  void Stop();
  std::uint32_t interval_;
  Clock::TimerId id_ = 0;
};

}  // namespace lirko::ui
