#include "core/cfg_writer.h"

#include <optional>

#include "core/helpers.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/profile.h"

namespace lirko {

namespace {

bool IsFlatBlank(char c) { return c == ' ' || c == '\t'; }

// The line end of a flat file's line at `at`: CR LF, LF, CR or none.
std::size_t LineEndSize(const std::string& text, std::size_t at) {
  if (at >= text.size()) return 0;
  if (text[at] == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
  return text[at] == '\n' ? 1 : 0;
}

}  // namespace

std::optional<FlatLine> FindFlatKey(const std::string& text, const std::string& key) {
  // The forms in the order they win: "key =", "key=", the bare key.
  std::optional<FlatLine> found[3];
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string::npos) end = text.size();
    std::size_t start = begin;
    while (start < end && IsFlatBlank(text[start])) ++start;
    const std::string_view line(text.data() + start, end - start);
    const std::size_t equals = line.find('=');
    std::string_view name = line.substr(0, equals);
    const bool blankBefore = !name.empty() && IsFlatBlank(name.back());
    while (!name.empty() && IsFlatBlank(name.back())) name.remove_suffix(1);
    if (EqualsNoCase(name, key)) {
      const int form = equals == std::string_view::npos ? 2 : blankBefore ? 0 : 1;
      if (!found[form]) {
        found[form] =
            FlatLine{start, end, equals == std::string_view::npos ? std::string::npos : start + equals};
      }
    }
    begin = end + LineEndSize(text, end);
  }
  for (const auto& line : found) {
    if (line) return line;
  }
  return std::nullopt;
}

void WarnLongValue(Services& services) {
  services.dialogs->MessageBox(
      "The length of a string that was to be written exceeded 1024 bytes, you may loose some data.",
      mb::kIconError | mb::kOk, "Limitations");
}

void ReportWriteFailure(Services& services, std::uint32_t systemError) {
  services.dialogs->MessageBox("Windows config write failed! Error: " + std::to_string(systemError), mb::kOk,
                               "");
}

void CfgWriter::GetData() {
  if (!FileExists(*services_.files, Filename)) {
    KeyData.clear();
    return;
  }
  switch (ConfigType) {
    case kProfile:
      KeyData = TrimAtNull(services_.profiles->Read(Filename, Header, KeyName, kProfileBuffer));
      break;
    case kFlat: {
      std::string text;
      try {
        text = services_.files->ReadWholeFile(Filename);
      } catch (const Error&) {
        text.clear();  // a file that cannot be read holds no value
      }
      KeyData = FlatRead(text);
      break;
    }
    case kRemoveKey:
      services_.dialogs->MessageBox("Can't get data while set to remove a key!", mb::kOk, "");
      KeyData.clear();
      break;
    default:
      KeyData.clear();
  }
}

void CfgWriter::WriteData() {
  // A line break would write lines of its own into the file.
  if (KeyData.find_first_of("\r\n") != std::string::npos ||
      KeyName.find_first_of("\r\n") != std::string::npos) {
    if (ConfigType == kProfile || ConfigType == kFlat) {
      services_.dialogs->MessageBox("A value holding a line break was not written to " + Filename + ".",
                                    mb::kIconError | mb::kOk, "Limitations");
    }
    return;
  }
  switch (ConfigType) {
    case kProfile: {
      if (KeyData.size() > kLongValueWarning) WarnLongValue(services_);
      const std::uint32_t error = services_.profiles->Write(Filename, Header, KeyName, KeyData);
      if (error != 0) ReportWriteFailure(services_, error);
      break;
    }
    case kFlat:
      FlatWrite();
      break;
    default:
      break;
  }
}

std::string CfgWriter::FlatRead(const std::string& text) const {
  const std::optional<FlatLine> line = FindFlatKey(text, KeyName);
  // A bare key with no "=" on its own line holds no value.
  if (!line || line->equals == std::string::npos) return {};
  return TrimBlanks(std::string_view(text).substr(line->equals + 1, line->end - line->equals - 1));
}

void CfgWriter::FlatWrite() {
  // The read itself tells whether the file exists: a file the existence test
  // skips (hidden, system) must still not be replaced by our one line.
  std::optional<std::string> existing;
  try {
    existing = services_.files->ReadWholeFile(Filename);
  } catch (const Error& error) {
    if (error.Number() != kErrFileNotFound) throw;
  }
  const std::string text = existing.value_or("");
  // New lines take the file's own line end.
  const std::size_t firstEnd = text.find_first_of("\r\n");
  const std::string eol =
      firstEnd == std::string::npos ? "\r\n" : text.substr(firstEnd, LineEndSize(text, firstEnd));
  const std::string line = KeyName + " = " + KeyData;
  std::string composed;
  if (const std::optional<FlatLine> at = FindFlatKey(text, KeyName)) {
    // Only the key's own line changes; every other byte stays.
    composed = text.substr(0, at->start) + line + text.substr(at->end);
  } else {
    composed = text;
    // A last line without its line end would otherwise run into ours.
    if (!composed.empty() && composed.back() != '\n' && composed.back() != '\r') composed += eol;
    composed += line;
  }
  // Empty lines at the end go; the last line keeps its own line end.
  std::size_t last = composed.size();
  while (last > 0 && (composed[last - 1] == '\r' || composed[last - 1] == '\n')) --last;
  const std::size_t ownEnd = LineEndSize(composed, last);
  composed.resize(last + ownEnd);
  if (ownEnd == 0) composed += eol;
  services_.files->WriteWholeFile(Filename, composed);
}

}  // namespace lirko
