// The Windows adapters with lirko.exe's own manifest, so UTF-8 is the code
// page of every A call: real files and folders named in Japanese, in Greek
// and with characters outside the Western code page, through each road a
// name takes (listing, opening, short names, drops, the folder picker's
// item, the tray tip, the drawn labels, the code-page conversions).
#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_drops.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_processes.h"
#include "platform/win32/win32_text_codes.h"
#include "platform/win32/win32_tray.h"
#include "songs/spc_songs.h"
#include "ui/drawing.h"
#include "ui/win32/painter.h"

namespace lirko {
namespace {

std::wstring Wide(const std::string& utf8) {
  std::wstring w(utf8.size(), L'\0');
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(),
                                      static_cast<int>(w.size()));
  w.resize(static_cast<std::size_t>(std::max(0, n)));
  return w;
}

// Names no Western code page holds, and one that leaves the wide plane's
// first half (two UTF-16 units).
const char* const kNames[] = {
    "\xE6\x97\xA5\xE6\x9C\xAC\xE3\x81\xAE\xE6\xAD\x8C.spc",  // 日本の歌.spc
    "\xCE\xA9\xCE\xB4\xCE\xAE \xCF\x84\xCE\xB7\xCF\x82 "
    "\xCE\xB1\xCF\x85\xCE\xB3\xCE\xAE\xCF\x82.spc",  // Ωδή της αυγής.spc
    "\xC5\x81\xC3\xB3"
    "d\xC5\xBA \xC4\x81 \xF0\x9D\x84\x9E.spc",  // Łódź ā 𝄞.spc
};

// A folder of its own, named in Japanese, made and removed with the wide calls.
class Utf8Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::GetACP(), 65001u) << "lirko.exe's manifest makes UTF-8 the active code page";
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    wide_ = std::wstring(temp) + L"lirko_\x66F2_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
            std::to_wstring(counter_++);
    ASSERT_TRUE(::CreateDirectoryW(wide_.c_str(), nullptr));
    folder_ = *win32::ActiveFromWide(wide_);
  }
  void TearDown() override {
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((wide_ + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        ::DeleteFileW((wide_ + L"\\" + data.cFileName).c_str());
      } while (::FindNextFileW(find, &data));
      ::FindClose(find);
    }
    ::RemoveDirectoryW(wide_.c_str());
  }
  // Written with the wide call, as Explorer or another program would.
  void Put(const std::string& name, const std::string& bytes) {
    HANDLE h = ::CreateFileW((wide_ + L"\\" + Wide(name)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    ::CloseHandle(h);
  }
  std::wstring wide_;
  std::string folder_;
  static inline int counter_ = 0;
};

TEST_F(Utf8Folder, EveryNameIsListedFoundReadAndShortened) {
  win32::Win32FileSystem files;
  for (const char* name : kNames) Put(name, std::string("song:") + name);
  std::vector<std::string> listed = files.ListFiles(folder_, "*.spc");
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> expected(std::begin(kNames), std::end(kNames));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    const std::string path = folder_ + "\\" + name;
    EXPECT_TRUE(files.OrdinaryFileMatches(path));
    EXPECT_EQ(files.StoredName(path), name);
    EXPECT_EQ(files.ReadWholeFile(path), std::string("song:") + name);
    const auto shortPath = files.ShortPath(path);
    ASSERT_TRUE(shortPath.has_value());
    EXPECT_EQ(files.ReadWholeFile(*shortPath), std::string("song:") + name) << *shortPath;
  }
  // Written back under such a name and read again.
  const std::string copy = folder_ + "\\" + kNames[0] + ".lpl";
  files.WriteWholeFile(copy, "[Queue]\r\n");
  EXPECT_EQ(files.ReadWholeFile(copy), "[Queue]\r\n");
}

TEST_F(Utf8Folder, ADropFromExplorerGivesEachWholeName) {
  // The shell's drops carry wide names.
  std::vector<std::wstring> names;
  std::size_t size = sizeof(DROPFILES) + sizeof(wchar_t);
  for (const char* name : kNames) {
    names.push_back(wide_ + L"\\" + Wide(name));
    size += (names.back().size() + 1) * sizeof(wchar_t);
  }
  HGLOBAL h = ::GlobalAlloc(GHND, size);
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(h));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto* at = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
  for (const std::wstring& n : names) {
    std::memcpy(at, n.c_str(), (n.size() + 1) * sizeof(wchar_t));
    at += n.size() + 1;
  }
  ::GlobalUnlock(h);
  win32::Win32Drops drops;
  const auto handle = reinterpret_cast<std::uintptr_t>(h);
  ASSERT_EQ(drops.Count(handle), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(drops.Name(handle, i), folder_ + "\\" + kNames[i]);
  drops.Finish(handle);
}

