// The real lirko.exe's playlist viewer, opened from the main window's
// playlist button as a user would: it lists the queue the main window plays,
// and a double-click on a line plays that song (the WinSpc stand-in's log
// tells what played).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "e2e/automation.h"
#include "e2e/desktop.h"
#include "e2e/winspc_fixture.h"
#include "player/spc_file.h"
#include "unit/zip_builder.h"

namespace lirko::e2e {
namespace {

constexpr TwipsRect kPlaylistButton{3540, 480, 465, 330};
constexpr int kViewerWidth = 4665;
constexpr TwipsRect kModifyPlaylist{3060, 2670, 1245, 375};
// The editor's controls.
constexpr int kEditorWidth = 7500;
constexpr TwipsRect kFileActions{6600, 960, 285, 255};
constexpr TwipsRect kItemOptions{4560, 3150, 255, 405};
constexpr TwipsRect kEditorOk{5430, 5100, 1455, 525};
constexpr TwipsRect kEditorCancel{3900, 5100, 1455, 525};
constexpr TwipsRect kRemove{1920, 3180, 735, 315};
constexpr TwipsRect kFirstQueueLine{800, 3880, 200, 60};  // inside the queue list's frame
constexpr TwipsRect kGetFiles{6150, 1470, 735, 315};

void SetKey(const char* key, const std::string& value) {
  WriteSetting(SettingsFile(), "VAROzoriv", key, value);
}

// The file dialog's file name box: the edit of id edt1 (0x480), or the
// edit inside the combo box cmb13 (0x47C), found among all descendants.
struct NameBoxSearch {
  HWND found = nullptr;
  std::string seen;
};
BOOL CALLBACK FindNameBox(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<NameBoxSearch*>(param);
  char cls[64] = {};
  ::GetClassNameA(hwnd, cls, sizeof cls);
  const int id = ::GetDlgCtrlID(hwnd);
  HWND parent = ::GetParent(hwnd);
  const int parentId = parent ? ::GetDlgCtrlID(parent) : 0;
  search->seen += std::string(cls) + "#" + std::to_string(id) + " ";
  if (search->found == nullptr && lstrcmpiA(cls, "Edit") == 0 && (id == 0x480 || parentId == 0x47C))
    search->found = hwnd;
  return TRUE;
}
HWND FileNameBox(HWND dialog) {
  NameBoxSearch search;
  ::EnumChildWindows(dialog, FindNameBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
}
std::string ChildrenOf(HWND dialog) {
  NameBoxSearch search;
  ::EnumChildWindows(dialog, FindNameBox, reinterpret_cast<LPARAM>(&search));
  return search.seen;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_EQUAL;
}

class PlaylistViewerE2E : public WinSpcE2E {
 protected:
  void SetUp() override { UseWinSpc("lv"); }

  void Song(const std::string& file, const std::string& title) {
    Id666Tag tag;
    tag.title = title;
    const auto bytes = BuildSpcFile(tag);
    WriteFileText(folder + "\\" + file, std::string(bytes.begin(), bytes.end()));
  }
  // Songs of a minute each, the current playlist in playlist mode.
  void UsePlaylist(const std::string& file, const std::vector<std::string>& songs) {
    std::string text = "[Queue]\r\n";
    for (std::size_t i = 0; i < songs.size(); ++i)
      text += "Queue" + std::to_string(i) + "=Path=" + folder + "\\;Filename=" + songs[i] + ";Dur=60;ZF=\r\n";
    WriteFileText(folder + "\\" + file, text);
    SetKey("PlayListEnabled", "1");
    SetKey("CurrentQueue", folder + "\\" + file);
  }

  // Starts the program and waits for its main window, answering only the
  // PIF notice of a fresh prefix.
  HWND StartToMainWindow() {
    auto started = Process::Start(LirkoExe(), "");
    EXPECT_TRUE(started.has_value());
    if (!started) return nullptr;
    lirko = std::move(*started);
    HWND main = nullptr;
    std::string other;
    PumpUntil(
        [&] {
          for (auto& box : BoxesOf(lirko->Id())) {
            if (box.title == "Message!" && box.text.find("pif folder") != std::string::npos)
              Answer(box, IDOK);
            else
              other = box.title + ": " + box.text;
          }
          main = MainWindowOf(lirko->Id());
          return main != nullptr || !other.empty() || lirko->Ended();
        },
        seconds(60));
    EXPECT_TRUE(other.empty()) << "a box: " << other;
    EXPECT_NE(main, nullptr) << "no main window";
    return main;
  }

  // The program's visible windows of a form's width.
  std::vector<HWND> FormsOfWidth(int widthTwips) const {
    std::vector<HWND> found;
    for (HWND w : WindowsOfClass(lirko->Id(), "LirkoForm")) {
      RECT outer{};
      if (!::IsWindowVisible(w) || !::GetWindowRect(w, &outer)) continue;
      if (std::abs((outer.right - outer.left) * TwipsPerPixel() - widthTwips) <= 2 * TwipsPerPixel())
        found.push_back(w);
    }
    return found;
  }
  std::vector<HWND> Viewers() const { return FormsOfWidth(kViewerWidth); }
  HWND WaitForForm(int widthTwips) {
    PumpUntil([&] { return !FormsOfWidth(widthTwips).empty(); }, seconds(20));
    const auto found = FormsOfWidth(widthTwips);
    return found.empty() ? nullptr : found.front();
  }
  HWND WaitForViewer() { return WaitForForm(kViewerWidth); }

  // Opens the playlist button's viewer and finds its list.
  void OpenViewer(HWND main, HWND& viewer, HWND& list) {
    std::string why;
    ASSERT_TRUE(ClickButton(main, kPlaylistButton, &why)) << why;
    viewer = WaitForViewer();
    ASSERT_NE(viewer, nullptr) << "the playlist button opened no viewer";
    list = FindListBox(viewer);
    ASSERT_NE(list, nullptr);
  }
  // Opens the playlist button's viewer and its editor.
  void OpenEditor(HWND main, HWND& viewer, HWND& editor) {
    std::string why;
    ASSERT_TRUE(ClickButton(main, kPlaylistButton, &why)) << why;
    viewer = WaitForViewer();
    ASSERT_NE(viewer, nullptr) << "no viewer";
    ASSERT_TRUE(ClickButton(viewer, kModifyPlaylist, &why)) << why;
    editor = WaitForForm(kEditorWidth);
    ASSERT_NE(editor, nullptr) << "Modify Playlist opened no editor";
  }
  // Picks from the pop-up menu a button of the editor opens.
  void PickFrom(HWND editor, const TwipsRect& opener, bool coolButton, const std::vector<int>& path) {
    if (coolButton) {
      std::string why;
      ASSERT_TRUE(ClickButton(editor, opener, &why)) << why;
    } else {
      ClickAt(editor, opener);
    }
    HWND menu = WaitForPopupMenu(lirko->Id(), seconds(10));
    ASSERT_NE(menu, nullptr) << "no menu";
    ASSERT_TRUE(PickMenuItem(menu, path));
  }
  std::optional<Box> WaitForBoxTitled(const std::string& title) {
    std::optional<Box> found;
    PumpUntil(
        [&] {
          for (auto& box : BoxesOf(lirko->Id()))
            if (box.title == title) found = box;
          return found.has_value();
        },
        seconds(20));
    return found;
  }

  // Types path into the file dialog of that title, as a user would, and takes it.
  void AnswerFileDialog(const std::string& title, const std::string& path) {
    auto dialog = WaitForBoxTitled(title);
    ASSERT_TRUE(dialog.has_value()) << "no " << title << " dialog";
    HWND name = FileNameBox(dialog->window);
    ASSERT_NE(name, nullptr) << "no file name box among: " << ChildrenOf(dialog->window);
    ::SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    ::PostMessageA(dialog->window, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(dialog->window); }, seconds(10)))
        << "the " << title << " dialog stayed";
  }

