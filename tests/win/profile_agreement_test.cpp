// Our profile reader and writer against the system's own profile functions,
// on the same real files. Where the system's writer rewrites lines it did not
// need to touch, ours keeps them: those cases are named and checked for that.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/portable/portable_profile.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_profile.h"
#include "win/profile_folder.h"

namespace lirko {
namespace {

using namespace std::string_literals;
using testing::ProfileFolder;
using testing::Show;

constexpr std::size_t kBuffer = 2560;

struct Probe {
  const char* section;
  const char* key;
};

struct Write {
  const char* section;
  const char* key;
  const char* value;
};

std::vector<std::string> LineTexts(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t stop = text.find_first_of("\r\n", at);
    lines.push_back(text.substr(at, stop == std::string::npos ? std::string::npos : stop - at));
    if (stop == std::string::npos) break;
    at = stop + (text.compare(stop, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

// True when result is original with at most one line changed and at most two
// added, every other line's text the same and in order.
::testing::AssertionResult KeepsOtherLines(const std::string& original, const std::string& result) {
  const auto a = LineTexts(original);
  const auto b = LineTexts(result);
  std::vector<std::vector<std::size_t>> lcs(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
  for (std::size_t i = a.size(); i-- > 0;) {
    for (std::size_t j = b.size(); j-- > 0;) {
      lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    }
  }
  const std::size_t kept = lcs[0][0];
  if (kept + 1 < a.size() || b.size() > kept + 2) {
    return ::testing::AssertionFailure()
           << "lines lost or rewritten: '" << Show(original) << "' became '" << Show(result) << "'";
  }
  // New lines take the file's own line end.
  if (original.find('\r') == std::string::npos && original.find('\n') != std::string::npos &&
      result.find('\r') != std::string::npos) {
    return ::testing::AssertionFailure() << "CR added to an LF file: '" << Show(result) << "'";
  }
  return ::testing::AssertionSuccess();
}

class ProfileAgreement : public ::testing::Test {
 protected:
  std::string ReadFile(const std::string& path) { return fs.ReadWholeFile(path); }

  // Both writers on copies of one text; then the system's reader must find
  // the same values in both results.
  void CheckWrite(const std::string& name, const std::string& text, const Write& w,
                  const std::vector<Probe>& probes, const char* partRuleWins) {
    const std::string theirs = folder.NewFile(text);
    const std::string ours = folder.NewFile(text);
    ASSERT_EQ(system.Write(theirs, w.section, w.key, w.value), 0u) << name;
    ASSERT_EQ(portable.Write(ours, w.section, w.key, w.value), 0u) << name;
    const std::string theirText = ReadFile(theirs);
    const std::string ourText = ReadFile(ours);
    std::vector<Probe> all = probes;
    all.push_back({w.section, w.key});
    for (const Probe& p : all) {
      EXPECT_EQ(system.Read(ours, p.section, p.key, kBuffer), system.Read(theirs, p.section, p.key, kBuffer))
          << name << ": [" << p.section << "] " << p.key << " after writing [" << w.section << "] " << w.key
          << "\n ours:   '" << Show(ourText) << "'\n theirs: '" << Show(theirText) << "'";
    }
    if (partRuleWins == nullptr || ourText == text) {
      // A write that changes nothing leaves the file alone in both.
      EXPECT_EQ(Show(ourText), Show(theirText)) << name << ": [" << w.section << "] " << w.key;
    } else {
      // The system's writer rewrites other lines here; ours must not.
      EXPECT_NE(ourText, theirText) << name << ": no longer differs (" << partRuleWins << ")";
    }
    EXPECT_TRUE(KeepsOtherLines(text, ourText)) << name << " (" << (partRuleWins ? partRuleWins : "") << ")";
  }

  ProfileFolder folder;
  win32::Win32FileSystem fs;
  win32::Win32ProfileFiles system;
  PortableProfileFiles portable{fs};
};

struct FileCase {
  const char* name;
  std::string text;
  std::vector<Probe> probes;
  std::vector<Write> writes;
  const char* partRuleWins;  // why our bytes differ from the system writer's, or nullptr
};

const std::vector<Probe> kCommonProbes = {{"S", "Key"}, {"s", "KEY"}, {"S", "Missing"},  {"T", "Key"},
                                          {"T", "B"},   {"S", "A"},   {"Missing", "Key"}};
const std::vector<Write> kCommonWrites = {{"S", "Key", "new"},
                                          {"s", "key", "  new  "},
                                          {"S", "Added", "x"},
                                          {"NewSection", "K", "v"},
                                          {"T", "B", "2"}};

std::vector<FileCase> FileCases() {
  return {
      {"plain", "[S]\r\nKey=Value\r\nA=1\r\n[T]\r\nB=b\r\n", {}, kCommonWrites, nullptr},
      {"blanks around",
       "  [ S ]  \r\n  Key  =   spaced value \t \r\n\tA = 1\r\n",
       {},
       kCommonWrites,
       "the system writer strips blanks from every line"},
      {"blank lines",
       "[S]\r\nKey=v\r\n\r\n\r\n[T]\r\nB=1\r\n\r\n",
       {},
       kCommonWrites,
       "the system writer drops blank lines"},
      {"comments",
       "; head\r\n[S]\r\n;Key=commented\r\nKey=real\r\n# hash\r\n",
       {{"S", ";Key"}, {"S", "# hash"}},
       kCommonWrites,
       nullptr},
      {"lines without equals",
       "[S]\r\nNoEquals\r\nKey=1\r\nKey\r\n",
       {{"S", "NoEquals"}},
       kCommonWrites,
       nullptr},
      {"duplicate keys", "[S]\r\nKey=first\r\nKEY=second\r\n", {}, kCommonWrites, nullptr},
      {"duplicate sections",
       "[S]\r\nKey=first\r\n[T]\r\nX=1\r\n[s]\r\nKey=second\r\nOther=o\r\n",
       {{"S", "Other"}},
       kCommonWrites,
       nullptr},
      {"quotes",
       "[S]\r\nKey=\"quoted\"\r\nA='single'\r\nB=\"half\r\nC=\"in\"side\"\r\nD=\"\r\nE=\"\"\r\n",
       {{"S", "B"}, {"S", "C"}, {"S", "D"}, {"S", "E"}},
       kCommonWrites,
       nullptr},
      {"LF only",
       "[S]\nKey=lf\nA=1\n[T]\nB=2\n",
       {},
       kCommonWrites,
       "the system writer turns every line end into CR LF"},
      {"CR only",
       "[S]\rKey=cr\rA=1\r[T]\rB=2\r",
       {},
       kCommonWrites,
       "the system writer turns every line end into CR LF"},
      {"CR first, then LF",
       "[S]\rKey=v\n\n[T]\nB=2\n",
       {},
       kCommonWrites,
       "the system writer turns every line end into CR LF"},
      {"no line end at all", "[S]\r\nA=1\r\nKey=noend", {}, {{"S", "Key", "x"}, {"T", "B", "2"}}, nullptr},
      {"no line end, other section",
       "[S]\r\nKey=1\r\n[T]\r\nB=noend",
       {},
       {{"S", "Key", "x"}},
       "the system writer ends the last line"},
      {"NUL bytes",
       "[S]\r\nKey=a\0b\r\nK\0junk=c\r\nA=1\0\r\n[T\0]\r\nB=2\r\n"s,
       {{"S", "K"}},
       kCommonWrites,
       "the system writer cuts lines at a NUL"},
      {"keys before sections",
       "Key=top\r\n[S]\r\nKey=s\r\n",
       {{"", "Key"}},
       {{"", "Key", "x"}, {"", "New", "y"}},
       nullptr},
      {"odd headers",
       "[S]junk\r\nKey=1\r\n[a]b]\r\nK=2\r\n[T\r\nB=3\r\n",
       {{"a]b", "K"}, {"a", "K"}},
       {{"S", "Key", "x"}, {"a]b", "K", "y"}},
       "the system writer drops text after a header"},
      {"UTF-8 mark", "\xEF\xBB\xBF[S]\r\nKey=bom\r\n", {}, kCommonWrites, nullptr},
      {"empty file", "", {}, kCommonWrites, nullptr},
      {"blank-only file", "\r\n  \r\n", {}, {{"S", "Key", "x"}}, "the system writer drops blank lines"},
      {"no line ends, one long line", std::string(100000, 'q'), {}, {{"S", "Key", "x"}}, nullptr},
      {"long value",
       "[S]\r\nKey=" + std::string(3000, 'x') + "\r\nA=" + std::string(2559, 'y') + "\r\n",
       {},
       {{"S", "A", "z"}, {"S", "Key", "short"}},
       nullptr},
  };
}

TEST_F(ProfileAgreement, ReadsAgreeOnEveryFile) {
  for (const FileCase& c : FileCases()) {
    const std::string path = folder.NewFile(c.text);
    std::vector<Probe> probes = kCommonProbes;
    probes.insert(probes.end(), c.probes.begin(), c.probes.end());
    for (const Probe& p : probes) {
      for (const std::size_t size : {kBuffer, std::size_t{1}, std::size_t{2}, std::size_t{4}}) {
        EXPECT_EQ(Show(portable.Read(path, p.section, p.key, size)),
                  Show(system.Read(path, p.section, p.key, size)))
            << c.name << ": [" << p.section << "] " << p.key << " buffer " << size;
      }
    }
  }
}

TEST_F(ProfileAgreement, WritesAgreeOnEveryFile) {
  for (const FileCase& c : FileCases()) {
    for (const Write& w : c.writes) CheckWrite(c.name, c.text, w, c.probes, c.partRuleWins);
  }
}

// Generated variations of one small file: line ends, blanks, quotes, case,
// blank lines between sections and the last line end.
TEST_F(ProfileAgreement, GeneratedVariationsAgree) {
  const char* eols[] = {"\r\n", "\n", "\r"};
  const char* blanks[] = {"", "  ", "\t"};
  for (const char* eol : eols) {
    for (const char* blank : blanks) {
      for (const bool quotes : {false, true}) {
        for (const bool flipCase : {false, true}) {
          for (const bool blankLines : {false, true}) {
            for (const bool finalEol : {false, true}) {
              const std::string b = blank;
              const std::string q = quotes ? "\"" : "";
              std::string text = b + "[" + (flipCase ? "alpha" : "Alpha") + "]" + eol;
              text += b + (flipCase ? "ONE" : "One") + b + "=" + b + q + "1" + q + b + eol;
              text += "Two=" + q + "two words" + q + eol;
              if (blankLines) text += eol;
              text += b + "[Beta]" + b + eol + "One=" + q + "b1" + q;
              if (finalEol) text += eol;
              const bool plainForm = std::string(eol) == "\r\n" && b.empty() && !blankLines;
              const std::string name = "eol " + Show(eol) + " blank '" + Show(b) + "' quotes " +
                                       std::to_string(quotes) + " case " + std::to_string(flipCase) +
                                       " blank lines " + std::to_string(blankLines) + " final eol " +
                                       std::to_string(finalEol);
              const std::vector<Probe> probes = {
                  {"Alpha", "One"}, {"ALPHA", "two"}, {"Beta", "One"}, {"Beta", "Two"}, {"Gamma", "One"}};
              const std::string path = folder.NewFile(text);
              for (const Probe& p : probes) {
                EXPECT_EQ(portable.Read(path, p.section, p.key, kBuffer),
                          system.Read(path, p.section, p.key, kBuffer))
                    << name << ": [" << p.section << "] " << p.key;
              }
              for (const Write& w : {Write{"Alpha", "one", "x"}, Write{"alpha", "Three", "3"},
                                     Write{"Beta", "One", "y"}, Write{"Gamma", "G", "g"}}) {
                // A write that ends the last line itself leaves nothing for the two to differ on.
                const bool endsLastLine =
                    std::string(w.section) != "Alpha" && std::string(w.section) != "alpha";
                const bool sameBytes = plainForm && (finalEol || endsLastLine);
                CheckWrite(
                    name, text, w, probes,
                    sameBytes ? nullptr : "the system writer rewrites blanks, blank lines or line ends");
              }
            }
          }
        }
      }
    }
  }
}

TEST_F(ProfileAgreement, QuotedValueFillingTheBuffer) {
  // The system reader here drops the last character of a quoted value that
  // exactly fills the buffer; ours returns what the buffer holds, bufferSize - 1.
  const std::string path = folder.NewFile("[S]\r\nKey=\"" + std::string(kBuffer - 1, 'a') + "\"\r\n");
  EXPECT_EQ(portable.Read(path, "S", "Key", kBuffer), std::string(kBuffer - 1, 'a'));
  const std::string theirs = system.Read(path, "S", "Key", kBuffer);
  EXPECT_EQ(theirs, std::string(theirs.size(), 'a'));
  EXPECT_GE(theirs.size(), kBuffer - 2);
}

TEST_F(ProfileAgreement, HugeFileReadAndWritten) {
  const std::string text = "[S]\r\nA=1\r\n" + std::string(20 << 20, 'z') + "\r\n[T]\r\nB=2\r\n";
  CheckWrite("huge", text, {"T", "B", "3"}, {{"S", "A"}}, nullptr);
}

}  // namespace
}  // namespace lirko
