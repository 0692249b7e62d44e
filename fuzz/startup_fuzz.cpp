// libFuzzer target: start-up and hand-off on any settings file. The launcher
// entry is written once and found again (a second start changes no byte);
// no other program's section loses a key; a song handed to the running copy
// reads back as it was given, and no other setting changes.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "core/helpers.h"
#include "core/services.h"
#include "core/startup.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_instances.h"
#include "fuzz_support.h"
#include "platform/portable/portable_profile.h"
#include "playlist/zip_files.h"
#include "program/startup_checks.h"

namespace {

using lirko::fuzz::Check;

constexpr const char* kIni = "C:\\WINDOWS\\PemberfoldPlugins.ini";

bool Ours(const std::string& name) {
  return lirko::EqualsNoCase(name, "Lirko") || lirko::EqualsNoCase(name, "Lirk\xE9") ||
         lirko::EqualsNoCase(name, "Lirk\xC9");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string commandLine = in.ConsumeRandomLengthString(40);
  const std::string text = in.ConsumeRemainingBytesAsString();

  lirko::testing::FakeFileSystem files;
  lirko::PortableProfileFiles profiles(files);
  lirko::fuzz::QuietDialogs dialogs;
  lirko::testing::FakeInstances instances;
  lirko::Services services;
  services.files = &files;
  services.profiles = &profiles;
  services.dialogs = &dialogs;
  services.instances = &instances;
  services.Filename = kIni;
  files.AddFolder("C:\\WINDOWS");
  files.AddFile("C:\\WINDOWS\\pif\\spcplay.pif", "p");
  files.AddFile("C:\\WINDOWS\\pif\\openspc.pif", "p");
  files.AddFile(kIni, text);

  lirko::ZipLists lists;
  lirko::StartupChecks(services, lists, "C:\\Lirko", "lirko");
  const std::string first = files.Contents(kIni);
  lirko::StartupChecks(services, lists, "C:\\Lirko", "lirko");
  Check(files.Contents(kIni) == first, "a second start changed the settings file");

  // Sections of other programs keep every key.
  for (int i = 1; i <= 12; ++i) {
    const std::string section = "Plugin" + std::to_string(i);
    const std::string name = lirko::ProfileLookup(text, section, "Name");
    if (name.empty() || Ours(name)) continue;
    for (const char* key : {"Name", "Enabled", "EXEPath", "ParameterType"}) {
      Check(lirko::ProfileLookup(first, section, key) == lirko::ProfileLookup(text, section, key),
            "another program's launcher section changed");
    }
  }

  // The hand-off of a song to the running copy.
  const std::string song = "C:\\S\\" + commandLine + ".spc";
  files.AddFolder("C:\\S");
  try {
    files.AddFile(song, "song");
  } catch (...) {
    return 0;
  }
  const std::string settings = "[VAROzoriv]\r\nCurrent hWnd=4660\r\n" + first;
  files.AddFile(kIni, settings);
  lirko::HandOff(services, song);
  const std::string after = files.Contents(kIni);
  const bool oneLine = song.find_first_of("\r\n") == std::string::npos;
  if (oneLine && lirko::FileExists(files, song)) {
    Check(lirko::ProfileLookup(after, "VAROzoriv", "MessagePlay") ==
              lirko::ProfileLookup("[s]\r\nk=" + song, "s", "k"),
          "a handed-off song reads back otherwise");
  } else {
    Check(after == settings, "a refused hand-off changed the settings file");
  }
  for (const auto& entry : lirko::ProfileSection(settings, "VAROzoriv")) {
    if (lirko::EqualsNoCase(entry.name, "MessagePlay") || entry.name.empty()) continue;
    Check(lirko::ProfileLookup(after, "VAROzoriv", std::string(entry.name)) ==
              lirko::ProfileLookup(settings, "VAROzoriv", std::string(entry.name)),
          "the hand-off changed another setting");
  }
  return 0;
}
