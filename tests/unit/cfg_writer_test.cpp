#include "core/cfg_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_file_system.h"
#include "fakes/param_names.h"
#include "platform/portable/portable_profile.h"

namespace lirko {
namespace {

using namespace std::string_literals;

constexpr const char* kIni = "C:\\WINDOWS\\PemberfoldPlugins.ini";
constexpr const char* kCfg = "C:\\SPC\\spcplay.cfg";
const std::string kWriteFailed = "Windows config write failed! Error: ";

class CfgWriterTest : public ::testing::Test {
 protected:
  CfgWriterTest() {
    services.files = &fs;
    services.profiles = &profile;
    services.dialogs = &dialogs;
    fs.AddFolder("C:\\WINDOWS");
    fs.AddFolder("C:\\SPC");
  }

  CfgWriter Store(const std::string& file, std::int16_t kind, const std::string& section = "VAROzoriv") {
    CfgWriter store(services);
    store.Filename = file;
    store.ConfigType = kind;
    store.Header = section;
    return store;
  }

  std::string Get(CfgWriter& store, const std::string& key) {
    store.KeyName = key;
    store.KeyData = "stale";
    store.GetData();
    return store.KeyData;
  }

  void Put(CfgWriter& store, const std::string& key, const std::string& value) {
    store.KeyName = key;
    store.KeyData = value;
    store.WriteData();
  }

