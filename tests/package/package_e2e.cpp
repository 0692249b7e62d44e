// The installer and the portable ZIP as a user meets them, in a Wine prefix
// of their own (tools/test.sh): LIRKO_PACKAGE_SETUP names the installer,
// LIRKO_PACKAGE_OLDER an older one of the same files, LIRKO_PACKAGE_ZIP the
// portable ZIP, all as Windows paths.
#include <windows.h>
// After windows.h.
#include <commctrl.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "e2e/automation.h"
#include "emu/recording_match.h"
#include "emu/spc_song.h"
#include "platform/win32/create_process.h"
#include "platform/win32/handle.h"
#include "player/spc_file.h"
#include "songs/spc_songs.h"

namespace lirko::e2e {
namespace {

using std::chrono::seconds;

constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lirko";
// What the installer puts down; the uninstaller comes with it.
const std::set<std::string> kInstalled = {"blank.wav",    "lirko.exe",  "lirkospc.exe",
                                          "piffiles.zip", "readme.txt", "uninstall.exe"};
const std::set<std::string> kPortable = {"blank.wav",    "lirko.exe",  "lirkospc.exe",
                                         "piffiles.zip", "readme.txt", "portable.txt"};

std::string Environment(const char* name) {
  char value[1024] = {};
  const DWORD n = ::GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return text;
}

bool IsFile(const std::string& path) {
  const DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsFolder(const std::string& path) {
  const DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The names in a folder, in lower case, with their sizes.
std::map<std::string, ULONGLONG> Listing(const std::string& folder) {
  std::map<std::string, ULONGLONG> names;
  WIN32_FIND_DATAA found;
  HANDLE h = ::FindFirstFileA((folder + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    names[Lower(name)] = (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
  } while (::FindNextFileA(h, &found));
  ::FindClose(h);
  return names;
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& [name, size] : Listing(folder)) names.insert(name);
  return names;
}

std::string Join(const std::set<std::string>& names) {
  std::string text;
  for (const auto& n : names) text += (text.empty() ? "" : " ") + n;
  return text;
}

// Every file of that name under the folder, however deep.
void FindEverywhere(const std::string& folder, const std::string& name, std::vector<std::string>& found) {
  WIN32_FIND_DATAA f;
  HANDLE h = ::FindFirstFileA((folder + "\\*").c_str(), &f);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    const std::string n = f.cFileName;
    if (n == "." || n == "..") continue;
    const std::string path = folder + "\\" + n;
    // Links out of the prefix (the Unix folders) are not Windows' own.
    if (f.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      FindEverywhere(path, name, found);
    } else if (Lower(n) == Lower(name)) {
      found.push_back(path);
    }
  } while (::FindNextFileA(h, &f));
  ::FindClose(h);
}

std::optional<std::string> RegText(const std::string& key, const char* value) {
  char data[2048] = {};
  DWORD size = sizeof data;
  if (::RegGetValueA(HKEY_CURRENT_USER, key.c_str(), value, RRF_RT_REG_SZ, nullptr, data, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return std::string(data);
}

std::optional<DWORD> RegNumber(const std::string& key, const char* value) {
  DWORD data = 0;
  DWORD size = sizeof data;
  if (::RegGetValueA(HKEY_CURRENT_USER, key.c_str(), value, RRF_RT_REG_DWORD, nullptr, &data, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return data;
}

bool RegKeyExists(const std::string& key) {
  HKEY h = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  ::RegCloseKey(h);
  return true;
}

// "a.b.c.d" from a file's version resource; empty when it has none.
std::string FileVersion(const std::string& path) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return {};
  std::vector<char> data(size);
  if (!::GetFileVersionInfoA(path.c_str(), 0, size, data.data())) return {};
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!::VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) || info == nullptr)
    return {};
  return std::to_string(HIWORD(info->dwProductVersionMS)) + "." +
         std::to_string(LOWORD(info->dwProductVersionMS)) + "." +
         std::to_string(HIWORD(info->dwProductVersionLS)) + "." +
         std::to_string(LOWORD(info->dwProductVersionLS));
}

int IconCount(const std::string& path) {
  return static_cast<int>(::ExtractIconExA(path.c_str(), -1, nullptr, nullptr, 0));
}

std::string KnownFolder(int csidl) {
  char path[MAX_PATH] = {};
  ::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

std::string WindowsFolder() {
  char dir[MAX_PATH] = {};
  ::GetWindowsDirectoryA(dir, MAX_PATH);
  return dir;
}

// The program a shortcut starts; empty when it cannot be read.
std::string ShortcutTarget(const std::string& link) {
  std::string target;
  const HRESULT init = ::CoInitialize(nullptr);
  IShellLinkA* shell = nullptr;
  if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&shell)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      std::wstring wide(link.begin(), link.end());
      if (SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
        char path[MAX_PATH] = {};
        if (SUCCEEDED(shell->GetPath(path, MAX_PATH, nullptr, 0))) target = path;
      }
      file->Release();
    }
    shell->Release();
  }
  if (SUCCEEDED(init)) ::CoUninitialize();
  return target;
}

struct RunningProcess {
  DWORD pid;
  std::string path;
};

// Processes of that executable name, with their full paths.
std::vector<RunningProcess> ProcessesNamed(const std::string& exe) {
  std::vector<RunningProcess> found;
  HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL ok = ::Process32First(snap, &entry); ok; ok = ::Process32Next(snap, &entry)) {
    if (Lower(entry.szExeFile) != Lower(exe)) continue;
    std::string path;
    if (HANDLE p = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID)) {
      char full[MAX_PATH] = {};
      DWORD n = MAX_PATH;
      if (::QueryFullProcessImageNameA(p, 0, full, &n)) path = full;
      ::CloseHandle(p);
    }
    found.push_back({entry.th32ProcessID, path});
  }
  ::CloseHandle(snap);
  return found;
}

void EndProcess(DWORD pid) {
  if (HANDLE h = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
    ::TerminateProcess(h, 99);
    ::WaitForSingleObject(h, 5000);
    ::CloseHandle(h);
  }
}

// Runs a shell script on the Unix side. Wine never signals such a process's
// handle, so the script's last line tells its end. Returns its exit status.
int RunUnixScript(const std::string& folder, const std::string& body, std::chrono::milliseconds limit) {
  const std::string script = folder + "\\step.sh";
  const std::string done = folder + "\\step.done";
  ::DeleteFileA(done.c_str());
  WriteFileText(script, body + "\necho \"$?\" >'" + UnixPath(done) + "'\n");
  std::string command = "Z:\\bin\\sh \"" + UnixPath(script) + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!win32::CreateProcessRetrying(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                    &si, &pi))
    return -1;
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  if (!PumpUntil([&] { return ReadFileText(done).find('\n') != std::string::npos; }, limit)) return -2;
  const int status = std::atoi(ReadFileText(done).c_str());
  ::DeleteFileA(script.c_str());
  ::DeleteFileA(done.c_str());
  return status;
}

