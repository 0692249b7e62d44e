#include "export_wav.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "emu/wav_export.h"
#include "platform/win32/handle.h"
#include "player/spc_file.h"
#include "standin.h"

namespace lirko::lirkospc {
namespace {

constexpr std::uintmax_t kMaxSongBytes = 16u << 20;  // far above any SPC or ZSNES state

std::string SystemMessage(DWORD error) {
  char text[512] = {};
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                 0, text, sizeof text, nullptr);
  std::string s(text, n);
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s.empty() ? "error " + std::to_string(error) : s;
}

std::string FullPath(const std::string& path) {
  char full[MAX_PATH * 4] = {};
  const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return n > 0 && n < sizeof full ? std::string(full, n) : path;
}

}  // namespace

int ExportToWav(const standin::Console& console, const std::string& args, const emu::OutputFormat& format) {
  const std::optional<emu::ExportRequest> request = emu::ExportRequestFrom(args);
  if (!request) {
    console.Print("usage: lirkospc --wav OUT.WAV SONG.SPC\r\n");
    return standin::kExitBadCommandLine;
  }
  std::string bytes;
  {
    std::ifstream f(request->songPath, std::ios::binary);
    if (!f) {
      console.Print("Cannot read " + request->songPath + "\r\n");
      return standin::kExitBadSong;
    }
    f.seekg(0, std::ios::end);
    if (static_cast<std::uintmax_t>(f.tellg()) > kMaxSongBytes) {
      console.Print(request->songPath + ": too large for a song\r\n");
      return standin::kExitBadSong;
    }
    f.seekg(0);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  auto song = std::make_unique<emu::SpcSong>();
  const std::string problem = song->Load(data);
  if (!problem.empty()) {
    console.Print(request->songPath + ": " + problem + "\r\n");
    return standin::kExitBadSong;
  }
  const std::string out = FullPath(request->outPath);
  if (_stricmp(out.c_str(), FullPath(request->songPath).c_str()) == 0) {
    console.Print("The WAV file would overwrite the song: " + request->outPath + "\r\n");
    return standin::kExitBadCommandLine;
  }
  const emu::ExportLength length = emu::LengthFromTag(CheckSong(data).tag);

  // Written beside the target under another name, then put in its place, so
  // a failure midway leaves a file of that name as it was.
  const std::string part = out + ".part";
  win32::FileHandle file(
      CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    console.Print("Cannot write " + request->outPath + ": " + SystemMessage(GetLastError()) + "\r\n");
    return standin::kExitFault;
  }
  DWORD failure = 0;
  const bool written = emu::ExportWav(*song, format, length, [&](std::string_view piece) {
    DWORD n = 0;
    if (WriteFile(file.Get(), piece.data(), static_cast<DWORD>(piece.size()), &n, nullptr) &&
        n == piece.size()) {
      return true;
    }
    failure = GetLastError();
    return false;
  });
  const bool flushed = written && FlushFileBuffers(file.Get());
  if (written && !flushed) failure = GetLastError();
  file.Reset();
  if (!flushed ||
      !MoveFileExA(part.c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    if (flushed) failure = GetLastError();
    DeleteFileA(part.c_str());
    console.Print("Cannot write " + request->outPath + ": " + SystemMessage(failure) + "\r\n");
    return standin::kExitFault;
  }
  const std::uint32_t frames = emu::ExportFrames(length, format.rate);
  console.Print("Written: " + request->outPath + " (" + std::to_string(frames / format.rate) + " s at " +
                std::to_string(format.rate) + " Hz)\r\n");
  return 0;
}

}  // namespace lirko::lirkospc
