// libFuzzer target: playlists. Any file text reads the same through the
// one-read parser as through a profile read per key; entries with any names
// Windows allows, saved into any file, read back as they were saved, key by
// key too; field lists give back every value set.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "core/helpers.h"
#include "core/services.h"
#include "fakes/fake_file_system.h"
#include "fuzz_support.h"
#include "platform/portable/portable_profile.h"
#include "playlist/playlist_file.h"

namespace {

using lirko::QueueEntry;
using lirko::fuzz::Check;

constexpr const char* kFile = "C:\\L\\mix.lpl";

// Names from the characters that matter to the format; no control
// characters, no blank or dot at the end (Windows allows neither).
std::string Name(FuzzedDataProvider& in, bool path) {
  static constexpr char kChars[] = "ab;=\"' .[]\\:Dur=ZF;Path;Filename\xE9";
  std::string name;
  const int length = in.ConsumeIntegralInRange<int>(0, 24);
  for (int i = 0; i < length; ++i)
    name += kChars[in.ConsumeIntegralInRange<std::size_t>(0, sizeof kChars - 2)];
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  if (path && !name.empty()) name = "C:\\" + name;
  return name;
}

struct World {
  lirko::testing::FakeFileSystem files;
  lirko::PortableProfileFiles profiles{files};
  lirko::fuzz::QuietDialogs dialogs;
  lirko::Services services;
  World() {
    services.files = &files;
    services.profiles = &profiles;
    services.dialogs = &dialogs;
    files.AddFolder("C:\\L");
    files.AddFolder("C:\\P");
    files.AddFile("C:\\P\\a.spc", "song");
    files.AddFile("C:\\Z.zip", "zip");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int mode = in.ConsumeIntegralInRange<int>(0, 2);
  World world;
  lirko::Services& services = world.services;

  if (mode == 0) {
    // Any file: the two roads agree.
    world.files.AddFile(kFile, in.ConsumeRemainingBytesAsString());
    Check(lirko::ReadPlaybackQueue(services, kFile) == lirko::ReadPlaybackQueueByKey(services, kFile),
          "the main window's reader differs from a read per key");
    Check(lirko::ReadQueue(services, kFile) == lirko::ReadQueueByKey(services, kFile),
          "the checking reader differs from a read per key");
    const lirko::EditorQueue editor = lirko::ReadEditorQueue(services, kFile);
    Check(editor.usable.size() + editor.held.size() == lirko::ReadPlaybackQueue(services, kFile).size(),
          "the editor's reader lost or made entries");
    return 0;
  }

  if (mode == 1) {
    // Field lists: every value set comes back, whatever it holds.
    const char* const names[] = {"Path", "Filename", "Dur", "ZF"};
    std::string values[4];
    std::string list;
    for (int step = in.ConsumeIntegralInRange<int>(1, 8); step > 0; --step) {
      const int which = in.ConsumeIntegralInRange<int>(0, 3);
      values[which] = in.ConsumeRandomLengthString(20);
      list = lirko::SetField(list, names[which], values[which]);
    }
    if (list.starts_with('\'')) return 0;  // a comment line, by the format
    for (int i = 0; i < 4; ++i) Check(lirko::GetField(list, names[i]) == values[i], "a field value changed");
    return 0;
  }

  // A save into any file reads back, both roads.
  std::vector<QueueEntry> entries(in.ConsumeIntegralInRange<int>(0, 6));
  for (QueueEntry& e : entries) {
    e.Path = Name(in, true);
    e.Filename = Name(in, false);
    e.Dur = in.ConsumeIntegral<std::int32_t>();
    e.ZF = in.ConsumeBool() ? Name(in, true) : std::string();
  }
  const bool byKey = in.ConsumeBool();
  const std::string before = in.ConsumeRemainingBytesAsString();
  world.files.AddFile(kFile, before);
  std::vector<QueueEntry> saved = entries;
  const bool done =
      byKey ? lirko::SaveQueueByKey(services, kFile, saved) : lirko::SaveQueue(services, kFile, saved);
  if (!done) {
    Check(world.files.Contents(kFile) == before, "a refused save changed the file");
    return 0;
  }
  std::vector<QueueEntry> expected = entries;
  for (QueueEntry& e : expected) {
    e.Path = lirko::AddBackslash(e.Path);
    e.Dur = std::max(e.Dur, lirko::kShortestDur);
  }
  // What the file held past the queue's end may still follow it.
  std::vector<QueueEntry> read = lirko::ReadPlaybackQueue(services, kFile);
  if (read.size() > expected.size()) read.resize(expected.size());
  Check(read == expected, "a saved queue does not read back");
  std::vector<QueueEntry> readByKey = lirko::ReadPlaybackQueueByKey(services, kFile);
  if (readByKey.size() > expected.size()) readByKey.resize(expected.size());
  Check(readByKey == expected, "a saved queue does not read back key by key");
  // Sections other than the queue keep their values.
  for (const auto& entry : lirko::ProfileSection(before, "Other")) {
    if (entry.name.empty()) continue;
    Check(lirko::ProfileLookup(world.files.Contents(kFile), "Other", std::string(entry.name)) ==
              lirko::ProfileLookup(before, "Other", std::string(entry.name)),
          "a line of another section changed");
  }
  return 0;
}