std::string VersionInName(const std::string& path) {
  // lirko-<version>-<build>-setup.exe or ...-portable.zip
  const std::string name = path.substr(path.find_last_of('\\') + 1);
  const auto from = name.find('-') + 1;
  return name.substr(from, name.find('-', from) - from);
}

// Answers the boxes of a start: the Saturday question with No (the notice
// board would go to the network), every other with its default button.
void AnswerBoxes(DWORD processId, std::vector<HWND>& answered, std::vector<MessageBoxSeen>& seen) {
  for (auto& [box, what] : MessageBoxesOf(processId)) {
    if (std::find(answered.begin(), answered.end(), box) != answered.end()) continue;
    answered.push_back(box);
    seen.push_back(what);
    if (what.title == "Question") {
      ::PostMessageA(box, WM_COMMAND, IDNO, 0);
    } else {
      const LRESULT def = ::SendMessageA(box, DM_GETDEFID, 0, 0);
      ::PostMessageA(box, WM_COMMAND, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK, 0);
    }
  }
}

HWND MainWindowOf(DWORD processId) {
  for (HWND w : TopLevelWindowsOf(processId)) {
    char title[16] = {};
    ::GetWindowTextA(w, title, sizeof title);
    if (std::string(title) == "Lirko" && ::IsWindowVisible(w)) return w;
  }
  return nullptr;
}

