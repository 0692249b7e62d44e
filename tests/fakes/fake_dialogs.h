#pragma once
// Scripted message boxes: every box shown is recorded, answers are taken in
// order, and a box nobody scripted fails the test with its text.
#include <deque>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace lirko::testing {

class FakeDialogs : public Dialogs {
 public:
  struct Box {
    std::string text;
    unsigned flags;
    std::string title;
  };

  // Boxes with only an OK button need no script unless strict is set.
  void Answer(int answer) { answers_.push_back(answer); }
  bool strict = false;

  std::vector<Box> shown;
  int cursorRestores = 0;

  int MessageBox(const std::string& text, unsigned flags, const std::string& title) override;
  void RestoreDefaultCursor() override { ++cursorRestores; }

 private:
  std::deque<int> answers_;
};

}  // namespace lirko::testing
