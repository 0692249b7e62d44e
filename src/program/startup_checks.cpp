#include "program/startup_checks.h"

#include <exception>
#include <optional>
#include <string_view>

#include "core/cfg_writer.h"
#include "core/helpers.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/text_codes.h"
#include "playlist/zip_files.h"

namespace lirko {
namespace {

// Sections of the launcher's list are numbered from 1 without gaps; this many
// empty ones in a row end the search.
constexpr int kEmptyRunEndsSearch = 10;
constexpr const char* kPluginKeys[] = {"Name", "Enabled", "EXEPath", "ParameterType"};

bool IsOurPluginName(TextCodes* codes, const std::string& name) {
  if (EqualsNoCase(name, "Lirko")) return true;
  // "Lirké", in either case of its last letter, as the active code page
  // spells it: the settings store reads the list's legacy and UTF-8 text
  // alike into it. Without the port, the ANSI bytes.
  struct Spelling {
    std::string_view utf8, ansi;
  };
  for (const Spelling& s : {Spelling{"Lirk\xC3\xA9", "Lirk\xE9"}, Spelling{"Lirk\xC3\x89", "Lirk\xC9"}}) {
    const std::optional<std::string> spelled =
        codes ? codes->ActiveFromUtf8(s.utf8) : std::optional<std::string>(s.ansi);
    if (spelled && EqualsNoCase(name, *spelled)) return true;
  }
  return false;
}

void CheckPifFiles(Services& services, ZipLists& lists, const std::string& programFolder) {
  FileSystem& files = *services.files;
  const std::string pifFolder = AddBackslash(WindowsDirectory(files)) + "pif\\";
  if (FileExists(files, pifFolder + "spcplay.pif") && FileExists(files, pifFolder + "openspc.pif")) return;
  const std::string archive = AddBackslash(programFolder) + "piffiles.zip";
  if (FileExists(files, archive)) {
    lists.IncludeList[0].clear();
    lists.ExcludeList[0].clear();
    UnzipFiles(services, lists, archive, pifFolder, true, true, false, false, 0, 0);
    services.dialogs->MessageBox(
        "Message!\r\n\r\nYou didn't have Pif files for either SpcPlay, OpenSpc, or both, so i've unzipped "
        "some "
        "into your pif folder for you.",
        mb::kIconInformation | mb::kOk, "Message!");
  } else {
    services.dialogs->MessageBox(
        "Error!\r\n\r\nYou didn't have pif files for SpcPlay and OpenSpc, so Lirko tried to copy some over "
        "for "
        "you. Unfortunately, the zip file that they're contained in doesn't seem to exist. It should be "
        "called "
        "piffiles.zip, and it should reside in your Lirko folder.",
        mb::kIconWarning | mb::kOk, "Error!");
  }
}

void WritePluginEntry(Services& services, const std::string& programFolder, const std::string& exeName) {
  CfgWriter cfg(services);
  cfg.Filename = services.Filename;
  // Our own section wherever it is, else the first one no program uses: one
  // whose "Enabled" alone is empty still belongs to its program.
  int ours = 0;
  int firstFree = 0;
  for (int i = 1, emptyRun = 0; ours == 0 && emptyRun < kEmptyRunEndsSearch; ++i) {
    cfg.Header = "Plugin" + std::to_string(i);
    bool used = false;
    for (const char* key : kPluginKeys) {
      cfg.KeyName = key;
      cfg.GetData();
      if (cfg.KeyData.empty()) continue;
      used = true;
      if (cfg.KeyName == "Name" && IsOurPluginName(services.codes, cfg.KeyData)) ours = i;
    }
    emptyRun = used ? 0 : emptyRun + 1;
    if (!used && firstFree == 0) firstFree = i;
  }
  const int section = ours != 0 ? ours : firstFree;
  cfg.Header = "Plugin" + std::to_string(section);
  const std::pair<const char*, std::string> values[] = {
      {"Enabled", "Enabled"},
      {"EXEPath", AddBackslash(programFolder) + exeName + ".exe"},
      {"ParameterType", "0"},
      {"Name", "Lirko"},
  };
  for (const auto& [key, value] : values) {
    cfg.KeyName = key;
    cfg.KeyData = value;
    cfg.WriteData();
  }
}

}  // namespace

void StartupChecks(Services& services, ZipLists& lists, const std::string& programFolder,
                   const std::string& exeName) {
  try {
    CheckPifFiles(services, lists, programFolder);
  } catch (const std::exception& e) {
    ReportError(*services.dialogs, e);
  }
  try {
    WritePluginEntry(services, programFolder, exeName);
  } catch (const std::exception& e) {
    ReportError(*services.dialogs, e);
  }
}

}  // namespace lirko