// A started lirko.exe, its boxes answered while the test waits on it.
class Lirko {
 public:
  Lirko(const std::string& exe, const std::string& arguments) {
    std::string line = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    started_ = win32::CreateProcessRetrying(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                            nullptr, &si, &pi_) != FALSE;
  }
  ~Lirko() {
    if (!started_) return;
    if (::WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) ::TerminateProcess(pi_.hProcess, 99);
    ::CloseHandle(pi_.hThread);
    ::CloseHandle(pi_.hProcess);
  }
  bool Started() const { return started_; }
  bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    return PumpUntil(
        [&] {
          AnswerBoxes(pi_.dwProcessId, answered_, boxes);
          return condition();
        },
        limit);
  }
  // Closes the main window as the system would and waits for the end.
  bool Close() {
    HWND main = nullptr;
    if (!WaitFor([&] { return (main = MainWindowOf(pi_.dwProcessId)) != nullptr; }, seconds(30)))
      return false;
    ::PostMessageA(main, WM_CLOSE, 0, 0);
    return WaitFor([&] { return ::WaitForSingleObject(pi_.hProcess, 0) == WAIT_OBJECT_0; }, seconds(30));
  }
  DWORD Pid() const { return pi_.dwProcessId; }
  std::vector<MessageBoxSeen> boxes;

 private:
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
  std::vector<HWND> answered_;
};

std::string BoxTitles(const std::vector<MessageBoxSeen>& boxes) {
  std::string text;
  for (const auto& b : boxes) text += "[" + b.title + ": " + b.text.substr(0, 60) + "] ";
  return text;
}

// Runs an installer or uninstaller and waits for its end; its exit code.
std::optional<DWORD> RunSilently(const std::string& exe, const std::string& arguments) {
  auto finished = RunAndWait(exe, arguments, seconds(120));
  if (!finished) return std::nullopt;
  return finished->exitCode;
}

class PackageE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    setup = Environment("LIRKO_PACKAGE_SETUP");
    older = Environment("LIRKO_PACKAGE_OLDER");
    zip = Environment("LIRKO_PACKAGE_ZIP");
    if (setup.empty() || older.empty() || zip.empty())
      GTEST_SKIP() << "LIRKO_PACKAGE_SETUP, _OLDER and _ZIP name the packages (tools/test.sh sets them)";
    version = VersionInName(setup);
    work = MakeTempFolder("lirko-package");
  }
  void TearDown() override {
    for (const char* exe : {"lirkospc.exe", "lirko.exe"})
      for (const auto& p : ProcessesNamed(exe)) EndProcess(p.pid);
  }

  std::string setup, older, zip, version, work;
};

// The three sample songs and their playlist, as tools/run.sh writes them.
std::string WriteSamplePlaylist(const std::string& songs, const std::string& playlist) {
  ::CreateDirectoryA(songs.c_str(), nullptr);
  std::string text = "[Queue]\r\n";
  int i = 0;
  for (const char* title : {"Meadow", "Cavern", "Harbour"}) {
    Id666Tag tag;
    tag.title = title;
    tag.game = "Lirko Samples";
    tag.seconds = 90;
    const std::vector<std::uint8_t> spc = songs::TuneSpc(tag, true);
    WriteFileText(songs + "\\" + title + ".spc", std::string(spc.begin(), spc.end()));
    text += "Queue" + std::to_string(i++) + "=Path=" + songs + "\\;Filename=" + title + ".spc;Dur=20;ZF=\r\n";
  }
  WriteFileText(playlist, text);
  return songs + "\\Meadow.spc";
}