  // Every song of the editor's folder, the queue's first line taken off
  // again, saved through "Save Queue As...".
  void SaveTheFolderButTheFirstLineAs(HWND editor, const std::string& path) {
    PickFrom(editor, kItemOptions, true, {1});  // "Add all files"
    ClickAt(editor, kFirstQueueLine);
    ClickAt(editor, kRemove);
    PickFrom(editor, kFileActions, false, {5});  // "Save Queue &As..."
    AnswerFileDialog("Save As", path);
  }

  std::vector<LogLine> Playing() const { return Events(ReadLog(log), "playing"); }
  std::string Titles() const {
    std::string titles;
    for (const auto& l : Playing()) titles += l.Field("songtitle") + " ";
    return titles;
  }
  ::testing::AssertionResult WaitPlays(std::size_t count) {
    return WaitUntil([&] { return Playing().size() >= count; }, seconds(30),
                     [&] { return "songs played: " + Titles() + "\nlog:\n" + ReadFileText(log); });
  }
};

TEST_F(PlaylistViewerE2E, PlaylistButtonOpensTheViewerAndADoubleClickPlays) {
  Song("one.spc", "One");
  Song("two.spc", "Two");
  Song("three.spc", "Three");
  UsePlaylist("three.lpl", {"one.spc", "two.spc", "three.spc"});
  HWND main = StartToMainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitPlays(1));

