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

// One character's weights: primary (group, then rank), the accent, and
// whether word sort leaves it to the very end ('-' and '\'').
struct Weight {
  std::uint16_t primary = 0;  // 0: no primary weight
  std::uint8_t accent = 0;
  bool special = false;
};

constexpr std::uint16_t kPunct = 0x100, kDigit = 0x200, kLetter = 0x300;

// Punctuation and symbols in the system's order; before digits and letters.
constexpr std::string_view kPunctuation =
    " !\"#$%&()*,./:;?@[\\]^_`{|}~\xA1\xA6\xA8\xAF\xB4\xB8\xBF\x88\x98\x91\x92\x82\x93\x94\x84"
    "\x8B\x9B\xA7\xB6\xA9\xAE\x86\x87\x95\x85\x89\xB0\x80\xA2\xA3\xA4\xA5+\xB1<=>\xAB\xBB\xD7\xF7";

// Accents, in the order the system weighs them: acute, grave, circumflex,
// tilde, diaeresis, ring, cedilla, stroke, caron.
enum Accent : std::uint8_t {
  kNone,
  kAcute,
  kGrave,
  kCircumflex,
  kTilde,
  kDiaeresis,
  kRing,
  kCedilla,
  kStroke,
  kCaron
};

// Latin letters of Windows-1252 beyond ASCII: the base letter and accent;
// ß, æ, œ and þ expand to two letters.
struct Latin {
  unsigned char code;
  const char* base;
  Accent accent;
};
constexpr Latin kLatin[] = {
    {0x8A, "s", kCaron},      {0x9A, "s", kCaron},     {0x8E, "z", kCaron},      {0x9E, "z", kCaron},
    {0x9F, "y", kDiaeresis},  {0xFF, "y", kDiaeresis}, {0x8C, "oe", kNone},      {0x9C, "oe", kNone},
    {0xC0, "a", kGrave},      {0xC1, "a", kAcute},     {0xC2, "a", kCircumflex}, {0xC3, "a", kTilde},
    {0xC4, "a", kDiaeresis},  {0xC5, "a", kRing},      {0xC6, "ae", kNone},      {0xC7, "c", kCedilla},
    {0xC8, "e", kGrave},      {0xC9, "e", kAcute},     {0xCA, "e", kCircumflex}, {0xCB, "e", kDiaeresis},
    {0xCC, "i", kGrave},      {0xCD, "i", kAcute},     {0xCE, "i", kCircumflex}, {0xCF, "i", kDiaeresis},
    {0xD0, "d", kStroke},     {0xD1, "n", kTilde},     {0xD2, "o", kGrave},      {0xD3, "o", kAcute},
    {0xD4, "o", kCircumflex}, {0xD5, "o", kTilde},     {0xD6, "o", kDiaeresis},  {0xD8, "o", kStroke},
    {0xD9, "u", kGrave},      {0xDA, "u", kAcute},     {0xDB, "u", kCircumflex}, {0xDC, "u", kDiaeresis},
    {0xDD, "y", kAcute},      {0xDE, "th", kNone},     {0xFE, "th", kNone},      {0xDF, "ss", kNone},
    {0xE0, "a", kGrave},      {0xE1, "a", kAcute},     {0xE2, "a", kCircumflex}, {0xE3, "a", kTilde},
    {0xE4, "a", kDiaeresis},  {0xE5, "a", kRing},      {0xE6, "ae", kNone},      {0xE7, "c", kCedilla},
    {0xE8, "e", kGrave},      {0xE9, "e", kAcute},     {0xEA, "e", kCircumflex}, {0xEB, "e", kDiaeresis},
    {0xEC, "i", kGrave},      {0xED, "i", kAcute},     {0xEE, "i", kCircumflex}, {0xEF, "i", kDiaeresis},
    {0xF0, "d", kStroke},     {0xF1, "n", kTilde},     {0xF2, "o", kGrave},      {0xF3, "o", kAcute},
    {0xF4, "o", kCircumflex}, {0xF5, "o", kTilde},     {0xF6, "o", kDiaeresis},  {0xF8, "o", kStroke},
    {0xF9, "u", kGrave},      {0xFA, "u", kAcute},     {0xFB, "u", kCircumflex}, {0xFC, "u", kDiaeresis},
    {0xFD, "y", kAcute},
};