// What reaches the sound device for a few seconds: pulseaudio's null sink
// (tools/wine-env.sh), compared with our render of the song from its start,
// as our player's own Wine test does it.
void ExpectTheSongOnTheDevice(const std::string& work, const std::string& song,
                              std::chrono::steady_clock::time_point started) {
  const std::string server = Environment("LIRKO_SOUND_SERVER");
  ASSERT_FALSE(server.empty()) << "no private sound server (tools/wine-env.sh starts one)";
  const std::string recording = work + "\\rec.raw";
  const int status =
      RunUnixScript(work,
                    "timeout -s INT 6 parec --server=unix:" + server +
                        " --device=lirko.monitor --format=s16le --rate=32000 --channels=2 --raw >'" +
                        UnixPath(recording) + "'",
                    seconds(30));
  ASSERT_NE(status, -2) << "the recorder did not end";
  const auto recordedAt = std::chrono::steady_clock::now();
  const std::string raw = ReadFileText(recording);
  ASSERT_GE(raw.size(), 3u * 32000 * 4) << "recorded too little; the recorder's exit " << status;
  std::vector<std::int16_t> got(raw.size() / 2);
  for (std::size_t i = 0; i < got.size(); ++i)
    got[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[2 * i]) |
                                       (static_cast<std::uint8_t>(raw[2 * i + 1]) << 8));
  const auto played = std::chrono::duration_cast<std::chrono::milliseconds>(recordedAt - started).count();
  const int frames = static_cast<int>((played + 10000) * 32);
  const std::string bytes = ReadFileText(song);
  auto emu = std::make_unique<emu::SpcSong>();
  ASSERT_EQ(emu->Load(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())), "");
  std::vector<std::int16_t> ours(2 * static_cast<std::size_t>(frames));
  emu->Render(ours.data(), frames);
  const emu::RecordingMatch m = emu::MatchRecording(ours, got, 1);
  const std::string figures = "recorded " + std::to_string(got.size() / 2) + " frames, sound from " +
                              std::to_string(m.firstSound) + ", " + std::to_string(m.matched) + " of " +
                              std::to_string(m.compared) + " ours within 1, " + std::to_string(m.glitches) +
                              " glitch(es)";
  std::printf("[ measure  ] %s\n", figures.c_str());
  ASSERT_GE(m.firstSound, 0) << figures;
  EXPECT_GE(m.compared, 3 * 32000) << figures;
  EXPECT_GE(m.matched * 10, m.compared * 9) << figures;
  EXPECT_LE(m.glitches, 8) << figures;
}

// The window a process shows, by class; null while it has none.
HWND WindowOfClass(DWORD processId, const char* className) {
  for (HWND w : TopLevelWindowsOf(processId)) {
    char cls[64] = {};
    ::GetClassNameA(w, cls, sizeof cls);
    if (std::string(cls) == className && ::IsWindowVisible(w)) return w;
  }
  return nullptr;
}

struct ChildSearch {
  const char* className;
  HWND found;
};

BOOL CALLBACK FindChild(HWND w, LPARAM param) {
  auto* search = reinterpret_cast<ChildSearch*>(param);
  char cls[64] = {};
  ::GetClassNameA(w, cls, sizeof cls);
  if (std::string(cls) == search->className && ::IsWindowVisible(w)) {
    search->found = w;
    return FALSE;
  }
  return TRUE;
}

