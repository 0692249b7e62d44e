// The playlist editor's real window under Wine, driven by real input: Add
// and Remove by button, Enter, double-clicks, a drag from the file list to
// the queue over a button that refuses it, and the queue menu.
#include <windows.h>
// After windows.h.
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "fakes/fake_profile.h"
#include "platform/win32/win32_dialogs.h"
#include "player/spc_file.h"
#include "playlist/frm_playlist_control.h"
#include "playlist/zip_files.h"
#include "unit/zip_builder.h"
#include "win/list_lines.h"
#include "win/pump.h"
#include "win/real_input.h"
#include "win/screen_capture.h"
#include "win/win32_ui.h"

namespace lirko {
namespace {

using testing::Mouse;
using testing::Tap;

constexpr const char* kIni = "C:\\WINDOWS\\PemberfoldPlugins.ini";
constexpr const char* kMusic = "c:\\music";

// Once a pop-up menu is up, presses the keys; false when none came up.
bool PressInMenu(std::initializer_list<WORD> keys) {
  for (int waited = 0; waited < 10000; waited += 50) {
    HWND menu = ::FindWindowA("#32768", nullptr);
    if (menu != nullptr && ::IsWindowVisible(menu)) {
      ::Sleep(300);
      for (WORD k : keys) Tap(k);
      return true;
    }
    ::Sleep(50);
  }
  return false;
}

class PlaylistEditorWin : public ::testing::Test {
 protected:
  PlaylistEditorWin() {
    win.services.profiles = &profile;
    win.services.Filename = kIni;
    win.files.AddFile(kIni, "");
    win.files.AddFolder(kMusic);
    const auto song = BuildSpcFile(Id666Tag{}, /*withTag*/ false);
    for (const char* name : {"Alpha.spc", "Bravo.spc", "Charlie.spc"})
      win.files.AddFile(std::string(kMusic) + "\\" + name, std::string(song.begin(), song.end()));
    win.files.currentFolder = kMusic;
  }
  void TearDown() override {
    Mouse(MOUSEEVENTF_LEFTUP);
    e.Unload();
  }
  void ShowInFront() {
    e.Show();
    HWND w = Form();
    ::SetForegroundWindow(w);
    ASSERT_TRUE(RunUntil([w] { return ::GetForegroundWindow() == w; }, 10000))
        << "the window never came to the front; in front: " << ::GetForegroundWindow();
  }
  HWND Form() const { return reinterpret_cast<HWND>(e.Handle()); }
  bool RunUntil(const std::function<bool()>& done, int ms) { return testing::RunUntil(win.clock, done, ms); }
  // A screen pixel at a place in twips of a container's inside.
  POINT At(const ui::Control& c, std::int32_t x, std::int32_t y) const {
    const ui::TwipsScale s = e.Scale();
    std::int32_t left = c.Left() + x, top = c.Top() + y;
    for (const ui::Container* p = &c.Parent(); p != &e;) {
      const auto* box = dynamic_cast<const ui::PictureBox*>(p);
      if (box == nullptr) break;
      left += box->Left();
      top += box->Top();
      p = &box->Parent();
    }
    POINT pt{s.ToPixelsX(left), s.ToPixelsY(top)};
    ::ClientToScreen(Form(), &pt);
    return pt;
  }
  POINT Centre(const ui::Control& c) const { return At(c, c.Width() / 2, c.Height() / 2); }
  // The middle of a line of a real list, on the screen.
  POINT Line(const ui::ListBox& list, int index) const {
    HWND h = ::WindowFromPoint(Centre(list));
    RECT item{};
    ::SendMessageA(h, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ::ClientToScreen(h, &p);
    return p;
  }
  void MoveTo(POINT p) { testing::MoveTo(win.clock, p); }
  void Click(POINT p) {
    MoveTo(p);
    Mouse(MOUSEEVENTF_LEFTDOWN);
    Mouse(MOUSEEVENTF_LEFTUP);
    RunUntil([] { return false; }, 50);
  }
  void DoubleClick(POINT p) {
    MoveTo(p);
    for (int i = 0; i < 2; ++i) {
      Mouse(MOUSEEVENTF_LEFTDOWN);
      Mouse(MOUSEEVENTF_LEFTUP);
    }
  }
  std::string Lines() const {
    std::string s;
    for (const auto& q : e.Queue()) s += q.Filename + " ";
    return s;
  }
  static HCURSOR System(LPCSTR id) { return ::LoadCursorA(nullptr, id); }

  testing::Win32Ui win;
  testing::FakeProfileFiles profile;
  ZipLists zipLists;
  FrmPlaylistControl e{win.services, zipLists};
};

TEST_F(PlaylistEditorWin, AddRemoveEnterDoubleClickDragAndTheQueueMenu) {
  ShowInFront();
  e.chkReturnValue.SetValue(0);
  ASSERT_EQ(e.flbFiles.ListCount(), 3) << "the file list shows the current folder";
  HWND queueWindow = ::WindowFromPoint(Centre(e.lstQueue));
  auto realQueueCount = [&] { return static_cast<int>(::SendMessageA(queueWindow, LB_GETCOUNT, 0, 0)); };

  // Add by button.
  Click(Line(e.flbFiles, 0));
  ASSERT_TRUE(
      RunUntil([&] { return e.flbFiles.ListIndex() == 0 && win.toolkit.DragSource() == nullptr; }, 5000))
      << "selected " << e.flbFiles.ListIndex();
  Click(Centre(e.cmdAdd));
  ASSERT_TRUE(RunUntil([&] { return e.Queue().size() == 1; }, 5000)) << Lines();
  EXPECT_EQ(e.Queue()[0].Filename, "Alpha.spc");
  EXPECT_EQ(e.Queue()[0].Dur, 240);

  // Enter in the file list.
  Click(Line(e.flbFiles, 1));
  ASSERT_TRUE(RunUntil([&] { return e.flbFiles.ListIndex() == 1; }, 5000));
  Tap(VK_RETURN);
  ASSERT_TRUE(RunUntil([&] { return e.Queue().size() == 2; }, 5000)) << Lines();
  EXPECT_EQ(e.Queue()[1].Filename, "Bravo.spc");

  // A double-click on the file list adds.
  DoubleClick(Line(e.flbFiles, 2));
  ASSERT_TRUE(RunUntil([&] { return e.Queue().size() == 3; }, 5000)) << Lines();
  EXPECT_EQ(e.Queue()[2].Filename, "Charlie.spc");
  EXPECT_EQ(realQueueCount(), 3);

  // Remove by button, and by a double-click on the queue.
  Click(Line(e.lstQueue, 0));
  ASSERT_TRUE(RunUntil([&] { return e.lstQueue.ListIndex() == 0; }, 5000));
  Click(Centre(e.cmdRemove));
  ASSERT_TRUE(RunUntil([&] { return e.Queue().size() == 2; }, 5000)) << Lines();
  EXPECT_EQ(e.Queue()[0].Filename, "Bravo.spc");
  DoubleClick(Line(e.lstQueue, 1));
  ASSERT_TRUE(RunUntil([&] { return e.Queue().size() == 1; }, 5000)) << Lines();
  EXPECT_EQ(e.Queue()[0].Filename, "Bravo.spc");
  EXPECT_EQ(realQueueCount(), 1);

  // Drag Alpha from the file list over Add (no drop there) to the queue.
  RunUntil([] { return false; }, 600);  // no double-click with the last click
  MoveTo(Line(e.flbFiles, 0));
  Mouse(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(RunUntil([&] { return win.toolkit.DragSource() == &e.flbFiles; }, 5000))
      << "no drag; selected " << e.flbFiles.ListIndex();
  MoveTo(Centre(e.cmdAdd));
  EXPECT_TRUE(RunUntil([&] { return ::GetCursor() == System(IDC_NO); }, 5000)) << "cursor " << ::GetCursor();
  MoveTo(Centre(e.lblQueueFileName));
  EXPECT_TRUE(RunUntil([&] { return ::GetCursor() == System(IDC_NO); }, 5000)) << "cursor " << ::GetCursor();
  MoveTo(Centre(e.lstQueue));
  EXPECT_TRUE(RunUntil([&] { return ::GetCursor() == System(IDC_ARROW); }, 5000))
      << "cursor " << ::GetCursor();
  Mouse(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(RunUntil([&] { return e.Queue().size() == 2; }, 5000)) << Lines();
  EXPECT_EQ(e.Queue()[1].Filename, "Alpha.spc");
  EXPECT_EQ(win.toolkit.DragSource(), nullptr);

  // The queue menu: its button, then "Add all files" from the keyboard once
  // the menu is up (the menu's own loop holds this thread meanwhile).
  std::atomic<bool> menuSeen{false};
  std::thread keys([&menuSeen] {
    for (int waited = 0; waited < 10000; waited += 50) {
      HWND menu = ::FindWindowA("#32768", nullptr);
      if (menu != nullptr && ::IsWindowVisible(menu)) {
        menuSeen = true;
        ::Sleep(300);
        Tap(VK_DOWN);
        Tap(VK_RETURN);
        return;
      }
      ::Sleep(50);
    }
  });
  MoveTo(Centre(e.slcbMenuItems));
  RunUntil([] { return false; }, 600);  // the button's hover tick sees the pointer
  Mouse(MOUSEEVENTF_LEFTDOWN);
  Mouse(MOUSEEVENTF_LEFTUP);
  const bool added = RunUntil([&] { return e.Queue().size() == 5; }, 10000);
  keys.join();
  EXPECT_TRUE(menuSeen) << "the queue menu never came up";
  ASSERT_TRUE(added) << Lines();
  EXPECT_EQ(Lines(), "Bravo.spc Alpha.spc Alpha.spc Bravo.spc Charlie.spc ");
  EXPECT_EQ(realQueueCount(), 5);

  MoveTo(At(e.Shape2, 100, 1000));
  RunUntil([] { return false; }, 400);
  testing::SaveWindowShot(Form(), "lirko_playlist_editor.bmp");
  EXPECT_TRUE(win.dialogs.shown.empty()) << win.dialogs.shown[0].text;
}

// Reordering with the real mouse and keys: a line dragged onto another
// moves there, Alt+Up and Alt+Down move the selected one; then Enter in the
// duration box closes nothing, and Esc asks before it drops the edits.
TEST_F(PlaylistEditorWin, QueueLinesMoveByDragAndAltArrowsAndEscAsksFirst) {
  ShowInFront();
  e.chkReturnValue.SetValue(0);
  for (int i = 0; i < 3; ++i) {
    e.flbFiles.SetListIndex(i);
    e.Add();
  }
  ASSERT_EQ(Lines(), "Alpha.spc Bravo.spc Charlie.spc ");
  e.lstQueue.SetListIndex(-1);
  MoveTo(Line(e.lstQueue, 0));
  Mouse(MOUSEEVENTF_LEFTDOWN);
  RunUntil([&] { return e.lstQueue.ListIndex() == 0; }, 2000);
  MoveTo(Line(e.lstQueue, 1));
  MoveTo(Line(e.lstQueue, 2));
  RunUntil([&] { return e.lstQueue.ListIndex() == 2; }, 2000);
  Mouse(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(RunUntil([&] { return Lines() == "Bravo.spc Charlie.spc Alpha.spc "; }, 5000)) << Lines();
  EXPECT_EQ(e.lstQueue.ListIndex(), 2);
  HWND queueWindow = ::WindowFromPoint(Centre(e.lstQueue));
  auto realLine = [&](int i) {
    char text[64] = {};
    ::SendMessageA(queueWindow, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return std::string(text);
  };
  EXPECT_EQ(realLine(2), "Alpha.spc");
  EXPECT_EQ(::SendMessageA(queueWindow, LB_GETCURSEL, 0, 0), 2);

  Tap(VK_UP, VK_MENU);
  ASSERT_TRUE(RunUntil([&] { return Lines() == "Bravo.spc Alpha.spc Charlie.spc "; }, 5000)) << Lines();
  Tap(VK_UP, VK_MENU);
  ASSERT_TRUE(RunUntil([&] { return Lines() == "Alpha.spc Bravo.spc Charlie.spc "; }, 5000)) << Lines();
  Tap(VK_DOWN, VK_MENU);
  ASSERT_TRUE(RunUntil([&] { return Lines() == "Bravo.spc Alpha.spc Charlie.spc "; }, 5000)) << Lines();
  EXPECT_EQ(realLine(1), "Alpha.spc");
  EXPECT_EQ(::SendMessageA(queueWindow, LB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(e.QueueEdited());

  Click(Centre(e.txtDuration));
  Tap(VK_RETURN);
  RunUntil([] { return false; }, 300);
  EXPECT_TRUE(e.Loaded()) << "Enter in the box closed the editor";
  win.dialogs.Answer(mb::kAnswerNo);
  Tap(VK_ESCAPE);
  ASSERT_TRUE(RunUntil([&] { return win.dialogs.shown.size() == 1; }, 5000));
  EXPECT_EQ(win.dialogs.shown[0].text, "Are you sure you want to discard changes?");
  EXPECT_TRUE(e.Loaded());
  win.dialogs.Answer(mb::kAnswerYes);
  Tap(VK_ESCAPE);
  ASSERT_TRUE(RunUntil([&] { return !e.Loaded(); }, 5000)) << "Esc left the editor open";
  EXPECT_FALSE(e.ClosedByOk());
}

// A press on the file list starts a drag; its release on the file list is a
// click there, and removes no queue line of the clicked file's name.
TEST_F(PlaylistEditorWin, AClickOnAFileRemovesNoQueueLine) {
  ShowInFront();
  e.chkReturnValue.SetValue(0);
  Click(Line(e.flbFiles, 0));
  ASSERT_TRUE(
      RunUntil([&] { return e.flbFiles.ListIndex() == 0 && win.toolkit.DragSource() == nullptr; }, 5000));
  Click(Centre(e.cmdAdd));
  ASSERT_TRUE(RunUntil([&] { return e.Queue().size() == 1; }, 5000)) << Lines();
  Click(Line(e.lstQueue, 0));
  ASSERT_TRUE(RunUntil([&] { return e.lstQueue.ListIndex() == 0; }, 5000));
  RunUntil([] { return false; }, 600);  // no double-click with the last click
  Click(Line(e.flbFiles, 0));
  RunUntil([&] { return win.toolkit.DragSource() == nullptr; }, 5000);
  RunUntil([] { return false; }, 300);
  EXPECT_EQ(Lines(), "Alpha.spc ");
  EXPECT_TRUE(win.dialogs.shown.empty()) << win.dialogs.shown[0].text;
}

TEST_F(PlaylistEditorWin, TheSourceMenuSwitchesToAnArchiveAndBack) {
  testing::ZipBuilder zip;
  const auto song = BuildSpcFile(Id666Tag{}, /*withTag*/ false);
  zip.Add({.name = "SONG01.SPC", .data = std::string(song.begin(), song.end())});
  zip.Add({.name = "notes.txt", .data = "hello"});
  zip.Add({.name = "set/TRACK.ZS1", .data = "state"});
  win.files.AddFolder("C:\\ZIPS");
  win.files.AddFile("C:\\ZIPS\\set.zip", zip.Build());
  win.dialogs.AnswerOpen(std::string("C:\\ZIPS\\set.zip"));
  ShowInFront();
  HWND fileList = ::WindowFromPoint(Centre(e.flbFiles));
  auto chooseFromSourceMenu = [&](WORD key) {
    bool seen = false;
    std::thread keys([&seen, key] { seen = PressInMenu({key}); });
    Click(Centre(e.cmdGetFiles));
    keys.join();
    return seen;
  };

  ASSERT_TRUE(chooseFromSourceMenu('Z')) << "the source menu never came up";
  ASSERT_TRUE(RunUntil([&] { return e.ZipMode(); }, 5000)) << "still in folder mode";
  HWND front = nullptr;
  // The archive list lies over the file list now.
  ASSERT_TRUE(RunUntil(
      [&] {
        front = ::WindowFromPoint(Centre(e.lstZipList));
        return front != fileList && ::SendMessageA(front, LB_GETCOUNT, 0, 0) == 2;
      },
      5000))
      << "in front: " << front << ", the file list " << fileList;
  char line[64] = {};
  ::SendMessageA(front, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(line));
  EXPECT_STREQ(line, "set\\TRACK.ZS1");  // archive order, in a sorted list box
  EXPECT_EQ(e.lblPath.Caption(), "C:\\ZIPS\\set.zip");
  // Beside the narrower archive list no strip of the file list shows.
  EXPECT_NE(::WindowFromPoint(At(e.pctFileFrame, 5600, 480)), fileList);

  DoubleClick(Line(e.lstZipList, 1));
  ASSERT_TRUE(RunUntil([&] { return e.Queue().size() == 1; }, 5000)) << Lines();
  EXPECT_EQ(e.Queue()[0], (QueueEntry{"", "set\\TRACK.ZS1", 240, "C:\\ZIPS\\set.zip"}));
  MoveTo(At(e.Shape2, 100, 1000));
  RunUntil([] { return false; }, 400);
  testing::SaveWindowShot(Form(), "lirko_playlist_editor_zip.bmp");

  ASSERT_TRUE(chooseFromSourceMenu('M')) << "the source menu never came up";
  ASSERT_TRUE(RunUntil([&] { return !e.ZipMode(); }, 5000));
  EXPECT_TRUE(RunUntil([&] { return ::WindowFromPoint(Centre(e.lstZipList)) == fileList; }, 5000));
  EXPECT_TRUE(win.dialogs.shown.empty()) << win.dialogs.shown[0].text;
}

// Names wider than the lists, in lines enough for their vertical scroll bars.
TEST_F(PlaylistEditorWin, LongNamesScrollToTheirEndInEveryList) {
  const auto song = BuildSpcFile(Id666Tag{}, /*withTag*/ false);
  testing::ZipBuilder zip;
  for (int i = 1; i <= 9; ++i) {
    const std::string name =
        "Legend of the Forgotten Kingdom - Theme of the Crystal Caverns (Extended Mix) - 0" +
        std::to_string(i) + ".spc";
    win.files.AddFile(std::string(kMusic) + "\\" + name, std::string(song.begin(), song.end()));
    zip.Add({.name = "soundtrack/disc one/" + name, .data = std::string(song.begin(), song.end())});
  }
  win.files.AddFolder("C:\\ZIPS");
  win.files.AddFile("C:\\ZIPS\\long.zip", zip.Build());
  ShowInFront();
  e.AddAllFiles();
  RunUntil([] { return false; }, 300);
  HWND files = ::WindowFromPoint(Centre(e.flbFiles));
  HWND queue = ::WindowFromPoint(Centre(e.lstQueue));
  testing::ExpectWidestLineReachable(files, "the file list");
  testing::ExpectWidestLineReachable(queue, "the queue");
  MoveTo(At(e.Shape2, 100, 1000));
  RunUntil([] { return false; }, 400);
  testing::SaveWindowShot(Form(), "lirko_playlist_editor_long_names.bmp");
  // Scrolled to the end, the names' ends show.
  for (HWND list : {files, queue}) ::SendMessageA(list, WM_HSCROLL, SB_RIGHT, 0);
  RunUntil([] { return false; }, 300);
  testing::SaveWindowShot(Form(), "lirko_playlist_editor_long_names_end.bmp");

  // Lines removed one by one: the sideways scroll follows the widest left.
  while (e.Queue().size() > 3) {
    e.lstQueue.SetListIndex(static_cast<std::int32_t>(e.Queue().size()) - 1);
    e.Remove();
  }
  RunUntil([] { return false; }, 300);
  const auto extent = [&] { return static_cast<int>(::SendMessageA(queue, LB_GETHORIZONTALEXTENT, 0, 0)); };
  RECT client;
  ::GetClientRect(queue, &client);
  EXPECT_GE(extent(), testing::WidestLine(queue));
  EXPECT_LT(extent(), client.right) << "short lines left, yet the list scrolls sideways";
  // One long line added: it reaches that line's end again.
  e.flbFiles.SetListIndex(e.flbFiles.ListCount() - 1);
  e.Add();
  RunUntil([] { return false; }, 300);
  testing::ExpectWidestLineReachable(queue, "the queue after one Add");

  win.dialogs.AnswerOpen(std::string("C:\\ZIPS\\long.zip"));
  e.FromZipFile();
  ASSERT_TRUE(e.ZipMode());
  RunUntil([] { return false; }, 300);
  testing::ExpectWidestLineReachable(::WindowFromPoint(Centre(e.lstZipList)), "the archive list");
  testing::SaveWindowShot(Form(), "lirko_playlist_editor_long_zip_names.bmp");
  EXPECT_TRUE(win.dialogs.shown.empty()) << win.dialogs.shown[0].text;
}

// The file system as the fixture's, telling when a folder is looked up: the
// editor lists a chosen folder right after that.
class WatchedFiles : public testing::FakeFileSystem {
 public:
  std::function<void(const std::string&)> onLookup;
  std::optional<PathInfo> Lookup(const std::string& path) override {
    if (onLookup) onLookup(path);
    return FakeFileSystem::Lookup(path);
  }
};

// The real folder picker over the editor, a folder picked with a real click
// on its OK: before the editor lists the folder, it has painted where the
// picker lay, as a fresh paint of it would.
TEST_F(PlaylistEditorWin, WhereTheFolderPickerLayIsPaintedBeforeTheFolderIsListed) {
  WatchedFiles files;
  files.AddFile(kIni, "");
  files.AddFolder(kMusic);
  files.AddFolder("C:\\windows");
  const auto song = BuildSpcFile(Id666Tag{}, /*withTag*/ false);
  files.AddFile("C:\\windows\\Picked.spc", std::string(song.begin(), song.end()));
  files.currentFolder = kMusic;
  win.services.files = &files;
  win32::Win32Dialogs dialogs;
  win.services.dialogs = &dialogs;
  ShowInFront();
  RunUntil([] { return false; }, 300);

  std::atomic<HWND> picker{nullptr};
  RECT pickerRect{};
  std::atomic<bool> picked{false};
  std::thread user([&] {
    for (int waited = 0; waited < 15000 && picker == nullptr; waited += 50) {
      ::Sleep(50);
      HWND w = ::FindWindowA("#32770", nullptr);
      if (w != nullptr && ::IsWindowVisible(w) && ::GetWindowThreadProcessId(w, nullptr) != 0) picker = w;
    }
    if (picker == nullptr) return;
    ::Sleep(500);  // the picker has drawn itself over the editor
    ::GetWindowRect(picker, &pickerRect);
    ::SendMessageA(picker, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>("C:\\windows"));
    ::Sleep(300);
    RECT ok;
    ::GetWindowRect(::GetDlgItem(picker, IDOK), &ok);
    testing::SendPointerMove({(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2});
    ::Sleep(200);
    Mouse(MOUSEEVENTF_LEFTDOWN);
    Mouse(MOUSEEVENTF_LEFTUP);
    picked = true;
  });

  std::vector<HWND> unpainted;
  int differ = -1;
  files.onLookup = [&](const std::string& path) {
    if (path != "c:\\windows" || differ != -1) return;
    // Nothing of ours waits to be painted...
    unpainted = testing::UnpaintedWindows(Form());
    // ...and the screen where the picker lay shows the editor as it paints.
    RECT editor, area;
    ::GetWindowRect(Form(), &editor);
    ::IntersectRect(&area, &editor, &pickerRect);
    const ui::PixelMap before = testing::Grab(area);
    testing::SaveWindowShot(Form(), "lirko_playlist_editor_after_picker.bmp");
    ::RedrawWindow(Form(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RunUntil([] { return false; }, 200);
    const ui::PixelMap fresh = testing::Grab(area);
    differ = testing::PixelsUnlike(before, fresh);
  };
  e.FromFolder();
  user.join();
  ASSERT_TRUE(picked) << "the folder picker never came up";
  ASSERT_NE(differ, -1) << "the picked folder was never looked up; path " << e.lblPath.Caption();
  EXPECT_TRUE(unpainted.empty()) << unpainted.size() << " windows still to be painted when the listing began";
  EXPECT_EQ(differ, 0) << "pixels of the picker left on the editor";
  EXPECT_EQ(e.lblPath.Caption(), "c:\\windows");
  EXPECT_EQ(e.flbFiles.ListCount(), 1);
}

}  // namespace
}  // namespace lirko
