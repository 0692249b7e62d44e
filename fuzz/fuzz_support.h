#pragma once
// What the profile, playlist, start-up and settings targets share: a dialog
// port that answers every box with OK and a stop that names the broken rule.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs.h"

namespace lirko::fuzz {

class QuietDialogs : public Dialogs {
 public:
  int MessageBox(const std::string&, unsigned, const std::string&) override {
    ++shown;
    return mb::kAnswerOk;
  }
  std::optional<std::string> OpenFile(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> SaveFile(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::string BrowseForFolder(std::uintptr_t, const std::string&) override { return {}; }
  void RestoreDefaultCursor() override {}
  int shown = 0;
};

// A broken round trip or agreement is the finding: say which, then crash so
// libFuzzer keeps the input.
[[noreturn]] inline void Broken(const char* rule) {
  std::fprintf(stderr, "broken: %s\n", rule);
  std::abort();
}

inline void Check(bool holds, const char* rule) {
  if (!holds) Broken(rule);
}

// Lines split at CR LF, LF or CR, as the readers split them.
struct TextLine {
  std::string_view text;
  std::string_view end;
};

inline std::vector<TextLine> LinesOf(std::string_view text) {
  std::vector<TextLine> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t stop = text.find_first_of("\r\n", at);
    if (stop == std::string_view::npos) stop = text.size();
    std::size_t endSize = 0;
    if (stop < text.size()) endSize = text.compare(stop, 2, "\r\n") == 0 ? 2 : 1;
    lines.push_back({text.substr(at, stop - at), text.substr(stop, endSize)});
    at = stop + endSize;
  }
  return lines;
}

}  // namespace lirko::fuzz
