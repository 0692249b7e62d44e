// Lirko's own SPC player: a console program that takes the same command line,
// configuration keys and stops as the DOS players it can stand in for, and
// plays through the wave-out device.
#include <windows.h>
// after windows.h, which it needs
#include <mmsystem.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console_io.h"
#include "emu/player_options.h"
#include "emu/resampler.h"
#include "emu/spc_song.h"
#include "emu/wav_export.h"
#include "export_wav.h"
#include "platform/win32/handle.h"
#include "player/id666.h"
#include "player/own_player_link.h"
#include "player/spc_file.h"
#include "standin.h"

namespace {

using lirko::emu::OutputFormat;
using lirko::standin::Console;
using lirko::standin::StopEvent;
using lirko::standin::StopWait;
using lirko::win32::FileHandle;
using lirko::win32::Handle;

constexpr int kExitStopped = 0;
constexpr int kExitBadSong = 1;
constexpr int kExitBadCommandLine = 2;
constexpr std::uintmax_t kMaxSongBytes = 16u << 20;  // far above any SPC or ZSNES state
constexpr int kBuffers = 8;
constexpr int kBufferMs = 60;  // eight of them: about half a second queued
// A front end that sends no command (a console player's) is waited for no longer.
constexpr DWORD kFirstCommandWaitMs = 250;

std::string OwnFolder() {
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n < MAX_PATH ? n : 0);
  const auto slash = s.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
}