  HWND viewer = nullptr, list = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenViewer(main, viewer, list));
  EXPECT_NE(::GetWindowLongA(viewer, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "the viewer is not on top";
  // The songs' tag titles, not their file names.
  EXPECT_EQ(ListBoxLines(list), (std::vector<std::string>{"One", "Two", "Three"}));
  EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
  Screenshot("viewer-open");

  // The third line, by its height: a double-click there.
  const int lineHeight = static_cast<int>(::SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(lineHeight, 0);
  POINT at{40, lineHeight * 2 + lineHeight / 2};
  ::ClientToScreen(list, &at);
  ::SetForegroundWindow(viewer);
  ::SetCursorPos(at.x, at.y);
  PumpUntil([] { return false; }, milliseconds(150));
  for (int i = 0; i < 2; ++i) {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(2, in, sizeof in[0]);
  }
  ASSERT_TRUE(WaitPlays(2));
  EXPECT_EQ(Playing().back().Field("songtitle"), "Three");
  EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), 2);

  // The playlist button again: the same one window.
  std::string why;
  ASSERT_TRUE(ClickButton(main, kPlaylistButton, &why)) << why;
  PumpUntil([] { return false; }, milliseconds(500));
  EXPECT_EQ(Viewers(), std::vector<HWND>{viewer});
  EXPECT_TRUE(ExitFromTrayMenu(*lirko)) << "lirko.exe still runs after Exit";
}

// The editor on a folder of songs: Cancel after adding leaves the playlist
// file and the settings as they were; a playlist of the folder saved under a
// new name and closed with OK is what the main window then plays.
TEST_F(PlaylistViewerE2E, EditorCancelKeepsEverythingAndANewPlaylistPlays) {
  Song("zed.spc", "Zed");
  const std::string songs = folder + "\\songs";
  ASSERT_TRUE(::CreateDirectoryA(songs.c_str(), nullptr));
  for (const char* name : {"one", "two"}) {
    Id666Tag tag;
    tag.title = std::string(1, static_cast<char>(name[0] - 32)) + (name + 1);
    const auto bytes = BuildSpcFile(tag);
    WriteFileText(songs + "\\" + name + ".spc", std::string(bytes.begin(), bytes.end()));
  }
  UsePlaylist("start.lpl", {"zed.spc"});
  SetKey("RecentPath", songs);  // the folder the editor's file list shows
  HWND main = StartToMainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitPlays(1));

  const std::string playlistBefore = ReadFileText(folder + "\\start.lpl");
  HWND viewer = nullptr, editor = nullptr;
  OpenEditor(main, viewer, editor);
  EXPECT_EQ(::GetWindowLongA(viewer, GWL_EXSTYLE) & WS_EX_TOPMOST, 0)
      << "the viewer stays on top of the editor";
  const std::string settingsBefore = ReadFileText(SettingsFile());
  PickFrom(editor, kItemOptions, true, {1});  // "Add all files"
  Screenshot("viewer-editor-added");
  std::string why;
  ASSERT_TRUE(ClickButton(editor, kEditorCancel, &why)) << why;
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(editor); }, seconds(10))) << "Cancel left the editor open";
  PumpUntil([] { return false; }, milliseconds(500));
  EXPECT_EQ(ReadFileText(folder + "\\start.lpl"), playlistBefore);
  EXPECT_EQ(ReadFileText(SettingsFile()), settingsBefore);
  EXPECT_NE(::GetWindowLongA(viewer, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "the viewer is not on top again";
  EXPECT_EQ(Playing().size(), 1u) << Titles();

  // Every song of the folder, the old one removed, saved under a new name, OK.
  ASSERT_TRUE(ClickButton(viewer, kModifyPlaylist, &why)) << why;
  editor = WaitForForm(kEditorWidth);
  ASSERT_NE(editor, nullptr);
  const std::string mix = songs + "\\mix.lpl";
  ASSERT_NO_FATAL_FAILURE(SaveTheFolderButTheFirstLineAs(editor, mix));
  Screenshot("viewer-editor-saved");
  ASSERT_TRUE(ClickButton(editor, kEditorOk, &why)) << why;
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(editor); }, seconds(20))) << "OK left the editor open";

  // The new playlist is recorded for the next start; the main window and
  // the viewer keep the playlist they play.
  EXPECT_TRUE(EqualsIgnoringCase(ReadSetting(SettingsFile(), "VAROzoriv", "CurrentQueue"), mix));
  const std::string saved = ReadFileText(mix);
  EXPECT_NE(saved.find("one.spc"), std::string::npos) << saved;
  EXPECT_NE(saved.find("two.spc"), std::string::npos) << saved;
  HWND list = nullptr;
  list = FindListBox(viewer);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ListBoxLines(list), (std::vector<std::string>{"Zed"}));
  Screenshot("viewer-after-ok");
  EXPECT_TRUE(ExitFromTrayMenu(*lirko)) << "lirko.exe still runs after Exit";

  // The next start plays it.
  main = StartToMainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitPlays(2));
  EXPECT_EQ(Playing().back().Field("songtitle"), "One");
  EXPECT_TRUE(ExitFromTrayMenu(*lirko)) << "lirko.exe still runs after Exit";
}

