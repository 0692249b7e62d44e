// Every window of the program at the screen's scale under Wine: each control's
// child window where its twips put it in the window's pixels, fonts made for
// the window's dots per inch, pictures drawn at that size; and WM_DPICHANGED
// moving a window to the suggested place and laying it out again.
// tools/test.sh runs this suite again at 144 and 192 dpi (LogPixels set in
// the prefix, LIRKO_EXPECT_DPI naming it) and keeps each window's screenshot.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/dpi.h"
#include "player/spc_file.h"
#include "playlist/frm_playlist_control.h"
#include "playlist/frm_playlist_disp.h"
#include "playlist/frm_zip_list.h"
#include "setup/frm_setup.h"
#include "shell/frm_about.h"
#include "shell/notice_board.h"
#include "ui/win32/child_peer.h"
#include "win/main_window_ports.h"
#include "win/screen_capture.h"

namespace lirko {
namespace {

using ui::TwipsScale;

const std::vector<std::string> kSongs = {"C:\\MUSIC\\Cave Theme.spc", "C:\\MUSIC\\boss_fight.sp1",
                                         "C:\\MUSIC\\Ending.spc"};

// The scale the prefix was given, when the script names it.
int ExpectedDpi() {
  const char* named = std::getenv("LIRKO_EXPECT_DPI");
  return named != nullptr && *named != '\0' ? std::atoi(named) : win32::SystemDpi();
}

HWND WindowOf(const ui::Form& f) { return reinterpret_cast<HWND>(f.Handle()); }

BOOL CALLBACK CollectChild(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

bool IsClass(HWND w, const char* name) {
  char cls[32] = {};
  ::GetClassNameA(w, cls, sizeof cls);
  return ::lstrcmpiA(cls, name) == 0;
}

// Every child window of ours: where the table puts its control at the
// window's scale, in a font made for it. A combo box's height is its closed
// one and a list of whole lines is cut to them: the system sets those.
void ExpectLaidOutAt(const ui::Form& form, int dpi) {
  SCOPED_TRACE(form.Name() + " at " + std::to_string(dpi) + " dpi");
  ASSERT_EQ(form.Dpi(), dpi);
  const TwipsScale s = TwipsScale::ForDpi(dpi);
  RECT outer;
  ::GetWindowRect(WindowOf(form), &outer);
  EXPECT_EQ((ui::Rect{outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top}),
            s.WindowToPixels(form.Place()));
  std::vector<HWND> children;
  ::EnumChildWindows(WindowOf(form), &CollectChild, reinterpret_cast<LPARAM>(&children));
  int checked = 0, fonts = 0;
  for (HWND child : children) {
    const auto* peer = reinterpret_cast<ui::win32::ChildPeer*>(::GetPropA(child, "LirkoPeer"));
    if (peer == nullptr || peer->Model() == nullptr) continue;
    const ui::Control& c = *peer->Model();
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    const ui::Rect want = s.ToPixels(c.Place());
    EXPECT_EQ(r.left, want.left) << c.Name();
    EXPECT_EQ(r.top, want.top) << c.Name();
    EXPECT_EQ(r.right - r.left, want.width) << c.Name();
    const auto* list = dynamic_cast<const ui::ListBox*>(&c);
    if (!IsClass(child, "COMBOBOX") && !(list != nullptr && list->IntegralHeight())) {
      EXPECT_EQ(r.bottom - r.top, want.height) << c.Name();
    }
    ++checked;
    if (HFONT font = reinterpret_cast<HFONT>(::SendMessageA(child, WM_GETFONT, 0, 0))) {
      LOGFONTA lf{};
      ::GetObjectA(font, sizeof lf, &lf);
      EXPECT_EQ(lf.lfHeight, -ui::FontEmPixels(c.GetFont(), dpi)) << c.Name();
      ++fonts;
    }
  }
  EXPECT_GT(checked, 0);
  // Our drawings are made at the window's size in pixels, not stretched.
  for (const ui::Control* c : form.AllControls()) {
    const auto* image = dynamic_cast<const ui::Image*>(c);
    if (image == nullptr || !image->GetPicture() || image->GetPicture()->kind != ui::Picture::Kind::Bitmap)
      continue;
    EXPECT_EQ(image->GetPicture()->width, s.ToPixelsX(image->Width())) << c->Name();
    EXPECT_EQ(image->GetPicture()->height, s.ToPixelsY(image->Height())) << c->Name();
  }
  // Every label's text fits its place in the window's font: nothing wraps
  // below it or runs past its side.
  HDC screen = ::GetDC(nullptr);
  for (const ui::Control* c : form.AllControls()) {
    const auto* label = dynamic_cast<const ui::Label*>(c);
    if (label == nullptr || !label->Visible() || label->Caption().empty() || label->PathEllipsis() ||
        label->EndEllipsis())
      continue;
    const ui::Rect box = s.ToPixels(label->Place());
    HGDIOBJ old = ::SelectObject(screen, ui::win32::Gdi().Font(label->GetFont(), dpi));
    RECT text{0, 0, box.width, 0};
    ::DrawTextA(screen, label->Caption().c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK);
    ::SelectObject(screen, old);
    EXPECT_LE(text.bottom, box.height) << c->Name() << " \"" << label->Caption() << "\"";
    EXPECT_LE(text.right, box.width) << c->Name() << " \"" << label->Caption() << "\"";
  }
  ::ReleaseDC(nullptr, screen);
  if (form.GetPicture()) {
    EXPECT_EQ(form.GetPicture()->width, s.ToPixelsX(form.Width()));
    EXPECT_EQ(form.GetPicture()->height, s.ToPixelsY(form.Height()));
  }
}

struct DpiPorts : testing::MainWindowPorts {
  DpiPorts() {
    const std::vector<std::uint8_t> bytes = BuildSpcFile({});
    for (const std::string& song : kSongs) win.files.AddFile(song, std::string(bytes.begin(), bytes.end()));
    win.files.AddFolder("C:\\MUSIC");
    win.files.currentFolder = "C:\\MUSIC";
  }
};

class DpiWindows : public ::testing::Test, protected DpiPorts {
 protected:
  DpiWindows() { ::SetCursorPos(1, 1); }
  ~DpiWindows() override {
    viewer.Detach();
    main.Unload();
  }
  void Run(int ms) {
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(ms);
    while (::GetTickCount64() < end) {
      win.clock.DoEvents();
      ::Sleep(10);
    }
  }
  // Brings the window in front, lets it paint, checks it and keeps its picture.
  void Look(ui::Form& form, const std::string& name) {
    form.BringToFront();
    Run(400);
    ExpectLaidOutAt(form, ExpectedDpi());
    testing::SaveWindowShot(WindowOf(form),
                            "lirko_dpi" + std::to_string(ExpectedDpi()) + "_" + name + ".bmp");
  }
  void OpenMainInPlaylistMode() {
    main.Show();
    UsePlaylistOf(main, kSongs);
  }

  PlaylistViewer viewer{services, [] { return false; }};
  FrmMain main{services, queue, zipLists, picker, viewer.Links()};
};

TEST_F(DpiWindows, EveryWindowAtTheScreensScale) {
  OpenMainInPlaylistMode();
  Look(main, "main");

  viewer.Attach(main);
  viewer.Open();
  ASSERT_NE(viewer.Window(), nullptr);
  Look(*viewer.Window(), "viewer");
  viewer.Window()->Unload();

  {
    FrmPlaylistControl editor(services, zipLists);
    editor.Show();
    Look(editor, "editor");
    editor.Unload();
  }
  {
    FrmSetup setup(services);
    setup.Show();
    for (int page = 0; page < setup.cmboPlayer.ListCount(); ++page) {
      setup.cmboPlayer.UserSelect(page);
      Look(setup, "setup_page" + std::to_string(page));
    }
    setup.Unload();
  }
  {
    FrmAbout about(services);
    about.Show();
    Look(about, "about");
    about.Unload();
  }
  {
    FrmUpdates board(services);
    board.Show();
    board.tmrGet.SetEnabled(false);  // no download: the waiting texts
    Look(board, "notice_board");
    board.Unload();
  }
  {
    ZipListForm logic(services, {"TRACK.SP1", "set\\Song01.SPC", "set\\Boss Fight (Final).spc"}, 0);
    FrmZipList list(services, logic);
    list.Show();
    Look(list, "zip_list");
    list.Unload();
  }
}

// The system tells a window it is now on a monitor of another scale: the
// window takes the suggested rectangle, its controls their places and fonts
// at the new scale, its pictures their new size; and back again.
TEST_F(DpiWindows, DpiChangedMovesToTheSuggestedPlaceAndLaysOutAgain) {
  FrmSetup setup(services);
  setup.Show();
  Run(200);
  const int first = setup.Dpi();
  ASSERT_EQ(first, ExpectedDpi());
  RECT was;
  ::GetWindowRect(WindowOf(setup), &was);
  for (const int dpi : {first == 192 ? 144 : 192, first}) {
    // As the system suggests it: the size at the new scale, on the screen
    // (a screenshot of a window partly off the screen under Xvfb is black).
    const int width = ::MulDiv(was.right - was.left, dpi, first),
              height = ::MulDiv(was.bottom - was.top, dpi, first);
    const int left = std::max(0, std::min<int>(was.left, ::GetSystemMetrics(SM_CXSCREEN) - width));
    const int top = std::max(0, std::min<int>(was.top, ::GetSystemMetrics(SM_CYSCREEN) - height));
    RECT suggested{left, top, left + width, top + height};
    ::SendMessageA(WindowOf(setup), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&suggested));
    Run(200);
    RECT now;
    ::GetWindowRect(WindowOf(setup), &now);
    EXPECT_TRUE(::EqualRect(&now, &suggested))
        << dpi << " dpi: " << now.left << "," << now.top << " " << now.right << "," << now.bottom;
    ExpectLaidOutAt(setup, dpi);
    if (dpi != first) testing::SaveWindowShot(WindowOf(setup), "lirko_dpi_changed_setup.bmp");
  }
  setup.Unload();
}

// The system reads lirko.exe's manifest as asking for per-monitor awareness
// (version 2 where Windows has it, else the first version), and Windows 8.1
// and older read "true/pm" as per monitor.
TEST(DpiManifest, LirkoAsksForPerMonitorAwareness) {
  char self[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, self, sizeof self);
  std::string exe(self);
  exe = exe.substr(0, exe.find_last_of("\\/") + 1) + "lirko.exe";
  ACTCTXA request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = exe.c_str();
  request.lpResourceName = MAKEINTRESOURCEA(1);
  HANDLE context = ::CreateActCtxA(&request);
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << exe << " " << ::GetLastError();
  auto setting = [context](const wchar_t* space, const wchar_t* name) {
    wchar_t text[128] = {};
    SIZE_T written = 0;
    return ::QueryActCtxSettingsW(0, context, space, name, text, 128, &written) ? std::wstring(text)
                                                                                : std::wstring(L"(none)");
  };
  EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
            L"PerMonitorV2, PerMonitor");
  EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"), L"true/pm");
  ::ReleaseActCtx(context);
}

}  // namespace
}  // namespace lirko
