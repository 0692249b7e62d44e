// Playlists written by earlier versions in the legacy code page, by this one
// in UTF-8 where a name needs it, and both in one file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_dialogs.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_text_codes.h"
#include "fakes/param_names.h"
#include "platform/portable/portable_profile.h"
#include "playlist/playlist_file.h"

namespace lirko {
namespace {

struct CodeCase {
  const char* name;
  bool utf8Active;
  const char* eol;
};

constexpr const char* kList = "C:\\LISTS\\mix.lpl";
// The fake's legacy code page is Latin-1.
constexpr const char* kCafeUtf8 = "Caf\xC3\xA9.spc";
constexpr const char* kFolderUtf8 = "C:\\M\xC3\xBAsica\\";
constexpr const char* kJapaneseUtf8 = "\xE6\x97\xA5\xE6\x9C\xAC.spc";

class PlaylistCodeTest : public ::testing::TestWithParam<CodeCase> {
 protected:
  PlaylistCodeTest() {
    codes.activeIsUtf8 = GetParam().utf8Active;
    services.files = &fs;
    services.profiles = &profiles;
    services.dialogs = &dialogs;
    services.codes = &codes;
    fs.AddFolder("C:\\LISTS");
    fs.AddFile(Active(kFolderUtf8) + Active(kCafeUtf8), "song");
    fs.AddFile("C:\\ZIPS\\pack.zip", "archive");
  }
  std::string Active(const std::string& utf8) { return *codes.ActiveFromUtf8(utf8); }
  std::string Lines(std::initializer_list<std::string> lines) const {
    std::string out;
    for (const std::string& line : lines) out += line + GetParam().eol;
    return out;
  }