TEST_F(Utf8Folder, TheFolderPickersItemGivesTheWholePath) {
  // Deep enough that the path passes MAX_PATH bytes (not characters) in UTF-8.
  std::wstring deep = wide_;
  std::vector<std::wstring> made;
  for (int i = 0; i < 4; ++i) {
    deep += L"\\" + std::wstring(25, static_cast<wchar_t>(0x3042 + i));
    ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr));
    made.push_back(deep);
  }
  PIDLIST_ABSOLUTE item = nullptr;
  ASSERT_EQ(::SHParseDisplayName(deep.c_str(), nullptr, &item, 0, nullptr), S_OK);
  const std::string path = win32::FolderOfItem(item);
  ::CoTaskMemFree(item);
  EXPECT_GT(path.size(), static_cast<std::size_t>(MAX_PATH));
  EXPECT_EQ(path, *win32::ActiveFromWide(deep));
  win32::Win32FileSystem files;
  EXPECT_TRUE(files.Lookup(path).has_value() && files.Lookup(path)->folder);
  for (auto it = made.rbegin(); it != made.rend(); ++it) ::RemoveDirectoryW(it->c_str());
}

// Where a drive keeps no short names the song's full name is what our own
// player is started with: its own manifest lets it open it.
TEST_F(Utf8Folder, OurOwnPlayerOpensTheFullNameItIsGiven) {
  char exe[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string from(exe, n);
  from = from.substr(0, from.find_last_of('\\') + 1) + "lirkospc.exe";
  const std::string player = folder_ + "\\lirkospc.exe";
  ASSERT_TRUE(::CopyFileA(from.c_str(), player.c_str(), FALSE)) << from;
  Put("lirkospc.log", "");  // it logs only into a log that is there
  Id666Tag tag;
  tag.title = "Tune";
  const auto bytes = songs::TuneSpc(tag, true);
  Put(kNames[0], std::string(bytes.begin(), bytes.end()));
  const std::string song = folder_ + "\\" + kNames[0];
  win32::Win32Processes processes;
  ProcessStart start;
  start.commandLine = "\"" + player + "\" \"" + song + "\"";
  start.showWindow = SW_SHOWMINNOACTIVE;
  ProcessIds ids;
  ASSERT_EQ(processes.Start(start, ids), 0u);
  win32::Win32FileSystem files;
  HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, ids.processId);
  processes.Close(ids.process);
  processes.Close(ids.thread);
  ASSERT_NE(process, nullptr);
  // Until it has opened the song or given up (a first console can take 10 s
  // to come up under Wine), waiting on the player itself.
  std::string log;
  const auto done = [&] {
    return log.find("playing") != std::string::npos || log.find("silent") != std::string::npos ||
           log.find("failed") != std::string::npos;
  };
  for (int i = 0; i < 600 && !done(); ++i) {
    if (::WaitForSingleObject(process, 100) == WAIT_OBJECT_0) i = 599;
    log = files.ReadWholeFile(folder_ + "\\lirkospc.log");
  }
  // Started with the name, and it read the song (without a sound server it plays silently).
  EXPECT_NE(log.find("cmdline=<\"" + player + "\" \"" + song + "\">"), std::string::npos) << log;
  EXPECT_TRUE(done()) << log;
  EXPECT_EQ(log.find("failed"), std::string::npos) << log;
  ::TerminateProcess(process, 99);
  ::WaitForSingleObject(process, 5000);
  ::CloseHandle(process);
}

