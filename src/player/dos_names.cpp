#include "player/dos_names.h"

#include <cstdint>

#include "core/error.h"
#include "platform/file_system.h"

namespace lirko {
namespace {

bool IsDosComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return !name.empty();
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (extension.find('.') != std::string_view::npos) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  return name.find_first_of(" +,;=[]") == std::string_view::npos;
}

}  // namespace

bool IsDosPath(std::string_view path) {
  std::size_t at = 0;
  if (path.starts_with("\\\\")) {
    // \\server\share: names the DOS box reaches through the network redirector.
    at = path.find('\\', 2);
    if (at != std::string_view::npos) at = path.find('\\', at + 1);
    if (at == std::string_view::npos) return true;
  } else if (path.size() >= 2 && path[1] == ':') {
    at = 2;
  }
  while (at < path.size()) {
    if (path[at] == '\\') {
      ++at;
      continue;
    }
    const std::size_t end = path.find('\\', at);
    if (!IsDosComponent(path.substr(at, end - at))) return false;
    if (end == std::string_view::npos) break;
    at = end;
  }
  return true;
}

bool IsDosProgram(FileSystem& files, const std::string& path) {
  try {
    const auto file = files.OpenForReading(path);
    char header[0x40] = {};
    if (file->ReadAt(0, header, sizeof header) != sizeof header || header[0] != 'M' || header[1] != 'Z')
      return true;
    std::uint32_t next = 0;
    for (int i = 0; i < 4; ++i)
      next |= static_cast<std::uint32_t>(static_cast<unsigned char>(header[0x3C + i])) << (8 * i);
    char signature[2] = {};
    if (next + 2 > file->Size() || file->ReadAt(next, signature, 2) != 2) return true;
    const std::string_view kind(signature, 2);
    return kind != "PE" && kind != "NE" && kind != "LE" && kind != "LX";
  } catch (const Error&) {
    return true;
  }
}

}  // namespace lirko
