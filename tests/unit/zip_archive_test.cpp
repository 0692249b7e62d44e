// The archive layer against archives made by the system's zip (checked
// against what its unzip says of them) and against hand-made hostile ones.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "core/error.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_file_system.h"
#include "playlist/zip_files.h"
#include "unit/zip_builder.h"

namespace lirko {
namespace {

using ::testing::ElementsAre;
using testing::FakeDialogs;
using testing::FakeFileSystem;
using testing::ReadHostFile;
using testing::ZipBuilder;
using testing::ZipMember;
using namespace unzip_code;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string Backslashed(std::string name) {
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

class ZipTest : public ::testing::Test {
 protected:
  ZipTest() {
    services.files = &files;
    services.dialogs = &dialogs;
    files.AddFolder("C:\\OUT");
  }

  int List(const std::string& archive) {
    return UnzipFiles(services, lists, archive, "", false, false, true, false, 0, 0);
  }
  int Extract(const std::string& archive, bool keepFolders, bool prompt = false, bool overwrite = false) {
    return UnzipFiles(services, lists, archive, "C:\\OUT", prompt, overwrite, false, keepFolders, 0, 0);
  }
  void AddArchive(const std::string& path, const std::string& bytes) { files.AddFile(path, bytes); }
  // Everything the fake holds that is not below C:\OUT and was not there before.
  std::set<std::string> WrittenOutside(const std::set<std::string>& before) const {
    std::set<std::string> out;
    for (const auto& p : files.PathsBelow("C:\\")) {
      if (before.count(p) == 0 && p.rfind("C:\\OUT\\", 0) != 0) out.insert(p);
    }
    return out;
  }

  FakeFileSystem files;
  FakeDialogs dialogs;
  Services services;
  ZipLists lists;
};

// ---- archives made by zip -------------------------------------------------

struct SystemArchive {
  const char* name;
  bool encrypted;
};

class SystemZipTest : public ZipTest, public ::testing::WithParamInterface<SystemArchive> {};

TEST_P(SystemZipTest, ListsAsUnzipAndUnpacksItsBytes) {
  const std::string base = std::string(LIRKO_ZIP_DATA) + "/" + GetParam().name;
  const std::string bytes = ReadHostFile(base + ".zip");
  ASSERT_FALSE(bytes.empty()) << base;
  AddArchive("C:\\A.ZIP", bytes);

  EXPECT_EQ(List("C:\\A.ZIP"), kOk);
  std::vector<std::string> expected;
  for (const auto& line : Lines(ReadHostFile(base + ".list"))) expected.push_back(Backslashed(line));
  if (expected.empty()) expected.push_back("");  // an archive without members lists one empty name
  EXPECT_EQ(lists.ZipEntryNames, expected);
  EXPECT_TRUE(dialogs.shown.empty());

  const int code = Extract("C:\\A.ZIP", true);
  EXPECT_EQ(code, GetParam().encrypted ? kEncrypted : kOk);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string& name = expected[i];
    if (name.empty() || name.back() == '\\') continue;
    const std::string target = "C:\\OUT\\" + name;
    if (GetParam().encrypted) {
      EXPECT_FALSE(files.Exists(target)) << name;
    } else {
      ASSERT_TRUE(files.Exists(target)) << name;
      EXPECT_EQ(files.Contents(target), ReadHostFile(base + ".d/" + std::to_string(i))) << name;
    }
  }
  if (GetParam().encrypted) {
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text,
              "Warning! Check that the zip file, and it's contents still exists! Unzip Error: 82");
  }
}

TEST_P(SystemZipTest, UnpacksFlatWithoutFolders) {
  const std::string base = std::string(LIRKO_ZIP_DATA) + "/" + GetParam().name;
  AddArchive("C:\\A.ZIP", ReadHostFile(base + ".zip"));
  if (GetParam().encrypted) {
    EXPECT_EQ(Extract("C:\\A.ZIP", false), kEncrypted);
    EXPECT_TRUE(files.PathsBelow("C:\\OUT").empty());
    return;
  }
  ASSERT_EQ(Extract("C:\\A.ZIP", false), kOk);
  const auto names = Lines(ReadHostFile(base + ".list"));
  std::set<std::string> expected;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].back() == '/') continue;
    const std::string flat =
        names[i].substr(names[i].rfind('/') == std::string::npos ? 0 : names[i].rfind('/') + 1);
    expected.insert(FakeFileSystem::Key("C:\\OUT\\" + flat));
    EXPECT_EQ(files.Contents("C:\\OUT\\" + flat), ReadHostFile(base + ".d/" + std::to_string(i)));
  }
  EXPECT_EQ(files.PathsBelow("C:\\OUT"), expected);  // no folders made
}