// A diagnostic log, kept only when lirkospc.log already lies beside the exe
// (the tests make one); a player has no business filling a folder otherwise.
class Log {
 public:
  Log() : path_(OwnFolder() + "lirkospc.log") {
    enabled_ = GetFileAttributesA(path_.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  // One event per line: its name, the process id and key=<value> fields.
  void Line(const std::string& event,
            std::initializer_list<std::pair<const char*, std::string>> fields = {}) const {
    if (!enabled_) return;
    std::string text = event + " pid=<" + std::to_string(GetCurrentProcessId()) + ">";
    for (const auto& [key, value] : fields) text += std::string(" ") + key + "=<" + value + ">";
    std::ofstream f(path_, std::ios::app | std::ios::binary);
    f << text << "\r\n";
  }

 private:
  std::string path_;
  bool enabled_ = false;
};

bool ReadWhole(const std::string& path, std::string& out, std::uintmax_t limit) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  f.seekg(0, std::ios::end);
  const auto size = static_cast<std::uintmax_t>(f.tellg());
  if (size > limit) return false;
  f.seekg(0);
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

bool LastWrite(const char* path, ULONGLONG& out) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
  out = (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime;
  return true;
}

// The front end writes spcplay.cfg for player 0 and openspc.cfg for player 1
// into the working folder just before the start: the newer one is ours.
OutputFormat ReadFormat(std::string& source) {
  ULONGLONG spcTime = 0;
  ULONGLONG openTime = 0;
  const bool haveSpc = LastWrite("spcplay.cfg", spcTime);
  const bool haveOpen = LastWrite("openspc.cfg", openTime);
  std::string text;
  if (haveSpc && (!haveOpen || spcTime >= openTime) && ReadWhole("spcplay.cfg", text, 1u << 20)) {
    source = "spcplay.cfg";
    return lirko::emu::FormatFromSpcPlayConfig(text);
  }
  if (haveOpen && ReadWhole("openspc.cfg", text, 1u << 20)) {
    source = "openspc.cfg";
    return lirko::emu::FormatFromOpenSpcConfig(text);
  }
  source = "missing";
  return {};
}

// Plays on its own thread: renders, resamples and queues buffers as the
// device hands them back.
class Output {
 public:
  Output(lirko::emu::SpcSong& song, const OutputFormat& format)
      : song_(song),
        format_(format),
        resampler_(lirko::emu::kSampleRate, format.rate),
        muted_(format.mutedVoices) {}
  ~Output() { Stop(); }

  // Voices left out from the next buffer on; any thread may set them.
  void SetMutedVoices(int mask) { muted_ = mask; }

  // Read at each buffer rendered; full when none is given.
  void LevelFrom(const std::atomic<std::uint32_t>* level) { level_ = level; }

  // False, with the device's error, when there is no device to play on.
  bool Open(MMRESULT& error) {
    WAVEFORMATEX wf{};
    wf.wFormatTag = WAVE_FORMAT_PCM;
    wf.nChannels = static_cast<WORD>(format_.channels);
    wf.nSamplesPerSec = static_cast<DWORD>(format_.rate);
    wf.wBitsPerSample = static_cast<WORD>(format_.bits);
    wf.nBlockAlign = static_cast<WORD>(wf.nChannels * wf.wBitsPerSample / 8);
    wf.nAvgBytesPerSec = wf.nSamplesPerSec * wf.nBlockAlign;
    error =
        waveOutOpen(&device_, WAVE_MAPPER, &wf, reinterpret_cast<DWORD_PTR>(done_.Get()), 0, CALLBACK_EVENT);
    if (error != MMSYSERR_NOERROR) {
      device_ = nullptr;
      return false;
    }
    frames_ = format_.rate * kBufferMs / 1000;
    thread_.Reset(CreateThread(nullptr, 0, &Output::ThreadMain, this, 0, nullptr));
    return thread_.Valid();
  }

  void Stop() {
    stop_ = true;
    if (done_) SetEvent(done_.Get());
    if (thread_) {
      WaitForSingleObject(thread_.Get(), 5000);
      thread_.Reset();
    }
    if (device_) {
      waveOutReset(device_);
      for (auto& h : headers_) {
        if (h.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device_, &h, sizeof h);
      }
      waveOutClose(device_);
      device_ = nullptr;
    }
  }

 private:
  static DWORD WINAPI ThreadMain(void* self) {
    static_cast<Output*>(self)->Loop();
    return 0;
  }

  // Renders until `frames_` output frames are ready for one buffer.
  void Fill(int index) {
    song_.Chip().SetMutedVoices(muted_);
    std::vector<std::int16_t> chip(2 * 256);
    while (static_cast<int>(pending_.size() / 2) < frames_) {
      song_.Render(chip.data(), 256);
      resampler_.Process(chip, pending_);
    }
    if (const auto* level = level_.load()) lirko::ApplyLevel(pending_.data(), frames_, level->load());
    data_[index] = lirko::emu::ToDeviceBytes(pending_.data(), frames_, format_);
    pending_.erase(pending_.begin(), pending_.begin() + 2 * frames_);
    WAVEHDR& h = headers_[index];
    if (h.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device_, &h, sizeof h);
    h = WAVEHDR{};
    h.lpData = data_[index].data();
    h.dwBufferLength = static_cast<DWORD>(data_[index].size());
    waveOutPrepareHeader(device_, &h, sizeof h);
    waveOutWrite(device_, &h, sizeof h);
  }

  void Loop() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    // The whole queue is rendered before the device starts: started on the
    // first buffer, it ran dry while the others were rendered, and the
    // server then dropped what came late (a third of a second under Wine).
    waveOutPause(device_);
    for (int i = 0; i < kBuffers && !stop_; ++i) Fill(i);
    waveOutRestart(device_);
    while (!stop_) {
      WaitForSingleObject(done_.Get(), 200);
      for (int i = 0; i < kBuffers && !stop_; ++i) {
        if (headers_[i].dwFlags & WHDR_DONE) Fill(i);
      }
    }
  }

  lirko::emu::SpcSong& song_;
  OutputFormat format_;
  lirko::emu::Resampler resampler_;
  HWAVEOUT device_ = nullptr;
  Handle done_{CreateEventA(nullptr, FALSE, FALSE, nullptr)};
  Handle thread_;
  std::atomic<bool> stop_{false};
  std::atomic<const std::atomic<std::uint32_t>*> level_{nullptr};
  std::atomic<int> muted_;
  int frames_ = 0;
  WAVEHDR headers_[kBuffers] = {};
  std::string data_[kBuffers];
  std::vector<std::int16_t> pending_;
};

// "2 5" for voices 2 and 5, "none" for none.
std::string VoicesText(int mask) {
  std::string text;
  for (int v = 0; v < 8; ++v) {
    if ((mask >> v) & 1) text += (text.empty() ? "" : " ") + std::to_string(v + 1);
  }
  return text.empty() ? "none" : text;
}

// Keys 1 to 8, on the main keys or the keypad, name a voice (0-7); -1 otherwise.
int VoiceOfKey(WORD key) {
  if (key >= '1' && key <= '8') return key - '1';
  if (key >= VK_NUMPAD1 && key <= VK_NUMPAD8) return key - VK_NUMPAD1;
  return -1;
}

// The front end's commands on a piped stdin (own_player_link.h), read on a
// thread of their own. The stop event is set by a stop, and by the pipe's
// end unless the front end let go first.
// Never freed: its thread may be blocked in a read while the process ends.
class ControlPipe {
 public:
  explicit ControlPipe(HANDLE pipe) : pipe_(pipe) {
    thread_.Reset(CreateThread(nullptr, 0, &ControlPipe::ThreadMain, this, 0, nullptr));
  }
  bool Running() const { return thread_.Valid(); }
  HANDLE StopEvent() const { return stopped_.Get(); }
  bool ByPipeEnd() const { return byEnd_; }
  const std::atomic<std::uint32_t>* Level() const { return &level_; }
  HANDLE FirstCommand() const { return first_.Get(); }

