#include "ui/controls.h"

#include <algorithm>
#include <set>

#include "core/error.h"
#include "core/helpers.h"
#include "core/services.h"
#include "platform/file_system.h"
#include "ui/form.h"

namespace lirko::ui {
namespace {

constexpr int kErrInvalidCall = 5;
constexpr int kErrInvalidValue = 380;
constexpr int kErrInvalidIndex = 381;

bool LessNoCase(const std::string& a, const std::string& b) { return ToUpper(a) < ToUpper(b); }

}  // namespace

Label::Label(Container& parent, std::string name) : Control(parent, std::move(name), ControlKind::Label) {}

void Label::SetCaption(std::string text) {
  caption_ = std::move(text);
  Changed(Aspect::Text);
}
void Label::SetAlignment(Align a) {
  align_ = a;
  Changed(Aspect::Look);
}
void Label::SetTransparent(bool t) {
  transparent_ = t;
  Changed(Aspect::Look);
}
void Label::SetWordWrap(bool w) {
  wordWrap_ = w;
  Changed(Aspect::Look);
}

CommandButton::CommandButton(Container& parent, std::string name)
    : Control(parent, std::move(name), ControlKind::CommandButton) {
  SetBackColour(0xC0C0C0);
}
void CommandButton::SetCaption(std::string text) {
  caption_ = std::move(text);
  Changed(Aspect::Text);
}
void CommandButton::UserKeyPress(int key) {
  Control::UserKeyPress(key);
  if (key == kKeyEnter || key == ' ') UserClick();
}

std::int32_t ItemList::Add(std::string text) {
  auto at = items_.end();
  if (sorted_) at = std::upper_bound(items_.begin(), items_.end(), text, LessNoCase);
  at = items_.insert(at, std::move(text));
  return static_cast<std::int32_t>(at - items_.begin());
}

void ItemList::Remove(std::int32_t index) {
  if (index < 0 || index >= Count()) throw Error(kErrInvalidCall, "Invalid procedure call or argument");
  items_.erase(items_.begin() + index);
}

const std::string& ItemList::At(std::int32_t index) const {
  if (index < 0 || index >= Count()) throw Error(kErrInvalidIndex, "Invalid property array index");
  return items_[static_cast<std::size_t>(index)];
}

ListBox::ListBox(Container& parent, std::string name, bool sorted)
    : Control(parent, std::move(name), ControlKind::ListBox), items_(sorted) {}

std::int32_t ListBox::AddItem(std::string text) {
  const std::int32_t at = items_.Add(std::move(text));
  if (index_ >= at) ++index_;  // the selection stays on its line
  Changed(Aspect::Items);
  return at;
}

void ListBox::RemoveItem(std::int32_t index) {
  items_.Remove(index);
  if (index_ == index)
    index_ = -1;
  else if (index_ > index)
    --index_;
  Changed(Aspect::Items);
}

void ListBox::Clear() {
  items_.Clear();
  index_ = -1;
  Changed(Aspect::Items);
}

void ListBox::SetListIndex(std::int32_t index) {
  if (index < -1 || index >= ListCount()) throw Error(kErrInvalidValue, "Invalid property value");
  index_ = index;
  Changed(Aspect::Selection);
}

std::string ListBox::Text() const { return index_ < 0 ? std::string() : items_.At(index_); }

void ListBox::SetIntegralHeight(bool on) {
  integralHeight_ = on;
  Changed(Aspect::Look);
}

void ListBox::UserSelect(std::int32_t index) {
  SetListIndex(index);
  UserClick();
}

FileListBox::FileListBox(Container& parent, std::string name) : ListBox(parent, std::move(name), true) {}

void FileListBox::SetPath(std::string folder) {
  path_ = std::move(folder);
  Refresh();
}

void FileListBox::SetPattern(std::string pattern) {
  pattern_ = std::move(pattern);
  Refresh();
}

void FileListBox::Refresh() {
  Clear();
  if (path_.empty()) return;
  FileSystem* files = Svc().files;
  if (files == nullptr) return;
  std::set<std::string> seen;  // overlapping patterns list a file once
  std::size_t start = 0;
  while (start <= pattern_.size()) {
    std::size_t end = pattern_.find(';', start);
    if (end == std::string::npos) end = pattern_.size();
    const std::string one = pattern_.substr(start, end - start);
    if (!one.empty()) {
      for (std::string& name : files->ListFiles(path_, one))
        if (seen.insert(ToUpper(name)).second) AddItem(std::move(name));
    }
    start = end + 1;
  }
}

ComboBox::ComboBox(Container& parent, std::string name, Style style)
    : Control(parent, std::move(name), ControlKind::ComboBox), style_(style) {}

std::int32_t ComboBox::AddItem(std::string text) {
  const std::int32_t at = items_.Add(std::move(text));
  Changed(Aspect::Items);
  return at;
}

void ComboBox::Clear() {
  items_.Clear();
  index_ = -1;
  if (style_ == Style::DropDownList) text_.clear();
  Changed(Aspect::Items);
}

void ComboBox::SetListIndex(std::int32_t index) {
  if (index < -1 || index >= ListCount()) throw Error(kErrInvalidValue, "Invalid property value");
  index_ = index;
  if (index >= 0)
    text_ = items_.At(index);
  else if (style_ == Style::DropDownList)
    text_.clear();
  Changed(Aspect::Selection);
}

std::string ComboBox::Text() const { return text_; }

void ComboBox::SetText(std::string text) {
  if (style_ == Style::DropDownList) {
    const auto& all = items_.All();
    const auto it =
        std::find_if(all.begin(), all.end(), [&](const std::string& s) { return EqualsNoCase(s, text); });
    if (it == all.end()) throw Error(383, "'Text' property is read-only");
    SetListIndex(static_cast<std::int32_t>(it - all.begin()));
    return;
  }
  text_ = std::move(text);
  index_ = -1;
  Changed(Aspect::Text);
}

void ComboBox::UserSelect(std::int32_t index) {
  SetListIndex(index);
  UserClick();
}

void ComboBox::UserType(std::string text) {
  if (style_ == Style::DropDownList) return;  // a drop-down list takes no typing
  text_ = std::move(text);
  index_ = -1;
  Changed(Aspect::Text);
  if (onChange) onChange();
}

CheckBox::CheckBox(Container& parent, std::string name)
    : Control(parent, std::move(name), ControlKind::CheckBox) {}

void CheckBox::SetCaption(std::string text) {
  caption_ = std::move(text);
  Changed(Aspect::Text);
}

void CheckBox::SetValue(int value) {
  if (value < kUnchecked || value > kGrayed) throw Error(kErrInvalidValue, "Invalid property value");
  value_ = value;
  Changed(Aspect::Value);
}

void CheckBox::UserClick() {
  SetValue(value_ == kChecked ? kUnchecked : kChecked);
  Control::UserClick();
}

TextBox::TextBox(Container& parent, std::string name, bool multiLine)
    : Control(parent, std::move(name), ControlKind::TextBox), multiLine_(multiLine) {}

void TextBox::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Changed(Aspect::Text);
  if (onChange) onChange();
}

