// libFuzzer target: the setup dialog's stored values. Every catalogued
// setting of any settings file, written back as read, reads the same and
// leaves the others alone; a value given to a console player's configuration
// file (any text, any line ends) reads back, and every other key and every
// blank line of that file stays.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "core/cfg_writer.h"
#include "core/helpers.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "fakes/fake_file_system.h"
#include "fuzz_support.h"
#include "platform/portable/portable_profile.h"

namespace {

using lirko::fuzz::Check;

constexpr const char* kIni = "C:\\WINDOWS\\PemberfoldPlugins.ini";
constexpr const char* kCfg = "C:\\SPC\\spcplay.cfg";

// The flat file's keys by their whole names, as a reader of that file sees them.
std::vector<std::string> FlatKeys(const std::string& text) {
  std::vector<std::string> keys;
  for (const auto& line : lirko::fuzz::LinesOf(text)) {
    const std::size_t equals = line.text.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string name = lirko::TrimBlanks(line.text.substr(0, equals));
    if (!name.empty()) keys.push_back(name);
  }
  return keys;
}

// Empty lines: all of them, and those before the last line with text (the
// ones at the end go by the file's ending rule).
std::pair<std::size_t, std::size_t> EmptyLines(const std::string& text) {
  std::size_t all = 0, trailing = 0;
  for (const auto& line : lirko::fuzz::LinesOf(text)) {
    all += line.text.empty();
    trailing = line.text.empty() ? trailing + 1 : 0;
  }
  return {all, all - trailing};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  lirko::testing::FakeFileSystem files;
  lirko::PortableProfileFiles profiles(files);
  lirko::fuzz::QuietDialogs dialogs;
  lirko::Services services;
  services.files = &files;
  services.profiles = &profiles;
  services.dialogs = &dialogs;
  services.Filename = kIni;
  files.AddFolder("C:\\WINDOWS");
  files.AddFolder("C:\\SPC");

  if (in.ConsumeBool()) {
    const std::string text = in.ConsumeRemainingBytesAsString();
    files.AddFile(kIni, text);
    lirko::Settings settings(services);
    const auto keys = lirko::SettingKeys();
    std::vector<std::string> before;
    for (const auto& key : keys) before.push_back(settings.ReadText(key.name));
    for (std::size_t i = 0; i < keys.size(); ++i) {
      settings.Write(keys[i].name, before[i]);
      Check(settings.ReadText(keys[i].name) == before[i], "a setting written back as read reads otherwise");
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
      Check(settings.ReadText(keys[i].name) == before[i], "writing settings back changed another one");
    }
    return 0;
  }

  // Keys the players read, or any; values of one line.
  static const char* const kKeys[] = {"SoundRate", "Stereo", "Force8Bit", "Volume", "setfreq", "seturate"};
  const std::string key =
      in.ConsumeBool() ? kKeys[in.ConsumeIntegralInRange<int>(0, 5)] : in.ConsumeRandomLengthString(8);
  std::string value = in.ConsumeRandomLengthString(12);
  const std::string text = in.ConsumeRemainingBytesAsString();
  // The players' keys: one word, no blanks around it.
  if (key.empty() || key.front() == ' ' || key.front() == '\t' || key.back() == ' ' || key.back() == '\t' ||
      key.find_first_of("=\r\n") != std::string::npos)
    return 0;
  value = lirko::TrimBlanks(value);
  files.AddFile(kCfg, text);
  lirko::CfgWriter cfg(services);
  cfg.Filename = kCfg;
  cfg.ConfigType = lirko::CfgWriter::kFlat;
  cfg.KeyName = key;
  cfg.KeyData = value;
  cfg.WriteData();
  const std::string after = files.Contents(kCfg);
  if (value.find_first_of("\r\n") != std::string::npos) {
    Check(after == text, "a refused value changed the file");
    return 0;
  }
  cfg.GetData();
  Check(cfg.KeyData == value, "a value written to a player's file does not read back");
  for (const std::string& other : FlatKeys(text)) {
    if (lirko::EqualsNoCase(other, key)) continue;
    lirko::CfgWriter read(services);
    read.Filename = kCfg;
    read.ConfigType = lirko::CfgWriter::kFlat;
    read.KeyName = other;
    read.GetData();
    const std::string now = read.KeyData;
    files.AddFile(kCfg, text);
    read.GetData();
    Check(now == read.KeyData, "another key of a player's file changed");
    files.AddFile(kCfg, after);
  }
  const auto [all, inner] = EmptyLines(text);
  const std::size_t now = EmptyLines(after).first;
  Check(now >= inner && now <= all, "an empty line of a player's file was lost or made");
  return 0;
}