HWND VisibleChildOfClass(HWND parent, const char* className) {
  ChildSearch search{className, nullptr};
  ::EnumChildWindows(parent, FindChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string TextOf(HWND w) {
  char text[1024] = {};
  ::SendMessageA(w, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

// The pages a user clicks through: the folder offered is the per-user one and
// can be changed, the associations come as a choice of their own; cancelling
// installs nothing. Each page is kept as a screenshot.
TEST_F(PackageE2E, InstallerPagesOfferTheFolderAndTheAssociations) {
  const std::string folder = KnownFolder(CSIDL_LOCAL_APPDATA) + "\\Programs\\Lirko";
  const bool installedBefore = RegKeyExists(kUninstallKey);
  std::string line = "\"" + setup + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(win32::CreateProcessRetrying(setup.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                           nullptr, &si, &pi));
  win32::Handle process(pi.hProcess);
  win32::Handle thread(pi.hThread);
  HWND wizard = nullptr;
  ASSERT_TRUE(
      PumpUntil([&] { return (wizard = WindowOfClass(pi.dwProcessId, "#32770")) != nullptr; }, seconds(30)));
  char title[128] = {};
  ::GetWindowTextA(wizard, title, sizeof title);
  EXPECT_EQ(std::string(title), "Lirko " + version + " Setup");
  auto next = [&] { ::PostMessageA(wizard, WM_COMMAND, IDOK, 0); };
  auto shot = [&](const char* page) {
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));  // not a wait for a state: let it paint
    SaveScreenshot(std::string("installer-") + page);
  };
  shot("1-welcome");

  next();
  HWND edit = nullptr;
  ASSERT_TRUE(
      PumpUntil([&] { return (edit = VisibleChildOfClass(wizard, "Edit")) != nullptr; }, seconds(30)));
  EXPECT_EQ(TextOf(edit), folder) << "the folder offered";
  EXPECT_TRUE(::IsWindowEnabled(edit)) << "and it can be changed";
  shot("2-folder");

  next();
  HWND tree = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (tree = VisibleChildOfClass(wizard, "SysTreeView32")) != nullptr; },
                        seconds(30)));
  EXPECT_EQ(::SendMessageA(tree, TVM_GETCOUNT, 0, 0), 2) << "the program and the associations";
  shot("3-components");

  // Cancel, and yes to the question whether to quit.
  ::PostMessageA(wizard, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (auto& [box, seen] : MessageBoxesOf(pi.dwProcessId)) ::PostMessageA(box, WM_COMMAND, IDYES, 0);
        return ::WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0;
      },
      seconds(30)));
  EXPECT_EQ(RegKeyExists(kUninstallKey), installedBefore) << "a cancelled setup installs nothing";
}