// Songs named in Japanese and in Greek (no Western code page holds them),
// added from the editor's file list, saved, and played after a restart.
TEST_F(PlaylistViewerE2E, JapaneseAndGreekNamedSongsAreAddedSavedReloadedAndPlayed) {
  Song("zed.spc", "Zed");
  const std::string songs = folder + "\\songs";
  ASSERT_TRUE(::CreateDirectoryA(songs.c_str(), nullptr));
  // This test program speaks the Western code page: the names go wide.
  const struct {
    const wchar_t* name;
    const char* utf8;
    const char* title;
  } named[] = {
      {L"\x6B4C\x306E\x4E00.spc", "\xE6\xAD\x8C\xE3\x81\xAE\xE4\xB8\x80.spc", "Japanese"},  // 歌の一.spc
      {L"\x03A9\x03B4\x03AE.spc", "\xCE\xA9\xCE\xB4\xCE\xAE.spc", ""},  // Ωδή.spc: no title, its name shows
  };
  std::wstring wideSongs(songs.begin(), songs.end());  // ASCII
  for (const auto& n : named) {
    Id666Tag tag;
    tag.title = n.title;
    const auto bytes = BuildSpcFile(tag);
    HANDLE h = ::CreateFileW((wideSongs + L"\\" + n.name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    ::CloseHandle(h);
  }
  UsePlaylist("start.lpl", {"zed.spc"});
  SetKey("RecentPath", songs);
  HWND main = StartToMainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitPlays(1));

  HWND viewer = nullptr, editor = nullptr;
  OpenEditor(main, viewer, editor);
  const std::string mix = songs + "\\mix.lpl";
  ASSERT_NO_FATAL_FAILURE(SaveTheFolderButTheFirstLineAs(editor, mix));
  Screenshot("editor-japanese-greek-names");
  std::string why;
  ASSERT_TRUE(ClickButton(editor, kEditorOk, &why)) << why;
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(editor); }, seconds(20))) << "OK left the editor open";
  const std::string saved = ReadFileText(mix);
  for (const auto& n : named) EXPECT_NE(saved.find(n.utf8), std::string::npos) << saved;
  EXPECT_EQ(saved.find("zed.spc"), std::string::npos) << saved;
  EXPECT_TRUE(ExitFromTrayMenu(*lirko)) << "lirko.exe still runs after Exit";

  // The next start reads it back and plays its first song, then the other.
  main = StartToMainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitPlays(2));
  const std::string first = Playing().back().Field("songtitle");
  EXPECT_TRUE(first == "Japanese" || first.empty()) << Titles();
  HWND list = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenViewer(main, viewer, list));
  ASSERT_EQ(ListBoxLines(list).size(), 2u);
  Screenshot("viewer-japanese-title-greek-name");
  EXPECT_TRUE(ExitFromTrayMenu(*lirko)) << "lirko.exe still runs after Exit";
}