 private:
  static DWORD WINAPI ThreadMain(void* self) {
    static_cast<ControlPipe*>(self)->Run();
    return 0;
  }
  void Run() {
    lirko::ControlReader reader;
    bool detached = false;
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(pipe_, buffer, sizeof buffer, &read, nullptr) && read > 0) {
      const auto events = reader.Feed(std::string_view(buffer, read));
      for (const lirko::ControlEvent& e : events) {
        if (e.kind == lirko::ControlEvent::Kind::kLevel) {
          level_ = e.level;
          log_.Line("level",
                    {{"left", std::to_string(e.level & 0xFFFF)}, {"right", std::to_string(e.level >> 16)}});
        } else if (e.kind == lirko::ControlEvent::Kind::kDetach) {
          detached = true;
          log_.Line("detached");
        } else {
          SetEvent(first_.Get());
          SetEvent(stopped_.Get());
          return;
        }
      }
      if (!events.empty()) SetEvent(first_.Get());
    }
    SetEvent(first_.Get());
    if (detached) return;  // the keys in its console still stop it
    byEnd_ = true;
    SetEvent(stopped_.Get());
  }

  HANDLE pipe_;
  const Log log_;
  std::atomic<std::uint32_t> level_{lirko::kFullLevel};
  Handle stopped_{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  Handle first_{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  Handle thread_;
  std::atomic<bool> byEnd_{false};
};

std::string FormatText(const OutputFormat& f) {
  return std::to_string(f.rate) + " Hz, " + (f.channels == 2 ? "stereo" : "mono") + ", " +
         std::to_string(f.bits) + " bit, volume " + std::to_string(f.volumePercent) + "%";
}

}  // namespace

int main() {
  const Console console;
  const Log log;
  const HANDLE stdIn = GetStdHandle(STD_INPUT_HANDLE);
  const bool piped = stdIn && stdIn != INVALID_HANDLE_VALUE && GetFileType(stdIn) == FILE_TYPE_PIPE;

  std::string configSource;
  const OutputFormat format = ReadFormat(configSource);
  log.Line("started", {{"cmdline", GetCommandLineA()},
                       {"title", console.Title()},
                       {"config", configSource},
                       {"rate", std::to_string(format.rate)},
                       {"channels", std::to_string(format.channels)},
                       {"bits", std::to_string(format.bits)},
                       {"volume", std::to_string(format.volumePercent)},
                       {"muted", VoicesText(format.mutedVoices)},
                       {"stdin", piped ? "pipe" : "other"}});

  lirko::standin::CommandLine line;
  if (!lirko::standin::SplitCommandLine(GetCommandLineA(), line)) {
    console.Print("usage: lirkospc SONG.SPC\r\n");
    log.Line("failed", {{"reason", "no song"}});
    return kExitBadCommandLine;
  }
  if (lirko::emu::IsExportRequest(line.songPath)) {
    return lirko::lirkospc::ExportToWav(console, line.songPath, format);
  }
  std::string bytes;
  if (!ReadWhole(line.songPath, bytes, kMaxSongBytes)) {
    console.Print("Cannot read " + line.songPath + "\r\n");
    log.Line("failed", {{"reason", "cannot read"}});
    return kExitBadSong;
  }
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  auto song = std::make_unique<lirko::emu::SpcSong>();
  const std::string problem = song->Load(data);
  if (!problem.empty()) {
    console.Print(line.songPath + ": " + problem + "\r\n");
    log.Line("failed", {{"reason", problem}});
    return kExitBadSong;
  }
  const lirko::SongCheck check = lirko::CheckSong(data);
  // A tag is the song maker's text: shown, never obeyed by the console.
  const std::string title =
      check.tag && !check.tag->title.empty() ? lirko::PrintableTagText(check.tag->title) : line.songPath;

  std::string shown = "Lirko SPC player\r\n\r\nPlaying: " + title + "\r\n";
  if (check.tag && !check.tag->game.empty())
    shown += "         " + lirko::PrintableTagText(check.tag->game) + "\r\n";
  shown += "Output:  " + FormatText(format) + " (settings: " + configSource + ")\r\n";

  ControlPipe* control = piped ? new ControlPipe(stdIn) : nullptr;
  if (control && !control->Running()) control = nullptr;
  // The front end puts the level in the pipe before we start: taken before
  // the first buffers are rendered, so a quietened song does not start loud.
  if (control) WaitForSingleObject(control->FirstCommand(), kFirstCommandWaitMs);
  Output output(*song, format);
  if (control) output.LevelFrom(control->Level());
  MMRESULT error = MMSYSERR_NOERROR;
  if (!output.Open(error)) {
    // Keep running: the front end's watcher takes an ended player for a
    // stopped song.
    shown += "No sound device could be opened (wave-out error " + std::to_string(error) +
             "): playing silently.\r\n";
    log.Line("silent", {{"error", std::to_string(error)}});
  } else {
    log.Line("playing", {{"song", line.songPath}});
  }
  if (format.mutedUnusable)
    shown += "MutedVoices in " + configSource + " names no voices 1 to 8: ignored.\r\n";
  int muted = format.mutedVoices;
  shown += "Muted:   " + VoicesText(muted) + " (keys 1 to 8 mute and unmute a voice)\r\n";
  shown += "\r\nPress any other key to stop.\r\n";
  console.Print(shown);

  // The digit keys in its console mute voices and any other key stops it; a
  // piped stdin carries the front end's commands, and any other byte on it
  // stops it as before.
  StopWait stop(console, nullptr);
  StopEvent e;
  for (;;) {
    e = stop.Next(control ? 50 : INFINITE);
    if (const int voice = e.kind == StopEvent::Kind::kKey ? VoiceOfKey(e.key) : -1; voice >= 0) {
      muted ^= 1 << voice;
      output.SetMutedVoices(muted);
      const bool off = (muted >> voice) & 1;
      console.Print("Voice " + std::to_string(voice + 1) + (off ? " muted" : " playing") +
                    "; muted: " + VoicesText(muted) + "\r\n");
      log.Line("voice", {{"voice", std::to_string(voice + 1)}, {"muted", off ? "yes" : "no"}});
      continue;
    }
    if (e.kind != StopEvent::Kind::kTimeout) break;
    if (control && WaitForSingleObject(control->StopEvent(), 0) == WAIT_OBJECT_0) {
      e.kind = control->ByPipeEnd() ? StopEvent::Kind::kPipeClosed : StopEvent::Kind::kPipe;
      break;
    }
  }
  switch (e.kind) {
    case StopEvent::Kind::kPipe:
    case StopEvent::Kind::kPipeClosed:
      log.Line("stopped", {{"by", e.kind == StopEvent::Kind::kPipe ? "pipe" : "pipe closed"}});
      break;
    case StopEvent::Kind::kKey:
      log.Line("stopped", {{"by", "key"}, {"key", std::to_string(e.key)}});
      break;
    default:
      log.Line("failed", {{"reason", "wait failed"}});
      break;
  }
  output.Stop();
  return kExitStopped;
}