TEST_F(PackageE2E, InstallPlayUpgradeAndUninstallKeepTheUsersFiles) {
  const std::string settings = WindowsFolder() + "\\PemberfoldPlugins.ini";
  const std::string folder = KnownFolder(CSIDL_LOCAL_APPDATA) + "\\Programs\\Lirko";
  const std::string shortcut = KnownFolder(CSIDL_PROGRAMS) + "\\Lirko.lnk";
  ASSERT_FALSE(RegKeyExists(kUninstallKey)) << "a fresh prefix has no Lirko";
  ASSERT_FALSE(IsFolder(folder));
  // A new user's settings: none of the players named. Playlist mode and
  // SpcPlay's sound options (32 kHz, 16-bit stereo, full volume) are set so
  // the device gets our render as it is.
  ::DeleteFileA(settings.c_str());
  for (const auto& [key, value] :
       std::vector<std::pair<const char*, const char*>>{{"PlayListEnabled", "1"},
                                                        {"SpcPlay_Sound Quality", "5"},
                                                        {"SpcPlay_Stereo Sound", "1"},
                                                        {"SpcPlay_8BitSound", "0"},
                                                        {"SpcPlay_Volume", "100"}})
    WriteSetting(settings, "VAROzoriv", key, value);

  // 1. The older version, silently, then what it put down.
  ASSERT_EQ(RunSilently(older, "/S"), std::optional<DWORD>(0));
  EXPECT_EQ(Join(Names(folder)), Join(kInstalled)) << "exactly the program's files in " << folder;
  EXPECT_TRUE(IsFile(shortcut));
  EXPECT_EQ(Lower(ShortcutTarget(shortcut)), Lower(folder + "\\lirko.exe"));
  const std::string olderVersion = VersionInName(older);
  EXPECT_EQ(RegText(kUninstallKey, "DisplayName"), "Lirko");
  EXPECT_EQ(RegText(kUninstallKey, "DisplayVersion"), olderVersion);
  EXPECT_EQ(RegText(kUninstallKey, "InstallLocation"), folder);
  EXPECT_EQ(RegText(kUninstallKey, "QuietUninstallString"), "\"" + folder + "\\uninstall.exe\" /S");
  ULONGLONG bytes = 0;
  for (const auto& [name, size] : Listing(folder)) bytes += size;
  const auto size = RegNumber(kUninstallKey, "EstimatedSize");
  ASSERT_TRUE(size.has_value());
  EXPECT_NEAR(static_cast<double>(*size), static_cast<double>(bytes) / 1024, 8.0)
      << "KB of the installed files";
  EXPECT_FALSE(RegKeyExists("Software\\Classes\\Lirko.SPCData"))
      << "the associations are unticked by default";
  EXPECT_NE(ReadFileText(folder + "\\README.txt").find("Lirko " + olderVersion), std::string::npos);

  // 2. Its first start: our own player becomes player 0 and plays the
  // sample playlist, which the user keeps in the program's folder.
  const std::string playlist = folder + "\\My samples.lpl";
  const std::string song = WriteSamplePlaylist(work + "\\songs", playlist);
  const std::string ownPlayer = folder + "\\lirkospc.exe";
  {
    const auto started = std::chrono::steady_clock::now();
    Lirko lirko(folder + "\\lirko.exe", playlist);
    ASSERT_TRUE(lirko.Started());
    std::vector<RunningProcess> players;
    ASSERT_TRUE(lirko.WaitFor(
        [&] {
          players = ProcessesNamed("lirkospc.exe");
          return !players.empty();
        },
        seconds(60)))
        << "no player started; boxes " << BoxTitles(lirko.boxes);
    EXPECT_EQ(Lower(players[0].path), Lower(ownPlayer));
    EXPECT_EQ(ReadSetting(settings, "VAROzoriv", "Player0"), ownPlayer);
    EXPECT_EQ(ReadSetting(settings, "VAROzoriv", "PlayerNumber"), "0");
    EXPECT_EQ(ReadSetting(settings, "VAROzoriv", "CurrentQueue"), playlist);
    ExpectTheSongOnTheDevice(work, song, started);
    EXPECT_TRUE(lirko.Close()) << BoxTitles(lirko.boxes);
  }
  for (const auto& p : ProcessesNamed("lirkospc.exe")) EndProcess(p.pid);  // it plays on after Lirko ends

  // 3. The user changes a setting and the playlist; the upgrade, with the
  // associations asked for, keeps both.
  WriteSetting(settings, "VAROzoriv", "DefDuration", "123");
  WriteFileText(playlist, ReadFileText(playlist) + "Queue3=Path=" + work +
                              "\\songs\\;Filename=Meadow.spc;Dur=5;ZF=\r\n");
  const std::string settingsBefore = ReadFileText(settings);
  const std::string playlistBefore = ReadFileText(playlist);
  const std::set<std::string> usersFiles = [&] {
    std::set<std::string> n;
    for (const auto& name : Names(folder))
      if (!kInstalled.count(name)) n.insert(name);
    return n;
  }();
  EXPECT_TRUE(usersFiles.count("my samples.lpl"));
  ASSERT_EQ(RunSilently(setup, "/S /ASSOCIATE"), std::optional<DWORD>(0));
  EXPECT_EQ(ReadFileText(settings), settingsBefore);
  EXPECT_EQ(ReadFileText(playlist), playlistBefore);
  std::set<std::string> expected = kInstalled;
  expected.insert(usersFiles.begin(), usersFiles.end());
  EXPECT_EQ(Join(Names(folder)), Join(expected));
  EXPECT_NE(ReadFileText(folder + "\\README.txt").find("Lirko " + version), std::string::npos)
      << "the files are the new version's";

  // One version everywhere: the file name, the uninstall entry, both
  // programs' version resources and the installer's own.
  EXPECT_EQ(RegText(kUninstallKey, "DisplayVersion"), version);
  EXPECT_EQ(FileVersion(folder + "\\lirko.exe"), version);
  EXPECT_EQ(FileVersion(folder + "\\lirkospc.exe"), version);
  EXPECT_EQ(FileVersion(setup), version);
  EXPECT_GE(IconCount(folder + "\\lirko.exe"), 1);
  EXPECT_GE(IconCount(folder + "\\lirkospc.exe"), 1);

  // The associations as the program's setup makes them.
  const std::string command = Lower("\"" + folder + "\\lirko.exe\" %1");
  EXPECT_EQ(RegText("Software\\Classes\\.spc", ""), "Lirko.SPCData");
  EXPECT_EQ(RegText("Software\\Classes\\.sp9", ""), "Lirko.SPCData");
  EXPECT_EQ(RegText("Software\\Classes\\.lpl", ""), "Lirko.Playlist");
  EXPECT_EQ(RegText("Software\\Classes\\Lirko.SPCData\\shell\\open\\command", ""), command);
  EXPECT_EQ(RegText("Software\\Classes\\Lirko.Playlist\\shell\\open\\command", ""), command);
  EXPECT_EQ(RegText("Software\\Classes\\Lirko.SPCData\\DefaultIcon", ""), Lower(folder + "\\lirko.exe,0"));
  // Another program's extension stays its own.
  ASSERT_EQ(
      ::RegSetKeyValueA(HKEY_CURRENT_USER, "Software\\Classes\\.sp5", nullptr, REG_SZ, "Other.Player", 13),
      ERROR_SUCCESS);

  // 4. The silent uninstall, as "Apps and features" runs it. The uninstaller
  // hands itself to a copy in the temporary folder and ends: its work is
  // done when its entry is gone and the copy has ended.
  ASSERT_TRUE(RunSilently(folder + "\\uninstall.exe", "/S").has_value());
  EXPECT_TRUE(PumpUntil([&] { return !RegKeyExists(kUninstallKey) && ProcessesNamed("Au_.exe").empty(); },
                        seconds(60)))
      << "the uninstall entry stays";
  EXPECT_EQ(Join(Names(folder)), Join(usersFiles)) << "only the user's files stay";
  EXPECT_FALSE(IsFile(shortcut));
  EXPECT_FALSE(RegKeyExists("Software\\Classes\\Lirko.SPCData"));
  EXPECT_FALSE(RegKeyExists("Software\\Classes\\Lirko.Playlist"));
  EXPECT_FALSE(RegKeyExists("Software\\Classes\\.spc"));
  EXPECT_FALSE(RegKeyExists("Software\\Classes\\.lpl"));
  EXPECT_EQ(RegText("Software\\Classes\\.sp5", ""), "Other.Player");
  EXPECT_EQ(ReadFileText(settings), settingsBefore);
  EXPECT_EQ(ReadFileText(playlist), playlistBefore);
}

