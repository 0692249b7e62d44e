// libFuzzer target: a profile text and a batch of writes. The one-pass batch
// must give the bytes of one write after another; each write of a plain name
// reads back; no other key changes; no blank line is lost or made.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/portable/portable_profile.h"

namespace {

using lirko::fuzz::Check;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// What a read of a written value gives: cut at NUL, blanks off, one pair of
// quotes off.
std::string ReadForm(std::string_view value) {
  value = Trim(value.substr(0, value.find('\0')));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

// Names of letters, digits and inner blanks: they read back as one key.
bool PlainName(std::string_view name) {
  if (Trim(name).empty()) return false;
  for (const char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' '))
      return false;
  }
  return true;
}

bool OneLine(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return out;
}

std::size_t BlankLines(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t blanks = 0;
  for (const auto& line : lirko::fuzz::LinesOf(text)) blanks += Trim(line.text).empty();
  return blanks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  static const char* const kSections[] = {"S", "s", " S ", "T", "Queue", ""};
  const std::string section =
      in.ConsumeBool() ? kSections[in.ConsumeIntegralInRange<int>(0, 5)] : in.ConsumeRandomLengthString(8);
  std::vector<lirko::ProfileWrite> writes(in.ConsumeIntegralInRange<int>(0, 8));
  for (auto& w : writes) {
    w.key = in.ConsumeRandomLengthString(8);
    w.value = in.ConsumeRandomLengthString(16);
  }
  const std::string text = in.ConsumeRemainingBytesAsString();

  std::string oneByOne = text;
  for (const auto& w : writes) oneByOne = lirko::ProfileUpdate(oneByOne, section, w.key, w.value);
  const std::string batch = lirko::ProfileUpdateAll(text, section, writes);
  Check(batch == oneByOne, "the batch gives other bytes than one write after another");

  if (!PlainName(section)) return 0;
  bool allPlain = true;
  for (const auto& w : writes) allPlain = allPlain && PlainName(w.key) && OneLine(w.value);
  if (!allPlain) return 0;
  // The last value of each key reads back.
  for (std::size_t i = 0; i < writes.size(); ++i) {
    bool later = false;
    for (std::size_t j = i + 1; j < writes.size(); ++j)
      later = later || Upper(Trim(writes[j].key)) == Upper(Trim(writes[i].key));
    if (later) continue;
    Check(lirko::ProfileLookup(batch, section, writes[i].key) == ReadForm(writes[i].value),
          "a written value does not read back");
  }
  // Every other key of the section keeps its value, and other sections too.
  for (const char* other : {section.c_str(), "Other"}) {
    const bool same = Upper(Trim(other)) == Upper(Trim(section));
    for (const auto& entry : lirko::ProfileSection(text, other)) {
      bool written = false;
      for (const auto& w : writes) written = written || (same && Upper(Trim(w.key)) == Upper(entry.name));
      if (written || entry.name.empty()) continue;
      Check(lirko::ProfileLookup(batch, other, std::string(entry.name)) ==
                lirko::ProfileLookup(text, other, std::string(entry.name)),
            "a key not written changed");
    }
  }
  Check(BlankLines(batch) == BlankLines(text), "a blank line was lost or made");
  return 0;
}