void TextBox::SetMaxLength(std::int32_t n) {
  maxLength_ = std::max(0, n);
  Changed(Aspect::Look);
}

void TextBox::SetScrollBars(ScrollBars s) {
  scrollBars_ = s;
  Changed(Aspect::Look);
}

void TextBox::SetBorder(bool b) {
  border_ = b;
  Changed(Aspect::Look);
}

void TextBox::UserType(std::string text) {
  if (maxLength_ > 0 && text.size() > static_cast<std::size_t>(maxLength_))
    text.resize(static_cast<std::size_t>(maxLength_));
  SetText(std::move(text));
}

PictureBox::PictureBox(Container& parent, std::string name)
    : Control(parent, std::move(name), ControlKind::PictureBox) {}

void PictureBox::SetPicture(PictureRef p) {
  picture_ = std::move(p);
  Changed(Aspect::Picture);
}

void PictureBox::SetBorder(bool b) {
  border_ = b;
  Changed(Aspect::Look);
}

std::int32_t PictureBox::ScaleWidth() const {
  return std::max(0, OwnerForm().Scale().ToPixelsX(Width()) - (border_ ? 4 : 0));
}

std::int32_t PictureBox::ScaleHeight() const {
  return std::max(0, OwnerForm().Scale().ToPixelsY(Height()) - (border_ ? 4 : 0));
}

void PictureBox::Cls() {
  surface_.Clear();
  Changed(Aspect::Drawing);
}

void PictureBox::WriteText(std::int32_t x, std::int32_t y, std::string text) {
  surface_.Text({x, y}, std::move(text), ForeColour(), GetFont(), centreText_);
  Changed(Aspect::Drawing);
}

void PictureBox::UserMouseDown(int button, int shift) { Control::UserMouseDown(button, shift); }

Image::Image(Container& parent, std::string name) : Control(parent, std::move(name), ControlKind::Image) {}

void Image::SetPicture(PictureRef p) {
  picture_ = std::move(p);
  Changed(Aspect::Picture);
}

void Image::SetStretch(bool s) {
  stretch_ = s;
  Changed(Aspect::Look);
}

Shape::Shape(Container& parent, std::string name, Figure figure)
    : Control(parent, std::move(name), ControlKind::Shape), figure_(figure) {}

void Shape::SetFigure(Figure f) {
  figure_ = f;
  Changed(Aspect::Look);
}

void Shape::SetFill(Colour c) {
  filled_ = true;
  fillColour_ = c;
  Changed(Aspect::Look);
}

void Shape::SetHollow() {
  filled_ = false;
  Changed(Aspect::Look);
}

void Shape::SetBorder(bool visible, Colour c) {
  borderVisible_ = visible;
  borderColour_ = c;
  Changed(Aspect::Look);
}

Timer::Timer(Container& parent, std::string name, std::uint32_t intervalMs, bool enabled)
    : Control(parent, std::move(name), ControlKind::Timer), interval_(intervalMs) {
  Control::SetEnabled(enabled);
}

Timer::~Timer() { Stop(); }

void Timer::SetInterval(std::uint32_t ms) {
  if (ms == interval_) return;
  interval_ = ms;
  Stop();  // a new interval counts from now
  Sync();
}

void Timer::SetEnabled(bool on) {
  if (on == Enabled()) return;
  Control::SetEnabled(on);
  Sync();
}

void Timer::Sync() {
  const bool want = Enabled() && interval_ > 0 && OwnerForm().Loaded();
  if (!want) {
    Stop();
    return;
  }
  if (id_ != 0) return;
  Clock* clock = Svc().clock;
  if (clock == nullptr) return;
  id_ = clock->StartTimer(interval_, [this] {
    if (onTimer) onTimer();
  });
}

void Timer::Stop() {
  if (id_ == 0) return;
  if (Clock* clock = Svc().clock) clock->StopTimer(id_);
  id_ = 0;
}

}  // namespace lirko::ui