TEST_F(PackageE2E, PortableZipKeepsItsSettingsBesideTheProgramAndNowhereElse) {
  const std::string windowsSettings = WindowsFolder() + "\\PemberfoldPlugins.ini";
  ::DeleteFileA(windowsSettings.c_str());
  const std::string stick = work + "\\stick";
  ::CreateDirectoryA(stick.c_str(), nullptr);
  ASSERT_EQ(RunUnixScript(work, "unzip -q '" + UnixPath(zip) + "' -d '" + UnixPath(stick) + "'", seconds(60)),
            0);
  const std::string folder = stick + "\\Lirko";
  EXPECT_EQ(Join(Names(folder)), Join(kPortable));
  EXPECT_EQ(FileVersion(folder + "\\lirko.exe"), VersionInName(zip));

  const std::string settings = folder + "\\PemberfoldPlugins.ini";
  {
    Lirko lirko(folder + "\\lirko.exe", "");
    ASSERT_TRUE(lirko.Started());
    // Written at start: the player choice, then the main window's keys.
    ASSERT_TRUE(
        lirko.WaitFor([&] { return ReadSetting(settings, "VAROzoriv", "Ran Before") == "1"; }, seconds(60)))
        << "boxes " << BoxTitles(lirko.boxes);
    EXPECT_TRUE(lirko.Close()) << BoxTitles(lirko.boxes);
  }
  EXPECT_EQ(ReadSetting(settings, "VAROzoriv", "Player0"), folder + "\\lirkospc.exe");
  EXPECT_EQ(ReadSetting(settings, "VAROzoriv", "PlayerNumber"), "0");
  EXPECT_EQ(ReadSetting(settings, "Plugin1", "EXEPath"), folder + "\\lirko.exe");
  std::vector<std::string> found;
  FindEverywhere("C:", "PemberfoldPlugins.ini", found);
  std::string list;
  for (const auto& f : found) list += f + " ";
  EXPECT_EQ(found.size(), 1u) << list;
  EXPECT_FALSE(IsFile(windowsSettings));
  std::set<std::string> expected = kPortable;
  expected.insert("pemberfoldplugins.ini");
  EXPECT_EQ(Join(Names(folder)), Join(expected)) << "the settings file and nothing else is added";
}

}  // namespace
}  // namespace lirko::e2e
