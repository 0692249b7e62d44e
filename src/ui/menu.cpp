#include "ui/menu.h"

#include <cctype>

#include "core/helpers.h"

namespace lirko::ui {

MenuItem::MenuItem(std::string name, std::string caption, int index)
    : name_(std::move(name)), caption_(std::move(caption)), index_(index) {}

std::string MenuItem::ShownCaption() const {
  std::string out;
  for (std::size_t i = 0; i < caption_.size(); ++i) {
    if (caption_[i] == '&') {
      if (i + 1 < caption_.size() && caption_[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += caption_[i];
  }
  return out;
}

char MenuItem::AccessKey() const {
  for (std::size_t i = 0; i + 1 < caption_.size(); ++i) {
    if (caption_[i] != '&') continue;
    if (caption_[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(caption_[i + 1])));
  }
  return 0;
}

MenuItem& MenuItem::Add(std::string name, std::string caption, int index) {
  items_.push_back(std::make_unique<MenuItem>(std::move(name), std::move(caption), index));
  return *items_.back();
}

MenuItem* MenuItem::Find(std::string_view name, int index) {
  if (EqualsNoCase(name_, name) && index_ == index) return this;
  for (auto& item : items_)
    if (MenuItem* found = item->Find(name, index)) return found;
  return nullptr;
}

void MenuItem::UserChoose() {
  if (!enabled_ || !visible_ || IsSeparator() || HasSubmenu()) return;
  if (onClick) onClick();
}

}  // namespace lirko::ui