// Songs from a folder whose name holds ";" and from an archive, added in the
// editor and saved: after a restart each of them plays.
TEST_F(PlaylistViewerE2E, SongsFromASemicolonFolderAndAnArchiveSurviveASaveAndPlay) {
  Song("zed.spc", "Zed");
  const std::string songs = folder + "\\Chrono; Trigger";
  ASSERT_TRUE(::CreateDirectoryA(songs.c_str(), nullptr));
  for (const char* title : {"One", "Two"}) {
    Id666Tag tag;
    tag.title = title;
    const auto bytes = BuildSpcFile(tag);
    WriteFileText(songs + "\\" + title + ";Dur=5.spc", std::string(bytes.begin(), bytes.end()));
  }
  Id666Tag zipped;
  zipped.title = "Zipped";
  const auto zippedBytes = BuildSpcFile(zipped);
  testing::ZipBuilder zip;
  zip.Add({.name = "zipped.spc", .data = std::string(zippedBytes.begin(), zippedBytes.end()), .method = 0});
  const std::string archive = folder + "\\pack; of songs.zip";
  WriteFileText(archive, zip.Build());
  UsePlaylist("start.lpl", {"zed.spc"});
  SetKey("RecentPath", songs);
  SetKey("RecentZipFolder", archive);  // the archive dialog offers it
  HWND main = StartToMainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitPlays(1));

  HWND viewer = nullptr, editor = nullptr;
  OpenEditor(main, viewer, editor);
  PickFrom(editor, kItemOptions, true, {1});  // "Add all files" of the folder
  PickFrom(editor, kGetFiles, false, {2});    // "From &Zip file..."
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Select a Zip file", archive));
  PickFrom(editor, kItemOptions, true, {1});  // "Add all files" of the archive
  ClickAt(editor, kFirstQueueLine);           // zed
  ClickAt(editor, kRemove);
  PickFrom(editor, kFileActions, false, {4});  // "&Save Playlist"
  Screenshot("editor-semicolon-and-archive");
  std::string why;
  ASSERT_TRUE(ClickButton(editor, kEditorOk, &why)) << why;
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(editor); }, seconds(20))) << "OK left the editor open";
  const std::string saved = ReadFileText(folder + "\\start.lpl");
  EXPECT_NE(saved.find("Chrono; Trigger\\;Filename=One;\"Dur=5.spc"), std::string::npos) << saved;
  EXPECT_NE(saved.find("pack; of songs.zip"), std::string::npos) << saved;
  EXPECT_TRUE(ExitFromTrayMenu(*lirko)) << "lirko.exe still runs after Exit";

  // The next start plays the first; the viewer's lines play the others.
  main = StartToMainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitPlays(2));
  EXPECT_EQ(Playing().back().Field("songtitle"), "One");
  HWND list = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenViewer(main, viewer, list));
  ASSERT_EQ(ListBoxLines(list).size(), 3u);
  const int lineHeight = static_cast<int>(::SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  for (const auto& [line, title] : {std::pair{2, "Zipped"}, std::pair{1, "Two"}}) {
    const std::size_t before = Playing().size();
    POINT at{40, lineHeight * line + lineHeight / 2};
    ::ClientToScreen(list, &at);
    ::SetForegroundWindow(viewer);
    ::SetCursorPos(at.x, at.y);
    PumpUntil([] { return false; }, milliseconds(600));
    for (int i = 0; i < 2; ++i) {
      INPUT in[2]{};
      in[0].type = in[1].type = INPUT_MOUSE;
      in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
      in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
      ::SendInput(2, in, sizeof in[0]);
    }
    ASSERT_TRUE(WaitPlays(before + 1));
    EXPECT_EQ(Playing().back().Field("songtitle"), title);
  }
  EXPECT_TRUE(ExitFromTrayMenu(*lirko)) << "lirko.exe still runs after Exit";
}

}  // namespace
}  // namespace lirko::e2e