INSTANTIATE_TEST_SUITE_P(Archives, SystemZipTest,
                         ::testing::Values(SystemArchive{"deflated", false}, SystemArchive{"stored", false},
                                           SystemArchive{"empty", false}, SystemArchive{"password", true},
                                           SystemArchive{"streamed", false}, SystemArchive{"stdin64", false},
                                           SystemArchive{"unicode", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZipTest, ListingReadsOnlyTheDirectory) {
  std::string big(3 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 3);
  ZipBuilder b;
  b.Add({.name = "big.spc", .data = big, .method = 0}).Add({.name = "small.spc", .data = "x"});
  AddArchive("C:\\A.ZIP", b.Build());
  ASSERT_EQ(List("C:\\A.ZIP"), kOk);
  EXPECT_THAT(lists.ZipEntryNames, ElementsAre("big.spc", "small.spc"));
  EXPECT_LT(files.bytesRead, 70u * 1024);  // the end records' window and the directory
}

// A member's name may hold anything but NUL; one with a line break would
// write lines of its own into a playlist, so the listing leaves it out.
TEST_F(ZipTest, MembersWithControlCharactersAreRefusedWhenListed) {
  ZipBuilder b;
  b.Add({.name = "good.spc", .data = "g"})
      .Add({.name = "x.spc\r\nQueue1=Path=C:\\;Filename=evil.spc;Dur=9999", .data = "e"})
      .Add({.name = "tab\t.spc", .data = "t"})
      .Add({.name = "lf\n.spc", .data = "l"})
      .Add({.name = "b.spc", .data = "b"});
  AddArchive("C:\\A.ZIP", b.Build());
  ASSERT_EQ(List("C:\\A.ZIP"), kOk);
  EXPECT_THAT(lists.ZipEntryNames, ElementsAre("good.spc", "b.spc"));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Names refused");
  EXPECT_NE(dialogs.shown[0].text.find("3 names in C:\\A.ZIP"), std::string::npos) << dialogs.shown[0].text;
  EXPECT_NE(dialogs.shown[0].text.find("x.spc\\r\\nQueue1="), std::string::npos) << dialogs.shown[0].text;
  EXPECT_EQ(dialogs.shown[0].text.find_first_of("\t\n"), std::string::npos);
}

// ---- crafted archives -------------------------------------------------------

std::string Random(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (char& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return s;
}

TEST_F(ZipTest, ReadsZip64RecordsDataDescriptorsAndPrefixedArchives) {
  const std::string song = Random(200000, 3);
  struct Case {
    const char* what;
    ZipBuilder builder;
  };
  std::vector<Case> cases;
  {
    ZipBuilder b;
    b.zip64End = true;
    b.Add({.name = "set/a.spc", .data = song, .zip64 = true})
        .Add({.name = "b.spc", .data = "bee", .method = 0, .zip64 = true});
    cases.push_back({"zip64 sizes, offsets and end records", b});
  }
  {
    ZipBuilder b;
    b.Add({.name = "set/a.spc", .data = song, .dataDescriptor = true})
        .Add({.name = "b.spc", .data = "bee", .dataDescriptor = true, .zip64 = true});
    cases.push_back({"data descriptors", b});
  }
  {
    ZipBuilder b;
    b.prefix = Random(5000, 9);  // a self-extractor's program in front
    b.Add({.name = "set/a.spc", .data = song}).Add({.name = "b.spc", .data = "bee"});
    cases.push_back({"bytes in front", b});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files.Remove("C:\\OUT\\set\\a.spc");
    files.Remove("C:\\OUT\\b.spc");
    AddArchive("C:\\A.ZIP", c.builder.Build());
    EXPECT_EQ(List("C:\\A.ZIP"), kOk);
    EXPECT_THAT(lists.ZipEntryNames, ElementsAre("set\\a.spc", "b.spc"));
    EXPECT_EQ(Extract("C:\\A.ZIP", true), kOk);
    EXPECT_EQ(files.Contents("C:\\OUT\\set\\a.spc"), song);
    EXPECT_EQ(files.Contents("C:\\OUT\\b.spc"), "bee");
  }
  EXPECT_TRUE(dialogs.shown.empty());
}

struct Hostile {
  const char* what;
  std::vector<ZipMember> members;
  bool keepFolders;
  int code;
  std::vector<std::string> written;  // below C:\OUT, what must be there
};

std::vector<Hostile> HostileCases() {
  const std::string zeros(3 << 20, '\0');
  const std::string song = Random(1000, 5);
  std::vector<Hostile> cases = {
      {"parent folders kept", {{.name = "../../evil.spc", .data = "x"}}, true, kUnsafeName, {}},
      {"parent folders flattened",
       {{.name = "../../evil.spc", .data = "x"}},
       false,
       kOk,
       {"C:\\OUT\\EVIL.SPC"}},
      {"parent inside the path", {{.name = "a/../../evil.spc", .data = "x"}}, true, kUnsafeName, {}},
      {"backslash parents", {{.name = "..\\..\\evil.spc", .data = "x"}}, true, kUnsafeName, {}},
      {"absolute path", {{.name = "/windows/evil.spc", .data = "x"}}, true, kUnsafeName, {}},
      {"drive letter", {{.name = "C:\\windows\\evil.spc", .data = "x"}}, true, kUnsafeName, {}},
      {"drive letter flattened",
       {{.name = "C:\\windows\\evil.spc", .data = "x"}},
       false,
       kOk,
       {"C:\\OUT\\EVIL.SPC"}},
      {"drive-relative name", {{.name = "C:evil.spc", .data = "x"}}, false, kUnsafeName, {}},
      {"stream name", {{.name = "song.spc:hidden", .data = "x"}}, false, kUnsafeName, {}},
      {"device name", {{.name = "CON", .data = "x"}}, false, kUnsafeName, {}},
      {"device with extension", {{.name = "set/nul.spc", .data = "x"}}, false, kUnsafeName, {}},
      {"numbered device", {{.name = "com1.zs1", .data = "x"}}, true, kUnsafeName, {}},
      {"device as folder", {{.name = "aux/song.spc", .data = "x"}}, true, kUnsafeName, {}},
      {"trailing dots", {{.name = "...", .data = "x"}}, false, kUnsafeName, {}},
      {"control character", {{.name = "a\x01.spc", .data = "x"}}, false, kUnsafeName, {}},
      {"symbolic link",
       {{.name = "link.spc",
         .data = "/etc/passwd",
         .method = 0,
         .versionMadeBy = 0x031E,
         .externalAttributes = 0120777u << 16}},
       false,
       kUnsafeName,
       {}},
      {"declared size over the limit",
       {{.name = "bomb.spc",
         .data = "x",
         .method = 0,
         .uncompressedSize = 300ull << 20,
         .compressedSize = 300ull << 20}},
       false,
       kTooLarge,
       {}},
      {"declared ratio over 1000",
       {{.name = "bomb.spc", .data = zeros, .uncompressedSize = 3ull << 20}},
       false,
       kTooLarge,
       {}},
      {"more data than declared",
       {{.name = "bomb.spc", .data = zeros, .uncompressedSize = 1000}},
       false,
       kDamaged,
       {}},
      {"actual ratio over 1000 behind a lying compressed size",
       {{.name = "bomb.spc", .data = zeros, .compressedSize = 1u << 20},
        {.name = "filler.spc", .data = Random((1u << 20) + 100, 2), .method = 0}},
       false,
       kTooLarge,
       {}},
      {"overlapping members",
       {{.name = "a.spc", .data = song, .method = 0},
        {.name = "b.spc", .data = song, .method = 0, .offset = 0}},
       false,
       kTooLarge,
       {"C:\\OUT\\A.SPC"}},
      {"corrupt CRC",
       {{.name = "a.spc", .data = song, .crc = 0x12345678u}, {.name = "b.spc", .data = "ok"}},
       false,
       kCrcMismatch,
       {"C:\\OUT\\B.SPC"}},
      {"compressed size running into the directory",
       {{.name = "a.spc", .data = song, .compressedSize = 100000}},
       false,
       kDamaged,
       {}},
      {"stored sizes that differ",
       {{.name = "a.spc", .data = song, .method = 0, .uncompressedSize = 10}},
       false,
       kDamaged,
       {}},
      {"local header offset past the data",
       {{.name = "a.spc", .data = song, .offset = 1u << 30}},
       false,
       kDamaged,
       {}},
      {"unsupported method", {{.name = "a.spc", .data = song, .method = 12}}, false, kUnsupportedMethod, {}},
      {"encrypted", {{.name = "a.spc", .data = song, .method = 0, .flags = 1}}, false, kEncrypted, {}},
  };
  return cases;
}

TEST_F(ZipTest, HostileMembersGiveTheirCodesAndWriteNothingOutside) {
  files.AddFolder("C:\\WINDOWS");
  files.AddFile("C:\\WINDOWS\\keep.txt", "keep");
  for (const Hostile& c : HostileCases()) {
    SCOPED_TRACE(c.what);
    for (const auto& p : files.PathsBelow("C:\\OUT")) files.Remove(p);
    ZipBuilder b;
    for (const auto& m : c.members) b.Add(m);
    AddArchive("C:\\A.ZIP", b.Build());
    const auto before = files.PathsBelow("C:\\");
    dialogs.shown.clear();

    EXPECT_EQ(Extract("C:\\A.ZIP", c.keepFolders), c.code);
    EXPECT_TRUE(WrittenOutside(before).empty());
    std::set<std::string> written;
    for (const auto& p : files.PathsBelow("C:\\OUT")) {
      if (files.Exists(p)) written.insert(p);
    }
    EXPECT_EQ(written, std::set<std::string>(c.written.begin(), c.written.end()));
    EXPECT_EQ(files.Contents("C:\\WINDOWS\\keep.txt"), "keep");
    ASSERT_EQ(dialogs.shown.size(), c.code == kOk ? 0u : 1u);
    if (c.code != kOk) {
      EXPECT_THAT(dialogs.shown[0].text, ::testing::EndsWith(": " + std::to_string(c.code)));
    }
  }
}

TEST_F(ZipTest, InflatingStopsAtTheDeclaredSize) {
  ZipBuilder b;
  b.Add({.name = "bomb.spc", .data = std::string(64u << 20, 'z'), .uncompressedSize = 100000});
  AddArchive("C:\\A.ZIP", b.Build());
  files.spaceLeft = 200000;  // a bomb unpacked past its declared size would fill this
  EXPECT_EQ(Extract("C:\\A.ZIP", false), kDamaged);
  EXPECT_FALSE(files.Exists("C:\\OUT\\bomb.spc"));
}

// Eight members of 250 MiB at about 980:1: each passes the member limits,
// together they would unpack 2 GB from a 2 MB archive.
const std::string& SpreadBomb() {
  static const std::string archive = [] {
    std::string chunk(1 << 20, '\0');
    for (std::size_t i = 0; i < chunk.size(); i += 32768) chunk[i] = static_cast<char>(((i * 7919) >> 5) | 1);
    const testing::PackedMember m = testing::DeflateRepeated(chunk, 250);
    ZipBuilder b;
    for (int i = 0; i < 8; ++i) {
      b.Add({.name = "set/part" + std::to_string(i) + ".spc",
             .crc = m.crc,
             .uncompressedSize = m.size,
             .packed = m.packed});
    }
    return b.Build();
  }();
  return archive;
}

TEST_F(ZipTest, ABombSpreadOverManyMembersIsRefusedBeforeWriting) {
  ASSERT_LT(SpreadBomb().size(), 3u << 20);
  AddArchive("C:\\A.ZIP", SpreadBomb());
  ASSERT_EQ(List("C:\\A.ZIP"), kOk);
  ASSERT_EQ(lists.ZipEntryNames.size(), 8u);
  files.spaceLeft = 64u << 20;  // whatever got written would show here
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "folders kept" : "flat");
    dialogs.shown.clear();
    EXPECT_EQ(Extract("C:\\A.ZIP", keep), kTooLarge);
    EXPECT_TRUE(files.PathsBelow("C:\\OUT").empty());
    EXPECT_EQ(*files.spaceLeft, 64u << 20);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_THAT(dialogs.shown[0].text, ::testing::EndsWith(": 14"));
  }
  // One member alone is within the total: what stops it now is the room
  // the disk reports (kept small here, so nothing of it is held in memory).
  files.freeSpace = 100u << 20;
  dialogs.shown.clear();
  lists.IncludeList[0] = "set/part3.spc";
  EXPECT_EQ(UnzipFiles(services, lists, "C:\\A.ZIP", "C:\\OUT", false, false, false, false, 1, 0),
            kWriteFailed);
  EXPECT_TRUE(files.PathsBelow("C:\\OUT").empty());
  EXPECT_EQ(*files.spaceLeft, 64u << 20);
}

TEST_F(ZipTest, ALocatorSignatureByChanceBeforeTheEndRecordIsNotZip64) {
  // The last directory entry's comment ends in what looks like a ZIP64
  // locator; the end record itself is an ordinary one.
  const auto locator = [](std::uint64_t end64Offset, std::uint32_t disks) {
    std::string l;
    ZipBuilder::Put32(l, 0x07064b50);
    ZipBuilder::Put32(l, 0);
    ZipBuilder::Put64(l, end64Offset);
    ZipBuilder::Put32(l, disks);
    return l;
  };
  const struct {
    const char* what;
    std::string comment;
  } cases[] = {
      {"pointing at a local header", "notes: " + locator(0, 1)},
      {"pointing past the file", "notes: " + locator(1ull << 40, 1)},
      {"pointing into the comment", std::string(60, 'c') + locator(40, 1)},
      {"claiming many disks", "notes: " + locator(0, 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZipBuilder b;
    b.Add({.name = "a.spc", .data = Random(3000, 4)})
        .Add({.name = "b.spc", .data = "bee", .comment = c.comment});
    const std::string bytes = b.Build();
    ASSERT_EQ(bytes.substr(bytes.size() - 22 - 20, 4), "PK\x06\x07");
    AddArchive("C:\\A.ZIP", bytes);
    EXPECT_EQ(List("C:\\A.ZIP"), kOk);
    EXPECT_THAT(lists.ZipEntryNames, ElementsAre("a.spc", "b.spc"));
    EXPECT_EQ(Extract("C:\\A.ZIP", false, false, true), kOk);
    EXPECT_EQ(files.Contents("C:\\OUT\\b.spc"), "bee");
  }
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ZipTest, AFailedExtractionTakesBackTheFoldersItMade) {
  files.AddFile("C:\\OUT\\old\\keep.spc", "keep");
  ZipBuilder b;
  b.Add({.name = "set/deep/a.spc", .data = Random(2000, 6), .crc = 0x1234u})
      .Add({.name = "old/x/b.spc", .data = Random(2000, 7), .crc = 0x1234u})
      .Add({.name = "empty/", .data = "", .method = 0})
      .Add({.name = "good/c.spc", .data = "sea"});
  AddArchive("C:\\A.ZIP", b.Build());
  EXPECT_EQ(UnzipFiles(services, lists, "C:\\A.ZIP", "C:\\OUT", false, false, false, true, 0, 0),
            kCrcMismatch);
  EXPECT_EQ(files.PathsBelow("C:\\OUT"), (std::set<std::string>{"C:\\OUT\\OLD", "C:\\OUT\\OLD\\KEEP.SPC",
                                                                "C:\\OUT\\GOOD", "C:\\OUT\\GOOD\\C.SPC"}));

  // Levels of the extraction folder made for it go too, when nothing came out.
  lists.IncludeList[0] = "set/deep/a.spc";
  EXPECT_EQ(UnzipFiles(services, lists, "C:\\A.ZIP", "C:\\NEW\\pif", false, false, false, true, 1, 0),
            kCrcMismatch);
  EXPECT_FALSE(files.FolderExists("C:\\NEW"));
  EXPECT_TRUE(files.FolderExists("C:\\OUT\\OLD"));
}

// Folders that differ in case only, as a case-sensitive file system keeps
// them: a name is a folder only in the spelling it was made with.
class CaseSensitiveFolders : public FakeFileSystem {
 public:
  std::set<std::string> spellings{"C:\\", "C:\\OUT"};
  std::optional<PathInfo> Lookup(const std::string& path) override {
    auto info = FakeFileSystem::Lookup(path);
    if (info && info->folder && spellings.count(path) == 0) return std::nullopt;
    return info;
  }
  void MakeFolder(const std::string& path) override {
    FakeFileSystem::MakeFolder(path);
    spellings.insert(path);
  }
  std::unique_ptr<WritableFile> CreateForWriting(const std::string& path) override {
    if (spellings.count(path.substr(0, path.rfind('\\'))) == 0)
      throw Error(kErrPathNotFound, "Path not found");
    return FakeFileSystem::CreateForWriting(path);
  }
};

TEST_F(ZipTest, FoldersDifferingInCaseAreEachMadeWhereCaseMatters) {
  CaseSensitiveFolders strict;
  strict.AddFolder("C:\\OUT");
  ZipBuilder b;
  b.Add({.name = "Dir/a.spc", .data = "a"}).Add({.name = "dir/b.spc", .data = "b"});
  strict.AddFile("C:\\A.ZIP", b.Build());
  services.files = &strict;
  EXPECT_EQ(Extract("C:\\A.ZIP", true), kOk);
  EXPECT_EQ(strict.spellings.count("C:\\OUT\\Dir"), 1u);
  EXPECT_EQ(strict.spellings.count("C:\\OUT\\dir"), 1u);
  EXPECT_EQ(strict.Contents("C:\\OUT\\Dir\\a.spc"), "a");
  EXPECT_EQ(strict.Contents("C:\\OUT\\dir\\b.spc"), "b");
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ZipTest, DamagedArchivesAreRefusedWhole) {
  ZipBuilder good;
  good.Add({.name = "a.spc", .data = Random(5000, 1)}).Add({.name = "b.spc", .data = "bee"});
  const std::string bytes = good.Build();
  std::string badCount = bytes;
  badCount[badCount.size() - 12] = 9;  // more members than the directory holds
  std::string badDirectory = bytes;
  const std::size_t cd = bytes.find("PK\x01\x02");
  badDirectory[cd + 28] = '\xFF';  // a name running past the directory
  std::string badOffset = bytes;
  badOffset[badOffset.size() - 4] = '\x7F';  // directory said to lie past the end
  const struct {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"not an archive", "hello, world, this is no zip at all", kDamaged},
      {"empty file", "", kDamaged},
      {"cut in its data", bytes.substr(0, bytes.size() / 2), kDamaged},
      {"cut in its end record", bytes.substr(0, bytes.size() - 5), kDamaged},
      {"member count too high", badCount, kDamaged},
      {"name length past the directory", badDirectory, kDamaged},
      {"directory offset wrong", badOffset, kDamaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AddArchive("C:\\A.ZIP", c.bytes);
    EXPECT_EQ(List("C:\\A.ZIP"), c.code);
    EXPECT_THAT(lists.ZipEntryNames, ElementsAre(""));
    EXPECT_EQ(Extract("C:\\A.ZIP", true), c.code);
    EXPECT_TRUE(files.PathsBelow("C:\\OUT").empty());
  }
  EXPECT_EQ(List("C:\\MISSING.ZIP"), kArchiveMissing);
  EXPECT_EQ(dialogs.shown.back().text,
            "Warning! Check that the zip file, and it's contents still exists! Unzip Error: 9");
  EXPECT_EQ(dialogs.shown.back().flags, mb::kOk);
  EXPECT_EQ(dialogs.shown.back().title, "");
}

// ---- the wrapper's arguments and call-backs ----------------------------------

class ZipArgumentsTest : public ZipTest {
 protected:
  ZipArgumentsTest() {
    ZipBuilder b;
    b.Add({.name = "SONG01.SPC", .data = "song"})
        .Add({.name = "notes.txt", .data = "notes"})
        .Add({.name = "set/", .data = "", .method = 0})
        .Add({.name = "set/TRACK.ZS1", .data = "track"});
    AddArchive("C:\\A.ZIP", b.Build());
  }
};

TEST_F(ZipArgumentsTest, IncludeAndExcludeListsMatchWithRegardToCase) {
  const struct {
    const char* what;
    std::vector<std::string> include;
    std::vector<std::string> exclude;
    int code;
    std::set<std::string> written;
  } cases[] = {
      {"all", {}, {}, kOk, {"C:\\OUT\\SONG01.SPC", "C:\\OUT\\NOTES.TXT", "C:\\OUT\\TRACK.ZS1"}},
      {"one name with its folder", {"set\\TRACK.ZS1"}, {}, kOk, {"C:\\OUT\\TRACK.ZS1"}},
      {"the stored separator", {"set/TRACK.ZS1"}, {}, kOk, {"C:\\OUT\\TRACK.ZS1"}},
      {"other case", {"set\\track.zs1"}, {}, kNoMatch, {}},
      {"wildcards", {"*.SPC", "*.ZS?"}, {}, kOk, {"C:\\OUT\\SONG01.SPC", "C:\\OUT\\TRACK.ZS1"}},
      {"excluded", {}, {"*.txt"}, kOk, {"C:\\OUT\\SONG01.SPC", "C:\\OUT\\TRACK.ZS1"}},
      {"included then excluded", {"SONG01.SPC"}, {"SONG*"}, kNoMatch, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& p : files.PathsBelow("C:\\OUT")) files.Remove(p);
    lists.IncludeList.fill("stale");
    lists.ExcludeList.fill("stale");
    for (std::size_t i = 0; i < c.include.size(); ++i) lists.IncludeList[i] = c.include[i];
    for (std::size_t i = 0; i < c.exclude.size(); ++i) lists.ExcludeList[i] = c.exclude[i];
    const int code =
        UnzipFiles(services, lists, "C:\\A.ZIP", "C:\\OUT", false, false, false, false,
                   static_cast<std::int32_t>(c.include.size()), static_cast<std::int32_t>(c.exclude.size()));
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(files.PathsBelow("C:\\OUT"), c.written);
  }
}

TEST_F(ZipArgumentsTest, OverwriteQuestionAndItsAnswers) {
  const struct {
    const char* what;
    bool prompt;
    bool overwrite;
    std::vector<int> answers;
    int boxes;
    const char* song;
    const char* notes;
  } cases[] = {
      {"overwrite flag replaces without asking", true, true, {}, 0, "song", "notes"},
      {"neither flag leaves the files", false, false, {}, 0, "old", "old"},
      {"yes to each", true, false, {mb::kAnswerYes, mb::kAnswerYes}, 2, "song", "notes"},
      {"no then yes", true, false, {mb::kAnswerNo, mb::kAnswerYes}, 2, "old", "notes"},
      {"cancel overwrites none and asks no more", true, false, {mb::kAnswerCancel}, 1, "old", "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files.AddFile("C:\\OUT\\SONG01.SPC", "old");
    files.AddFile("C:\\OUT\\notes.txt", "old");
    files.Remove("C:\\OUT\\TRACK.ZS1");
    dialogs = FakeDialogs();
    for (int a : c.answers) dialogs.Answer(a);
    EXPECT_EQ(Extract("C:\\A.ZIP", false, c.prompt, c.overwrite), kOk);
    ASSERT_EQ(dialogs.shown.size(), static_cast<std::size_t>(c.boxes));
    if (c.boxes > 0) {
      EXPECT_EQ(dialogs.shown[0].text, "Overwrite C:\\OUT\\SONG01.SPC?");
      EXPECT_EQ(dialogs.shown[0].flags, mb::kYesNoCancel);
      EXPECT_EQ(dialogs.shown[0].title, "Unzip - File already exists");
    }
    EXPECT_EQ(files.Contents("C:\\OUT\\SONG01.SPC"), c.song);
    EXPECT_EQ(files.Contents("C:\\OUT\\notes.txt"), c.notes);
    EXPECT_EQ(files.Contents("C:\\OUT\\TRACK.ZS1"), "track");  // new files need no question
  }
}

TEST_F(ZipArgumentsTest, CallBackAnswers) {
  UnzipFilesCallbacks callbacks(services, lists);
  EXPECT_EQ(callbacks.Print("inflating"), 0);
  EXPECT_EQ(callbacks.Password("a.spc"), kPasswordNone);
  for (const auto& [answer, code] :
       {std::pair{mb::kAnswerYes, kReplaceYes}, std::pair{mb::kAnswerNo, kReplaceNo},
        std::pair{mb::kAnswerCancel, kReplaceNone}}) {
    dialogs.Answer(answer);
    EXPECT_EQ(callbacks.Replace(std::string("C:\\x.spc\0junk", 13)), code);
    EXPECT_EQ(dialogs.shown.back().text, "Overwrite C:\\x.spc?");
  }
  lists.ZipEntryNames = {""};
  ZipEntryReport entry;
  entry.name = std::string(300, 'n');
  callbacks.Entry(entry);
  entry.name = std::string("b.spc\0c", 7);
  callbacks.Entry(entry);
  entry.name = "c\r\n.spc";
  callbacks.Entry(entry);
  EXPECT_THAT(lists.ZipEntryNames, ElementsAre(std::string(kZipNameLimit, 'n'), "b.spc"));
  EXPECT_THAT(callbacks.Refused(), ElementsAre("c\r\n.spc"));
}

TEST_F(ZipArgumentsTest, EveryCallStartsWithOneEmptyName) {
  ASSERT_EQ(List("C:\\A.ZIP"), kOk);
  EXPECT_THAT(lists.ZipEntryNames, ElementsAre("SONG01.SPC", "notes.txt", "set\\", "set\\TRACK.ZS1"));
  ASSERT_EQ(Extract("C:\\A.ZIP", true), kOk);
  EXPECT_THAT(lists.ZipEntryNames, ElementsAre(""));
  EXPECT_TRUE(files.FolderExists("C:\\OUT\\set"));
  EXPECT_EQ(files.Contents("C:\\OUT\\set\\TRACK.ZS1"), "track");
}

TEST_F(ZipArgumentsTest, WriteFailuresGiveTheirCodeAndLeaveNoHalfFile) {
  files.spaceLeft = 6;  // room for "song" but not for "notes" too
  EXPECT_EQ(Extract("C:\\A.ZIP", false), kWriteFailed);
  EXPECT_EQ(files.Contents("C:\\OUT\\SONG01.SPC"), "song");
  EXPECT_FALSE(files.Exists("C:\\OUT\\notes.txt"));
  EXPECT_EQ(dialogs.shown.back().text,
            "Warning! Check that the zip file, and it's contents still exists! Unzip Error: 50");

  files.spaceLeft.reset();
  files.Find("C:\\OUT\\SONG01.SPC")->locked = true;
  EXPECT_EQ(Extract("C:\\A.ZIP", false, false, true), kWriteFailed);
  EXPECT_EQ(files.Contents("C:\\OUT\\notes.txt"), "notes");  // the others still come out

  files.AddFile("C:\\OUT\\set", "a file where the folder should be");
  EXPECT_EQ(Extract("C:\\A.ZIP", true, false, true), kWriteFailed);
  EXPECT_EQ(files.Contents("C:\\OUT\\set"), "a file where the folder should be");
}

TEST_F(ZipArgumentsTest, TooLittleFreeSpaceIsRefusedBeforeWriting) {
  const std::uint64_t needed = 4 + 5 + 5;  // song, notes, track
  const struct {
    const char* what;
    std::string folder;
    std::uint64_t free;
    int code;
  } cases[] = {
      {"one byte short", "C:\\OUT", needed - 1, kWriteFailed},
      {"just enough", "C:\\OUT", needed, kOk},
      {"a folder still to be made", "C:\\OUT\\new\\pif", needed - 1, kWriteFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& p : files.PathsBelow("C:\\OUT")) files.Remove(p);
    const auto before = files.PathsBelow("C:\\OUT");
    files.freeSpace = c.free;
    dialogs.shown.clear();
    EXPECT_EQ(UnzipFiles(services, lists, "C:\\A.ZIP", c.folder, false, true, false, true, 0, 0), c.code);
    if (c.code == kOk) {
      EXPECT_EQ(files.Contents(c.folder + "\\set\\TRACK.ZS1"), "track");
    } else {
      EXPECT_EQ(files.PathsBelow("C:\\OUT"), before);  // not even a folder
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_THAT(dialogs.shown[0].text, ::testing::EndsWith(": 50"));
    }
  }
}

TEST_F(ZipArgumentsTest, MissingExtractionFolderIsCreated) {
  ASSERT_EQ(UnzipFiles(services, lists, "C:\\A.ZIP", "C:\\WINDOWS\\pif\\", false, true, false, false, 0, 0),
            kOk);
  EXPECT_EQ(files.Contents("C:\\WINDOWS\\pif\\SONG01.SPC"), "song");
}

TEST_F(ZipArgumentsTest, LinksInTheWayAreNotFollowed) {
  files.AddLink("C:\\OUT\\set", true);
  EXPECT_EQ(Extract("C:\\A.ZIP", true, false, true), kUnsafeName);
  files.AddLink("C:\\OUT\\notes.txt", false);
  EXPECT_EQ(Extract("C:\\A.ZIP", false, false, true), kUnsafeName);
  EXPECT_TRUE(files.LinkExists("C:\\OUT\\set"));
  EXPECT_TRUE(files.LinkExists("C:\\OUT\\notes.txt"));
  EXPECT_EQ(files.Contents("C:\\OUT\\SONG01.SPC"), "song");
}

TEST(SafeTargetName, FormsOfNames) {
  const struct {
    const char* stored;
    bool keep;
    const char* target;
  } cases[] = {
      {"set/TRACK.ZS1", true, "set\\TRACK.ZS1"},
      {"set/TRACK.ZS1", false, "TRACK.ZS1"},
      {"a//b.spc", true, "a\\b.spc"},
      {"set/", true, "set"},
      {"../x.spc", true, ""},
      {"../x.spc", false, "x.spc"},
      {"\\\\server\\share\\x.spc", true, ""},
      {"x.spc ", false, ""},
      {"lpt\xB9.txt", false, ""},
      {"Console.spc", false, "Console.spc"},
      {"COM10.spc", false, "COM10.spc"},
      {"a|b.spc", false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SafeTargetName(c.stored, c.keep), c.target) << c.stored << (c.keep ? " kept" : " flat");
  }
}

}  // namespace
}  // namespace lirko
