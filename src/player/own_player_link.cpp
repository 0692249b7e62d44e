#include "player/own_player_link.h"

#include "core/helpers.h"

namespace lirko {
namespace {

constexpr std::string_view kLevelWord = "level ";
// "level 65535 65535" and its line end, with room to spare.
constexpr std::size_t kLongestLine = 32;

bool IsPrefixOf(std::string_view part, std::string_view whole) {
  return part.size() <= whole.size() && whole.substr(0, part.size()) == part;
}

// "L R": two numbers of 0 to 65535, one blank between.
bool ParseLevel(std::string_view text, std::uint32_t& packed) {
  std::uint32_t values[2] = {};
  for (int i = 0; i < 2; ++i) {
    std::size_t digits = 0;
    std::uint32_t v = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 5) {
      v = v * 10 + static_cast<std::uint32_t>(text[digits] - '0');
      ++digits;
    }
    if (digits == 0 || v > 0xFFFF) return false;
    values[i] = v;
    text.remove_prefix(digits);
    if (i == 0) {
      if (text.empty() || text.front() != ' ') return false;
      text.remove_prefix(1);
    }
  }
  if (!text.empty()) return false;
  packed = values[1] << 16 | values[0];
  return true;
}

}  // namespace

bool IsOwnPlayerPath(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return EqualsNoCase(slash == std::string_view::npos ? path : path.substr(slash + 1), kOwnPlayerFileName);
}

std::string LevelCommand(std::uint32_t packed) {
  return std::string(kLevelWord) + std::to_string(packed & 0xFFFF) + " " + std::to_string(packed >> 16) +
         "\n";
}

std::vector<ControlEvent> ControlReader::Feed(std::string_view bytes) {
  std::vector<ControlEvent> events;
  if (stopped_) return events;
  pending_.append(bytes);
  while (!pending_.empty()) {
    const std::string_view text(pending_);
    ControlEvent e;
    if (IsPrefixOf(kDetachCommand, text)) {
      e.kind = ControlEvent::Kind::kDetach;
      pending_.erase(0, kDetachCommand.size());
      events.push_back(e);
      continue;
    }
    if (IsPrefixOf(kLevelWord, text)) {
      const std::size_t end = text.find('\n');
      if (end == std::string_view::npos && text.size() <= kLongestLine) break;  // more to come
      if (end != std::string_view::npos && end <= kLongestLine &&
          ParseLevel(text.substr(kLevelWord.size(), end - kLevelWord.size()), e.level)) {
        e.kind = ControlEvent::Kind::kLevel;
        pending_.erase(0, end + 1);
        events.push_back(e);
        continue;
      }
    } else if (IsPrefixOf(text, kDetachCommand) || IsPrefixOf(text, kLevelWord)) {
      break;  // the start of a command: wait for the rest
    }
    // Anything else is what every console player takes for a stop.
    stopped_ = true;
    pending_.clear();
    events.push_back(ControlEvent{});
    break;
  }
  return events;
}

void ApplyLevel(std::int16_t* stereo, int frames, std::uint32_t packed) {
  if (packed == kFullLevel) return;
  const std::int32_t gain[2] = {static_cast<std::int32_t>(packed & 0xFFFF),
                                static_cast<std::int32_t>(packed >> 16)};
  for (int i = 0; i < frames * 2; ++i) {
    // 65535 keeps a sample as it is; the division rounds towards zero.
    stereo[i] = static_cast<std::int16_t>(stereo[i] * gain[i & 1] / 65535);
  }
}

}  // namespace lirko
