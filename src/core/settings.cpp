#include "core/settings.h"

#include <stdexcept>

#include "core/cfg_writer.h"
#include "core/settings_keys.h"

namespace lirko {
namespace {

const SettingKey& Catalogued(std::string_view name) {
  const SettingKey* found = FindSettingKey(name);
  // A key outside the catalogue is a fault of the calling code, not of the file.
  if (found == nullptr) throw std::invalid_argument("setting not catalogued: " + std::string(name));
  return *found;
}

}  // namespace

std::string Settings::ReadRaw(std::string_view name) {
  CfgWriter store(services_);
  store.Filename = services_.Filename;
  store.Header = std::string(kSettingsSection);
  store.KeyName = std::string(name);
  store.GetData();
  return store.KeyData;
}

std::string Settings::ReadText(std::string_view name, Fallback fallback) {
  const SettingKey& k = Catalogued(name);
  const auto oldName = OldNameOf(k.name);
  if (!oldName || fallback == Fallback::kNone) return ReadRaw(k.name);
  if (fallback == Fallback::kOldFirst) {
    std::string old = ReadRaw(*oldName);
    return IsNumeric(old) ? old : ReadRaw(k.name);
  }
  std::string current = ReadRaw(k.name);
  return current.empty() ? ReadRaw(*oldName) : current;
}

std::int16_t Settings::ReadNumber(std::string_view name, Fallback fallback) {
  const SettingKey& k = Catalogued(name);
  if (const auto value = ToInteger16(ReadText(name, fallback))) return *value;
  return ToInteger16(k.defaultValue).value_or(0);
}

bool Settings::ReadSwitch(std::string_view name, Fallback fallback) {
  const SettingKey& k = Catalogued(name);
  if (const auto value = ParseNumeric(ReadText(name, fallback))) return *value != 0;
  return ParseNumeric(k.defaultValue).value_or(0) != 0;
}

std::optional<std::int32_t> Settings::ReadLong(std::string_view name) { return ToInteger32(ReadText(name)); }

void Settings::Write(std::string_view name, const std::string& value) {
  CfgWriter store(services_);
  store.Filename = services_.Filename;
  store.Header = std::string(kSettingsSection);
  store.KeyName = std::string(Catalogued(name).name);
  store.KeyData = value;
  store.WriteData();
}

}  // namespace lirko