  testing::FakeFileSystem fs;
  PortableProfileFiles profile{fs};
  testing::FakeDialogs dialogs;
  Services services;
};

// No value may write lines of its own into a settings or player file.
TEST_F(CfgWriterTest, ValuesWithLineBreaksAreNotWritten) {
  struct Case {
    std::int16_t kind;
    const char* file;
    const char* before;
  };
  for (const Case& c : {Case{CfgWriter::kProfile, kIni, "[VAROzoriv]\r\nRecentPath=C:\\\r\n"},
                        Case{CfgWriter::kFlat, kCfg, "RecentPath = C:\\\r\n"}}) {
    for (const char* value : {"C:\\x\r\nInjected=1", "a\nb", "a\rb"}) {
      fs.AddFile(c.file, c.before);
      dialogs.shown.clear();
      CfgWriter store = Store(c.file, c.kind);
      Put(store, "RecentPath", value);
      EXPECT_EQ(fs.Contents(c.file), c.before) << c.kind;
      ASSERT_EQ(dialogs.shown.size(), 1u) << c.kind;
      EXPECT_NE(dialogs.shown[0].text.find("line break"), std::string::npos);
    }
  }
}

TEST_F(CfgWriterTest, MissingOrUnnamedFileReadsEmptyWithoutMessage) {
  for (const std::int16_t kind : {CfgWriter::kProfile, CfgWriter::kFlat, CfgWriter::kRemoveKey}) {
    for (const std::string name : {"", "C:\\WINDOWS\\missing.ini"}) {
      CfgWriter store = Store(name, kind);
      EXPECT_EQ(Get(store, "Player0"), "") << kind << " " << name;
    }
  }
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(CfgWriterTest, ProfileReadStopsAt2559Characters) {
  fs.AddFile(kIni, "[VAROzoriv]\r\nLong=" + std::string(3000, 'a') + "\r\n");
  CfgWriter store = Store(kIni, CfgWriter::kProfile);
  EXPECT_EQ(Get(store, "Long"), std::string(2559, 'a'));
}

TEST_F(CfgWriterTest, LongValueWarnsThenIsStored) {
  struct Case {
    std::size_t length;
    bool warns;
  };
  for (const Case c : {Case{1024, false}, Case{1025, true}, Case{100000, true}}) {
    dialogs.shown.clear();
    CfgWriter store = Store(kIni, CfgWriter::kProfile);
    Put(store, "Long", std::string(c.length, 'b'));
    ASSERT_EQ(dialogs.shown.size(), c.warns ? 1u : 0u) << c.length;
    if (c.warns) {
      EXPECT_EQ(
          dialogs.shown[0].text,
          "The length of a string that was to be written exceeded 1024 bytes, you may loose some data.");
      EXPECT_EQ(dialogs.shown[0].flags, 16u);
      EXPECT_EQ(dialogs.shown[0].title, "Limitations");
    }
    EXPECT_EQ(ProfileLookup(fs.Contents(kIni), "VAROzoriv", "Long"), std::string(c.length, 'b'));
  }
}

TEST_F(CfgWriterTest, OneValueUnderSeveralKeys) {
  CfgWriter store = Store(kIni, CfgWriter::kProfile);
  store.KeyData = "C:\\songs\\a.lpl";
  store.KeyName = "CurrentQueue";
  store.WriteData();
  store.KeyName = "RecentQueueFile";
  store.WriteData();
  EXPECT_EQ(fs.Contents(kIni),
            "[VAROzoriv]\r\nCurrentQueue=C:\\songs\\a.lpl\r\nRecentQueueFile=C:\\songs\\a.lpl\r\n");
  EXPECT_EQ(Get(store, "currentqueue"), "C:\\songs\\a.lpl");
}

TEST_F(CfgWriterTest, OtherKindsDoNothing) {
  const std::string before = "[VAROzoriv]\r\nKey=1\r\nKey = 1\r\n";
  for (const std::int16_t kind : {std::int16_t{2}, std::int16_t{7}, std::int16_t{-1}, std::int16_t{32767}}) {
    fs.AddFile(kIni, before);
    const int writesBefore = fs.writes;
    CfgWriter store = Store(kIni, kind);
    EXPECT_EQ(Get(store, "Key"), "") << kind;
    Put(store, "Key", "2");
    EXPECT_EQ(fs.Contents(kIni), before) << kind;
    EXPECT_EQ(fs.writes, writesBefore) << kind;
  }
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(CfgWriterTest, RemoveKeyKindRefusesToRead) {
  fs.AddFile(kIni, "[VAROzoriv]\r\nKey=1\r\n");
  CfgWriter store = Store(kIni, CfgWriter::kRemoveKey);
  EXPECT_EQ(Get(store, "Key"), "");
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Can't get data while set to remove a key!");
}

struct FlatWriteCase {
  const char* name;
  std::optional<std::string> before;  // nullopt: no file
  const char* key;
  const char* value;
  std::string after;
};

class FlatWriteTest : public CfgWriterTest, public ::testing::WithParamInterface<FlatWriteCase> {};

TEST_P(FlatWriteTest, ComposesTheFile) {
  const FlatWriteCase& c = GetParam();
  if (c.before) fs.AddFile(kCfg, *c.before);
  CfgWriter store = Store(kCfg, CfgWriter::kFlat);
  Put(store, c.key, c.value);
  EXPECT_EQ(fs.Contents(kCfg), c.after);
}

const FlatWriteCase kFlatWrites[] = {
    {"missing file", std::nullopt, "SoundRate", "32000", "SoundRate = 32000\r\n"},
    {"other case no blanks", "soundrate=22050\r\nStereo = 1\r\n", "SoundRate", "32000",
     "SoundRate = 32000\r\nStereo = 1\r\n"},
    {"new key last", "Stereo = 1\r\nVolume = 60\r\n", "SoundRate", "5",
     "Stereo = 1\r\nVolume = 60\r\nSoundRate = 5\r\n"},
    {"trailing empty lines", "Stereo = 1\r\n\r\n\r\n\r\n", "Volume", "60",
     "Stereo = 1\r\n\r\n\r\n\r\nVolume = 60\r\n"},
    {"replace before empty lines", "Stereo = 1\r\n\r\n\r\n", "Stereo", "0", "Stereo = 0\r\n"},
    {"last line without line end", "Stereo = 1", "Volume", "60", "Stereo = 1\r\nVolume = 60\r\n"},
    {"replace last line without end", "Volume = 10\r\nStereo = 1", "Stereo", "0",
     "Volume = 10\r\nStereo = 0\r\n"},
    {"text before the key makes another key", "# SoundRate = 1\r\n", "SoundRate", "2",
     "# SoundRate = 1\r\nSoundRate = 2\r\n"},
    {"key inside a longer word is another key", "MasterVolume = 100\r\nVolume = 50\r\n", "Volume", "60",
     "MasterVolume = 100\r\nVolume = 60\r\n"},
    {"blanks before the key stay", "\tVolume = 50\r\n", "Volume", "60", "\tVolume = 60\r\n"},
    {"LF line ends kept", "Stereo = 1\nVolume = 50\nRate = 3\n", "Volume", "60",
     "Stereo = 1\nVolume = 60\nRate = 3\n"},
    {"CR line ends kept", "Stereo = 1\rVolume = 50\rRate = 3\r", "Volume", "60",
     "Stereo = 1\rVolume = 60\rRate = 3\r"},
    {"mixed line ends kept", "A = 1\r\nVolume = 50\nB = 2\r", "volume", "60",
     "A = 1\r\nvolume = 60\nB = 2\r"},
    {"LF file gets an LF line", "Stereo = 1\n", "Volume", "60", "Stereo = 1\nVolume = 60\n"},
    {"LF file without last line end", "Stereo = 1\nRate = 3", "Volume", "60",
     "Stereo = 1\nRate = 3\nVolume = 60\n"},
    {"foreign lines kept", "; written elsewhere\r\n\tsetgui = 1\r\n\r\nsetdump=0\r\n", "seturate", "100",
     "; written elsewhere\r\n\tsetgui = 1\r\n\r\nsetdump=0\r\nseturate = 100\r\n"},
    {"empty value", "Volume = 60\r\n", "Volume", "", "Volume = \r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FlatWriteTest, ::testing::ValuesIn(kFlatWrites), testing::CaseName());

TEST_F(CfgWriterTest, FlatRead) {
  struct Case {
    std::string text;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"SoundRate = 32000\r\n", "SoundRate", "32000"},
      {"soundrate=22050\r\n", "SoundRate", "22050"},
      {"Volume =   60   \r\nStereo = 1\r\n", "volume", "60"},
      {"Stereo = 1", "Stereo", "1"},
      {"Stereo = 1\r\n", "Volume", ""},
      {"Volume\r\nStereo = 1\r\n", "Volume", ""},
      // " =" beats "=" beats the bare key, wherever each occurs
      {"Volume\r\nVolume=1\r\nVolume = 2\r\n", "Volume", "2"},
      // Whole keys, each line by its own end.
      {"MasterVolume = 100\r\nVolume = 50\r\n", "Volume", "50"},
      {"# Volume = 1\r\n", "Volume", ""},
      {"Volume = 50\nStereo = 1\n", "Volume", "50"},
      {"Volume = 50\rStereo = 1\r", "Volume", "50"},
      {"Stereo = 1\nVolume\nVolume2 = 3\n", "Volume", ""},
  };
  for (const Case& c : cases) {
    fs.AddFile(kCfg, c.text);
    CfgWriter store = Store(kCfg, CfgWriter::kFlat);
    EXPECT_EQ(Get(store, c.key), c.expected) << c.text;
  }
}

TEST_F(CfgWriterTest, FlatWriteFailuresReachTheCaller) {
  struct Case {
    const char* name;
    std::string file;
    bool locked;
    bool readOnly;
    int error;
  };
  const std::string before = "Stereo = 1\r\n";
  for (const Case& c : {Case{"locked", kCfg, true, false, kErrPermissionDenied},
                        Case{"read-only", kCfg, false, true, kErrPermissionDenied},
                        Case{"missing folder", "C:\\NOPE\\spcplay.cfg", false, false, kErrPathNotFound}}) {
    if (!c.readOnly && !c.locked) {
      fs.Remove(kCfg);
    } else {
      fs.AddFile(c.file, before);
      fs.Find(c.file)->locked = c.locked;
      fs.Find(c.file)->readOnly = c.readOnly;
    }
    CfgWriter store = Store(c.file, CfgWriter::kFlat);
    try {
      Put(store, "Stereo", "0");
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.Number(), c.error) << c.name;
    }
    if (c.locked || c.readOnly) {
      EXPECT_EQ(fs.Contents(c.file), before) << c.name;
    } else {
      EXPECT_FALSE(fs.Exists(c.file)) << c.name;
    }
  }
}

TEST_F(CfgWriterTest, FlatWriteKeepsHiddenFile) {
  fs.AddFile(kCfg, "Stereo = 1\r\nVolume = 60\r\n");
  fs.Find(kCfg)->hidden = true;
  CfgWriter store = Store(kCfg, CfgWriter::kFlat);
  Put(store, "Stereo", "0");
  EXPECT_EQ(fs.Contents(kCfg), "Stereo = 0\r\nVolume = 60\r\n");
}

// Files a user or another program may leave behind: the store must read
// what it can, refuse what it cannot write, and lose nothing.
struct BadFileCase {
  const char* name;
  std::string text;
  const char* readKey;
  const char* expectedRead;
};

class BadProfileFileTest : public CfgWriterTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadProfileFileTest, ReadsWhatItCanAndKeepsTheRest) {
  const BadFileCase& c = GetParam();
  fs.AddFile(kIni, c.text);
  CfgWriter store = Store(kIni, CfgWriter::kProfile);
  EXPECT_EQ(Get(store, c.readKey), c.expectedRead);
  Put(store, "Written", "yes");
  EXPECT_TRUE(dialogs.shown.empty());
  const std::string after = fs.Contents(kIni);
  EXPECT_EQ(Get(store, "Written"), "yes");
  // Nothing of the old text is lost: it is all still there, in order.
  std::size_t at = 0;
  for (const std::string_view piece : {std::string_view(c.text).substr(0, c.text.size() / 2),
                                       std::string_view(c.text).substr(c.text.size() / 2)}) {
    at = after.find(piece, at);
    ASSERT_NE(at, std::string::npos) << c.name;
    at += piece.size();
  }
  // ...and what was added is no more than a header, the line and a line end.
  EXPECT_LE(after.size(), c.text.size() + std::string("\r\n[VAROzoriv]\r\nWritten=yes\r\n").size()) << c.name;
}

const BadFileCase kBadFiles[] = {
    {"huge", std::string(8 << 20, 'z') + "\r\n[VAROzoriv]\r\nPlayer0=C:\\spc\\spcplay.exe\r\n", "Player0",
     "C:\\spc\\spcplay.exe"},
    {"no line ends", std::string(1 << 20, 'q'), "Player0", ""},
    {"NUL bytes", "[VAROzoriv]\r\nPlayer0=C:\\a\0b\r\n\0\0\0\r\nPlayerNumber=2\r\n"s, "PlayerNumber", "2"},
    {"NUL cuts value", "[VAROzoriv]\r\nPlayer0=C:\\a\0b\r\n"s, "Player0", "C:\\a"},
    {"binary junk", "\x01\x02\xff[\x80]\r\n\x1a\x1a\r\n[VAROzoriv]\rPlayerNumber = 3\r", "PlayerNumber", "3"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadProfileFileTest, ::testing::ValuesIn(kBadFiles), testing::CaseName());

TEST_F(CfgWriterTest, RefusedProfileWriteIsReportedAndLosesNothing) {
  struct Case {
    const char* name;
    std::string file;
    bool locked;
    bool readOnly;
    std::string message;
    const char* read;  // a locked file cannot be read, a read-only one can
  };
  const std::string before = "[Plugin1]\r\nName=Lirko\r\n[VAROzoriv]\r\nPlayer0=C:\\a.exe\r\n";
  for (const Case& c : {Case{"locked", kIni, true, false, kWriteFailed + "5", ""},
                        Case{"read-only", kIni, false, true, kWriteFailed + "5", "C:\\a.exe"},
                        Case{"missing folder", "C:\\GONE\\x.ini", false, false, kWriteFailed + "3", ""}}) {
    dialogs.shown.clear();
    fs.AddFile(kIni, before);
    fs.Find(kIni)->locked = c.locked;
    fs.Find(kIni)->readOnly = c.readOnly;
    CfgWriter store = Store(c.file, CfgWriter::kProfile);
    EXPECT_EQ(Get(store, "Player0"), c.read) << c.name;
    Put(store, "Player0", "C:\\b.exe");
    ASSERT_EQ(dialogs.shown.size(), 1u) << c.name;
    EXPECT_EQ(dialogs.shown[0].text, c.message) << c.name;
    EXPECT_EQ(dialogs.shown[0].flags, 0u) << c.name;
    EXPECT_EQ(dialogs.shown[0].title, "") << c.name;
    EXPECT_EQ(fs.Contents(kIni), before) << c.name;
  }
}

}  // namespace
}  // namespace lirko
