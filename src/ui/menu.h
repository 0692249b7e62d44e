#pragma once
// Pop-up menus: a tree of items with captions ("-" is a separator, "&"
// marks the access key), check marks, enabled and visible states.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lirko::ui {

class MenuItem {
 public:
  MenuItem(std::string name, std::string caption, int index = -1);
  const std::string& Name() const { return name_; }
  int Index() const { return index_; }  // for item arrays such as mnuOptionsPlayer(i); -1 otherwise
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string c) { caption_ = std::move(c); }
  bool IsSeparator() const { return caption_ == "-"; }
  // The caption as shown: single ampersands dropped, "&&" shown as "&".
  std::string ShownCaption() const;
  // The letter after a single ampersand, upper case; 0 when none.
  char AccessKey() const;
  bool Checked() const { return checked_; }
  void SetChecked(bool c) { checked_ = c; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e) { enabled_ = e; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }

  MenuItem& Add(std::string name, std::string caption, int index = -1);
  MenuItem& AddSeparator(std::string name) { return Add(std::move(name), "-"); }
  const std::vector<std::unique_ptr<MenuItem>>& Items() const { return items_; }
  bool HasSubmenu() const { return !items_.empty(); }
  // Depth-first search by name (and index for arrays); nullptr when none.
  MenuItem* Find(std::string_view name, int index = -1);

  std::function<void()> onClick;
  // The user chooses the item: nothing happens unless it is enabled, visible,
  // not a separator and has no submenu.
  void UserChoose();

 private:
  std::string name_;
  std::string caption_;
  int index_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  std::vector<std::unique_ptr<MenuItem>> items_;
};

// A menu that never shows on a menu bar, only as a pop-up.
class Menu : public MenuItem {
 public:
  explicit Menu(std::string name) : MenuItem(std::move(name), "") {}
};

// Where a pop-up lies against its point, as TrackPopupMenu's alignment.
enum class PopupAlign { Left, Centre, Right };

}  // namespace lirko::ui