  testing::FakeFileSystem fs;
  testing::FakeTextCodes codes;
  PortableProfileFiles profiles{fs, &codes};
  testing::FakeDialogs dialogs;
  Services services;
};

TEST_P(PlaylistCodeTest, LegacyAndUtf8LinesReadIntoTheActiveCodePage) {
  fs.AddFile(kList, Lines({"[Queue]", "Queue0=Path=C:\\M\xFAsica\\;Filename=Caf\xE9.spc;Dur=90;ZF=",
                           "Queue1=Path=C:\\M\xC3\xBAsica\\;Filename=Caf\xC3\xA9.spc;Dur=91;ZF=",
                           "Queue2=Path=\\;Filename=d\xE9j\xE0.spc;Dur=92;ZF=C:\\ZIPS\\pack.zip"}));
  const std::vector<QueueEntry> expected = {
      {Active(kFolderUtf8), Active(kCafeUtf8), 90, ""},
      {Active(kFolderUtf8), Active(kCafeUtf8), 91, ""},
      {"\\", Active("d\xC3\xA9j\xC3\xA0.spc"), 92, "C:\\ZIPS\\pack.zip"},
  };
  EXPECT_EQ(ReadPlaybackQueue(services, kList), expected);
  // The checking reader finds the songs by those names.
  EXPECT_EQ(ReadQueue(services, kList), expected);
  const EditorQueue editor = ReadEditorQueue(services, kList);
  EXPECT_EQ(editor.usable, expected);
  EXPECT_TRUE(editor.held.empty());
}

TEST_P(PlaylistCodeTest, EachLineIsSavedInTheLegacyCodePageWhereItHoldsItsNames) {
  const std::string before = Lines({"; made by hand, r\xE9vis\xE9", "[Other]", "Note=\xE9t\xE9", "[Queue]",
                                    "Queue0=old", "Queue1=old", "Queue2=old"});
  fs.AddFile(kList, before);
  std::vector<QueueEntry> entries = {{Active(kFolderUtf8), Active(kCafeUtf8), 90, ""},
                                     {"\\", Active("d\xC3\xA9j\xC3\xA0.spc"), 92, "C:\\ZIPS\\pack.zip"}};
  std::string queue0 = "Queue0=Path=C:\\M\xFAsica\\;Filename=Caf\xE9.spc;Dur=90;ZF=";
  std::string queue1 = "Queue1=Path=\\;Filename=d\xE9j\xE0.spc;Dur=92;ZF=C:\\ZIPS\\pack.zip";
  std::string queue2 = "Queue2=";
  if (GetParam().utf8Active) {
    // A name the legacy code page cannot hold: that line goes in UTF-8.
    entries.push_back({"C:\\J\\", kJapaneseUtf8, 93, ""});
    queue2 += "Path=C:\\J\\;Filename=" + std::string(kJapaneseUtf8) + ";Dur=93;ZF=";
  }
  ASSERT_TRUE(SaveQueue(services, kList, entries));
  EXPECT_EQ(fs.Contents(kList), Lines({"; made by hand, r\xE9vis\xE9", "[Other]", "Note=\xE9t\xE9", "[Queue]",
                                       queue0, queue1, queue2}));
  EXPECT_EQ(ReadPlaybackQueue(services, kList), entries);
  // Key by key (the road of files the system decodes) writes the same bytes.
  fs.AddFile(kList, before);
  ASSERT_TRUE(SaveQueueByKey(services, kList, entries));
  EXPECT_EQ(fs.Contents(kList), Lines({"; made by hand, r\xE9vis\xE9", "[Other]", "Note=\xE9t\xE9", "[Queue]",
                                       queue0, queue1, queue2}));
}

TEST_P(PlaylistCodeTest, HeldEntriesKeepTheirBytes) {
  const std::string gone = "Queue1=Path=E:\\Gon\xE9\\;Filename=\xE9.spc;Dur=20;ZF=";
  const std::string gone2 = "Queue2=Path=E:\\\xC3\xA9\\;Filename=x.spc;Dur=20;ZF=";
  const std::string text =
      Lines({"[Queue]", "Queue0=Path=C:\\M\xFAsica\\;Filename=Caf\xE9.spc;Dur=90;ZF=", gone, gone2});
  fs.AddFile(kList, text);
  EditorQueue queue = ReadEditorQueue(services, kList);
  ASSERT_EQ(queue.usable.size(), 1u);
  ASSERT_EQ(queue.held.size(), 2u);
  ASSERT_TRUE(SaveQueue(services, kList, queue.usable, {}, queue.held));
  // Written back in the legacy code page, which holds both.
  EXPECT_EQ(fs.Contents(kList),
            Lines({"[Queue]", "Queue0=Path=C:\\M\xFAsica\\;Filename=Caf\xE9.spc;Dur=90;ZF=", gone,
                   "Queue2=Path=E:\\\xE9\\;Filename=x.spc;Dur=20;ZF="}));
}

TEST_P(PlaylistCodeTest, AFileMarkedAsUtf8StaysUtf8) {
  fs.AddFile(kList,
             "\xEF\xBB\xBF" +
                 Lines({"[Queue]", "Queue0=Path=C:\\M\xC3\xBAsica\\;Filename=Caf\xC3\xA9.spc;Dur=90;ZF="}));
  std::vector<QueueEntry> entries = ReadPlaybackQueue(services, kList);
  ASSERT_EQ(entries, (std::vector<QueueEntry>{{Active(kFolderUtf8), Active(kCafeUtf8), 90, ""}}));
  entries[0].Dur = 95;
  ASSERT_TRUE(SaveQueue(services, kList, entries));
  EXPECT_EQ(fs.Contents(kList),
            "\xEF\xBB\xBF" +
                Lines({"[Queue]", "Queue0=Path=C:\\M\xC3\xBAsica\\;Filename=Caf\xC3\xA9.spc;Dur=95;ZF="}));
}

const CodeCase kCodeCases[] = {
    {"legacy active CRLF", false, "\r\n"},
    {"legacy active LF", false, "\n"},
    {"utf8 active CRLF", true, "\r\n"},
    {"utf8 active LF", true, "\n"},
};

INSTANTIATE_TEST_SUITE_P(Files, PlaylistCodeTest, ::testing::ValuesIn(kCodeCases), testing::CaseName());

}  // namespace
}  // namespace lirko
