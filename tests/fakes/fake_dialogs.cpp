#include "fakes/fake_dialogs.h"

#include <gtest/gtest.h>

namespace lirko::testing {

int FakeDialogs::MessageBox(const std::string& text, unsigned flags, const std::string& title) {
  shown.push_back({text, flags, title});
  if (!answers_.empty()) {
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  const bool okOnly = (flags & 0xF) == mb::kOk;
  if (strict || !okOnly) {
    ADD_FAILURE() << "unexpected message box \"" << text << "\" titled \"" << title << "\"";
    return mb::kAnswerCancel;
  }
  return mb::kAnswerOk;
}

}  // namespace lirko::testing