void Weigh(unsigned char c, std::vector<Weight>& out) {
  if (c == '-' || c == '\'') {
    out.push_back({static_cast<std::uint16_t>(c), kNone, true});
    return;
  }
  if (c >= '0' && c <= '9') {
    out.push_back({static_cast<std::uint16_t>(kDigit + (c - '0')), kNone, false});
    return;
  }
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') {
    out.push_back({static_cast<std::uint16_t>(kLetter + (c - 'A') * 2), kNone, false});
    return;
  }
  for (const Latin& l : kLatin) {
    if (l.code != c) continue;
    for (const char* b = l.base; *b; ++b)
      out.push_back({static_cast<std::uint16_t>(kLetter + (*b - 'a') * 2), l.accent, false});
    return;
  }
  const std::size_t at = kPunctuation.find(static_cast<char>(c));
  if (at != std::string_view::npos) {
    out.push_back({static_cast<std::uint16_t>(kPunct + at), kNone, false});
    return;
  }
  if (c < ' ' || c == 0x7F) return;  // control characters weigh nothing
  out.push_back({static_cast<std::uint16_t>(kPunct + 0x80 + (c & 0x7F)), kNone, false});
}

std::vector<Weight> Weights(std::string_view s) {
  std::vector<Weight> w;
  w.reserve(s.size());
  for (char c : s) Weigh(static_cast<unsigned char>(c), w);
  return w;
}

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

int CompareAsListBox(std::string_view a, std::string_view b) {
  const std::vector<Weight> wa = Weights(a), wb = Weights(b);
  // First the letters, digits and punctuation, then their accents.
  for (int level = 0; level < 2; ++level) {
    std::size_t i = 0, j = 0;
    for (;;) {
      while (i < wa.size() && wa[i].special) ++i;
      while (j < wb.size() && wb[j].special) ++j;
      if (i == wa.size() || j == wb.size()) {
        if (i != wa.size() || j != wb.size()) return i == wa.size() ? -1 : 1;
        break;
      }
      const int d = level == 0 ? wa[i].primary - wb[j].primary : wa[i].accent - wb[j].accent;
      if (d != 0) return Sign(d);
      ++i;
      ++j;
    }
  }
  // Word sort: the hyphens and apostrophes decide last, by place and kind.
  std::vector<std::pair<std::size_t, int>> sa, sb;
  for (std::size_t i = 0; i < wa.size(); ++i)
    if (wa[i].special) sa.emplace_back(i, wa[i].primary);
  for (std::size_t j = 0; j < wb.size(); ++j)
    if (wb[j].special) sb.emplace_back(j, wb[j].primary);
  if (sa == sb) return 0;
  return std::lexicographical_compare(sa.begin(), sa.end(), sb.begin(), sb.end()) ? -1 : 1;
}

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
void Label::SetPathEllipsis(bool on) {
  pathEllipsis_ = on;
  Changed(Aspect::Look);
}

void Label::SetEndEllipsis(bool on) {
  endEllipsis_ = on;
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
  std::size_t at = items_.size();
  if (sorted_) {
    // The system list box's own halving: an item equal to the one it meets
    // goes before that one, so ties land where the system puts them.
    std::ptrdiff_t lo = 0, hi = Count() - 1;
    while (lo <= hi) {
      const std::ptrdiff_t mid = (lo + hi) / 2;
      const int r = CompareAsListBox(items_[static_cast<std::size_t>(mid)], text);
      if (r == 0) {
        lo = mid;
        break;
      }
      if (r > 0)
        hi = mid - 1;
      else
        lo = mid + 1;
    }
    at = static_cast<std::size_t>(lo);
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(text));
  return static_cast<std::int32_t>(at);
}

std::int32_t ItemList::Insert(std::string text, std::int32_t index) {
  if (index < -1 || index > Count()) throw Error(kErrInvalidCall, "Invalid procedure call or argument");
  if (index == -1) index = Count();
  items_.insert(items_.begin() + index, std::move(text));
  return index;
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

void ListBox::ItemsChanged(ItemsChange::Kind kind, std::int32_t index) {
  lastChange_ = {kind, index};
  Changed(Aspect::Items);
  lastChange_ = {};
}

std::int32_t ListBox::AddItem(std::string text) {
  const std::int32_t at = items_.Add(std::move(text));
  if (index_ >= at) ++index_;  // the selection stays on its line
  ItemsChanged(ItemsChange::Kind::Insert, at);
  return at;
}

std::int32_t ListBox::AddItem(std::string text, std::int32_t index) {
  const std::int32_t at = items_.Insert(std::move(text), index);
  if (index_ >= at) ++index_;
  ItemsChanged(ItemsChange::Kind::Insert, at);
  return at;
}

void ListBox::RemoveItem(std::int32_t index) {
  items_.Remove(index);
  if (index_ == index)
    index_ = -1;
  else if (index_ > index)
    --index_;
  ItemsChanged(ItemsChange::Kind::Remove, index);
}

void ListBox::Clear() {
  items_.Clear();
  index_ = -1;
  ItemsChanged(ItemsChange::Kind::Reset, 0);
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

void CheckBox::UserKeyPress(int key) {
  Control::UserKeyPress(key);
  if (key == kKeySpace) UserClick();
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