TEST(Utf8TrayTip, TheTipReachesTheShellWholeAndUncut) {
  std::string title;
  for (int i = 0; i < 70; ++i) title += "\xE6\x9B\xB2";  // 曲, 70 times
  EXPECT_EQ(win32::Win32Tray::TipText(title), std::wstring(63, L'\x66F2'));
  EXPECT_EQ(win32::Win32Tray::TipText(kNames[1]), Wide(kNames[1]));
  // 62 letters and a character of two units: it does not fit, and no half of it is sent.
  const std::string edge = std::string(62, 'a') + "\xF0\x9D\x84\x9E";
  EXPECT_EQ(win32::Win32Tray::TipText(edge), std::wstring(62, L'a'));
  win32::Win32Tray tray;
  TrayRecord record;
  record.flags = tray::kFlagMessage | tray::kFlagTip;
  record.callbackMessage = tray::kCallbackMessage;
  record.tip = kNames[0];
  tray.Notify(tray::kAdd, record);
  EXPECT_TRUE(tray.lastAccepted);
  EXPECT_EQ(tray.lastTip, Wide(kNames[0]));
  tray.Notify(tray::kDelete, record);
}

TEST(Utf8Labels, DrawnTextIsDecodedAsTheActiveCodePage) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  const ui::Font arial = ui::MakeFont("Arial", 8.25);
  HGDIOBJ old = ::SelectObject(dc, ui::win32::Gdi().Font(arial, 96));
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    RECT ours{0, 0, 0, 0}, wide{0, 0, 0, 0};
    ui::win32::DrawActiveText(dc, name, arial, &ours, DT_CALCRECT | DT_SINGLELINE);
    const std::wstring w = Wide(name);
    ::DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &wide, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(ours.right, wide.right) << "the label would show its bytes as Western letters";
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
}

// Text drawn on a picture (the about box, the pictures' captions) goes
// through TextOut, which GDI decodes by the font's character set.
TEST(Utf8Labels, TextOnAPictureIsDrawnAsItsCharacters) {
  HDC screen = ::GetDC(nullptr);
  const ui::Font arial = ui::MakeFont("Arial", 8.25);
  const auto draw = [&](const std::function<void(ui::win32::Canvas&)>& paint) {
    ui::win32::Canvas canvas(screen, 200, 20, 96);
    canvas.Fill({0, 0, 200, 20}, ui::kWhite);
    paint(canvas);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 200; ++x) pixels.push_back(::GetPixel(canvas.Dc(), x, y));
    return pixels;
  };
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    ui::DrawOp op;
    op.kind = ui::DrawOp::Kind::Text;
    op.points = {{0, 0}};
    op.text = name;
    op.font = arial;
    const auto ours = draw([&](ui::win32::Canvas& c) { c.Apply({op}, {0, 0}); });
    const auto wide = draw([&](ui::win32::Canvas& c) {
      HGDIOBJ old = ::SelectObject(c.Dc(), ui::win32::Gdi().Font(arial, 96));
      ::SetBkMode(c.Dc(), TRANSPARENT);
      const std::wstring w = Wide(name);
      ::TextOutW(c.Dc(), 0, 0, w.c_str(), static_cast<int>(w.size()));
      ::SelectObject(c.Dc(), old);
    });
    EXPECT_TRUE(ours == wide) << "the picture would show the name's bytes as Western letters";
  }
  ::ReleaseDC(nullptr, screen);
}

TEST(Utf8TextCodes, UnderUtf8EveryCharacterIsTheProgramsOwn) {
  win32::Win32TextCodes codes;
  EXPECT_EQ(codes.ActiveFromUtf8("\xC4\x81"), "\xC4\x81");
  EXPECT_EQ(codes.ActiveFromUtf8(kNames[0]), kNames[0]);
  EXPECT_EQ(codes.ActiveFromUtf8("caf\xE9"), std::nullopt) << "no UTF-8";
  EXPECT_EQ(codes.Utf8FromActive(kNames[2]), kNames[2]);
  // The system's own code page stays Western (Wine's default locale here).
  if (::GetACP() == 65001u) {
    EXPECT_EQ(codes.ActiveFromLegacy("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(codes.LegacyFromActive("caf\xC3\xA9"), "caf\xE9");
    EXPECT_EQ(codes.LegacyFromActive(kNames[0]), std::nullopt);
  }
  EXPECT_EQ(win32::ActiveFromWide(L"\x66F2"), "\xE6\x9B\xB2");
  EXPECT_EQ(win32::WideFromActive("\xE6\x9B\xB2"), L"\x66F2");
}

}  // namespace
}  // namespace lirko
