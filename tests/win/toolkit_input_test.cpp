// Real input on real windows: keys into system lists, boxes and buttons, Tab
// and access keys, default and cancel buttons, a drag from a list to another
// with the "no drop" pointer on the way, stacking, the program's pointer and
// yellow check-box captions under the theme.
#include <windows.h>

#include <gtest/gtest.h>
#include <uxtheme.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/win32_dialogs.h"
#include "ui/controls.h"
#include "win/pump.h"
#include "win/real_input.h"
#include "win/screen_capture.h"
#include "win/win32_ui.h"

namespace lirko {
namespace {

using testing::Key;
using testing::Mouse;
using testing::Tap;

class Editor : public ui::Form {
 public:
  explicit Editor(Services& s) : Form(s, "frmEditor", 7200, 5400) {
    SetBackColour(ui::Rgb(16, 57, 82));
    flbFiles.Move(300, 300, 2400, 1500);
    flbFiles.SetIntegralHeight(false);
    lstZip.Move(300, 300, 2400, 1500);  // over the file list, as in the editor
    lstZip.SetIntegralHeight(false);
    lstQueue.Move(300, 2400, 4500, 1500);
    lstQueue.SetIntegralHeight(false);
    lblDuration.Move(3000, 300, 1200, 255);
    lblDuration.SetCaption("&Duration");
    lblDuration.SetForeColour(ui::kWhite);
    lblDuration.SetTransparent(true);
    txtDuration.Move(4200, 300, 900, 285);
    cmdAdd.Move(3000, 900, 1200, 375);
    cmdAdd.SetCaption("&Add");
    cmdCancel.Move(4500, 900, 1200, 375);
    cmdCancel.SetCaption("Cancel");
    chkReset.Move(3000, 1500, 2400, 300);
    chkReset.SetCaption("&Reset on add");
    chkReset.SetForeColour(ui::Rgb(255, 255, 0));
    chkReset.SetBackColour(ui::Rgb(16, 57, 82));
    chkPlain.Move(3000, 1860, 2400, 300);
    chkPlain.SetCaption("Plain box");
    chkPlain.SetBackColour(ui::Rgb(16, 57, 82));
    for (ui::Label* l : {&lblWrapped, &lblPath}) {
      l->SetCaption(kLongPath);
      l->SetForeColour(ui::kWhite);
      l->SetBackColour(ui::kBlack);
      l->SetFont(ui::MakeFont("Arial", 8.25));
    }
    lblWrapped.Move(300, 4100, 2355, 225);
    lblPath.Move(300, 4500, 2355, 225);
    lblPath.SetPathEllipsis(true);
    lblTitle.SetCaption(kLongTitle);
    lblTitle.SetForeColour(ui::kWhite);
    lblTitle.SetBackColour(ui::kBlack);
    lblTitle.SetFont(ui::MakeFont("Arial", 8.25));
    lblTitle.Move(300, 4900, 2355, 225);
    lblTitle.SetEndEllipsis(true);
  }
  // Lower case without descenders: below the first line's baseline only a
  // second line can draw.
  static constexpr const char* kLongPath = "c:\\music\\snes\\the whole collection\\disc one\\set two";
  static constexpr const char* kLongTitle = "a title so much wider than the line across the window and over";
  ui::ListBox flbFiles{*this, "flbFiles", true};
  ui::ListBox lstZip{*this, "lstZip"};
  ui::ListBox lstQueue{*this, "lstQueue"};
  ui::Label lblDuration{*this, "lblDuration"};
  ui::TextBox txtDuration{*this, "txtDuration"};
  ui::CommandButton cmdAdd{*this, "cmdAdd"};
  ui::CommandButton cmdCancel{*this, "cmdCancel"};
  ui::CheckBox chkReset{*this, "chkReset"};
  ui::CheckBox chkPlain{*this, "chkPlain"};
  ui::Label lblWrapped{*this, "lblWrapped"};
  ui::Label lblPath{*this, "lblPath"};
  ui::Label lblTitle{*this, "lblTitle"};
};

class ToolkitInputWin : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* s : {"song03.spc", "song01.spc", "song02.spc"}) f.flbFiles.AddItem(s);
    f.lstZip.AddItem("inside.spc");
    f.Move(1500, 1500);
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) Key(i == 0 ? VK_MENU : i == 1 ? VK_SHIFT : VK_CONTROL, true);
    Mouse(MOUSEEVENTF_LEFTUP);
    f.Unload();
  }
  void ShowInFront() {
    f.Show();
    HWND w = Form();
    ::SetForegroundWindow(w);
    ASSERT_TRUE(RunUntil([w] { return ::GetForegroundWindow() == w; }, 10000))
        << "the window never came to the front; in front: " << ::GetForegroundWindow();
  }
  HWND Form() const { return reinterpret_cast<HWND>(f.Handle()); }
  bool RunUntil(const std::function<bool()>& done, int ms) { return testing::RunUntil(win.clock, done, ms); }
  // A screen pixel at a place in twips of the form's client area.
  POINT At(std::int32_t x, std::int32_t y) const {
    const ui::TwipsScale s = f.Scale();
    POINT p{s.ToPixelsX(x), s.ToPixelsY(y)};
    ::ClientToScreen(Form(), &p);
    return p;
  }
  POINT Centre(const ui::Control& c) const { return At(c.Left() + c.Width() / 2, c.Top() + c.Height() / 2); }
  HWND WindowOf(const ui::Control& c) const { return ::WindowFromPoint(Centre(c)); }
  // Moves the mouse for real, as a user's hand does.
  void MoveTo(POINT p) { testing::MoveTo(win.clock, p); }
  void Click(const ui::Control& c) {
    MoveTo(Centre(c));
    Mouse(MOUSEEVENTF_LEFTDOWN);
    Mouse(MOUSEEVENTF_LEFTUP);
  }
  std::string Focused() const {
    const ui::Control* c = f.ActiveControl();
    return c ? c->Name() : "none";
  }
  static HCURSOR System(LPCSTR id) { return ::LoadCursorA(nullptr, id); }

  testing::Win32Ui win;
  Editor f{win.services};
};

TEST_F(ToolkitInputWin, KeysReachListsBoxesAndButtons) {
  std::vector<std::string> got;
  f.flbFiles.onKeyDown = [&](int code, int) { got.push_back("down " + std::to_string(code)); };
  f.flbFiles.onKeyPress = [&](int ch) { got.push_back("press " + std::to_string(ch)); };
  int adds = 0;
  f.cmdAdd.onClick = [&] { ++adds; };
  f.lstZip.SetVisible(false);
  ShowInFront();
  Click(f.flbFiles);
  ASSERT_TRUE(RunUntil([&] { return f.flbFiles.HasFocus(); }, 5000)) << "focus on " << Focused();
  Tap(VK_RETURN);
  ASSERT_TRUE(RunUntil([&] { return got.size() >= 2; }, 5000)) << got.size() << " key events";
  EXPECT_EQ(got, (std::vector<std::string>{"down 13", "press 13"}));
  f.txtDuration.SetFocus();
  Tap('7');
  Tap('5');
  EXPECT_TRUE(RunUntil([&] { return f.txtDuration.Text() == "75"; }, 5000)) << f.txtDuration.Text();
  // Space and Enter on a focused button click it once each.
  f.cmdAdd.SetFocus();
  Tap(VK_SPACE);
  Tap(VK_RETURN);
  EXPECT_TRUE(RunUntil([&] { return adds == 2; }, 5000)) << adds << " clicks";
  RunUntil([] { return false; }, 200);
  EXPECT_EQ(adds, 2);
  f.chkPlain.SetFocus();
  Tap(VK_SPACE);
  EXPECT_TRUE(RunUntil([&] { return f.chkPlain.Value() == 1; }, 5000));
  EXPECT_EQ(::SendMessageA(WindowOf(f.chkPlain), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(ToolkitInputWin, TabAccessKeysDefaultAndCancel) {
  int adds = 0, cancels = 0;
  f.cmdAdd.onClick = [&] { ++adds; };
  f.cmdCancel.onClick = [&] { ++cancels; };
  ShowInFront();
  f.flbFiles.SetFocus();
  std::vector<std::string> order;
  for (int i = 0; i < 7; ++i) {
    const std::string was = Focused();
    Tap(VK_TAB);
    RunUntil([&] { return Focused() != was; }, 3000);
    order.push_back(Focused());
    EXPECT_EQ(::GetFocus(), WindowOf(*f.ActiveControl())) << Focused();
  }
  EXPECT_EQ(order, (std::vector<std::string>{"lstZip", "lstQueue", "txtDuration", "cmdAdd", "cmdCancel",
                                             "chkReset", "chkPlain"}));
  Tap(VK_TAB, VK_SHIFT);
  EXPECT_TRUE(RunUntil([&] { return Focused() == "chkReset"; }, 3000)) << Focused();
  // Alt+D: the label hands the focus on to the text box after it.
  Tap('D', VK_MENU);
  EXPECT_TRUE(RunUntil([&] { return Focused() == "txtDuration"; }, 3000)) << Focused();
  Tap('A', VK_MENU);
  EXPECT_TRUE(RunUntil([&] { return adds == 1; }, 3000)) << adds;
  Tap('R', VK_MENU);
  EXPECT_TRUE(RunUntil([&] { return f.chkReset.Value() == 1; }, 3000));
  // Enter goes to the focused list until the form names a default button.
  int listEnters = 0;
  f.lstQueue.onKeyPress = [&](int ch) { listEnters += ch == 13; };
  f.lstQueue.SetFocus();
  Tap(VK_RETURN);
  EXPECT_TRUE(RunUntil([&] { return listEnters == 1; }, 3000));
  f.SetDefaultButton(&f.cmdAdd);
  f.SetCancelButton(&f.cmdCancel);
  Tap(VK_RETURN);
  Tap(VK_ESCAPE);
  EXPECT_TRUE(RunUntil([&] { return adds == 2 && cancels == 1; }, 3000)) << adds << " " << cancels;
  EXPECT_EQ(listEnters, 1);
}

TEST_F(ToolkitInputWin, DragFromAListToAnotherShowsNoDropOnTheWay) {
  f.lstZip.SetVisible(false);
  std::vector<std::string> log;
  f.flbFiles.onMouseDown = [&](int button, int) {
    if (button == ui::mouse::kLeft) f.flbFiles.Drag();
  };
  f.cmdAdd.onDragOver = [&](ui::Control& src, std::int32_t, std::int32_t, ui::DragState s) {
    src.SetDragIcon(s == ui::DragState::Leave ? MousePointer::Default : MousePointer::NoDrop);
    log.push_back("over add " + std::to_string(static_cast<int>(s)));
  };
  f.cmdAdd.onDragDrop = [&](ui::Control&, std::int32_t, std::int32_t) { log.push_back("dropped on add"); };
  // A label has no window: its container finds it under the pointer.
  f.lblDuration.onDragOver = [&](ui::Control& src, std::int32_t, std::int32_t, ui::DragState s) {
    src.SetDragIcon(s == ui::DragState::Leave ? MousePointer::Default : MousePointer::NoDrop);
    if (s == ui::DragState::Enter) log.push_back("enter label");
  };
  f.lstQueue.onDragOver = [&](ui::Control&, std::int32_t, std::int32_t, ui::DragState s) {
    if (s == ui::DragState::Enter) log.push_back("enter queue");
  };
  f.lstQueue.onDragDrop = [&](ui::Control& src, std::int32_t x, std::int32_t y) {
    log.push_back("drop " + static_cast<ui::ListBox&>(src).Text() + " at " + std::to_string(x) + "," +
                  std::to_string(y));
    f.lstQueue.AddItem(static_cast<ui::ListBox&>(src).Text());
  };
  ShowInFront();
  // Press on the second line: the list selects it, then the drag starts.
  const ui::TwipsScale s = f.Scale();
  const int line = static_cast<int>(::SendMessageA(WindowOf(f.flbFiles), LB_GETITEMHEIGHT, 0, 0));
  POINT second = At(f.flbFiles.Left() + 600, f.flbFiles.Top());
  second.y += line + line / 2 + 2;
  MoveTo(second);
  Mouse(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(RunUntil([&] { return win.toolkit.DragSource() == &f.flbFiles; }, 5000))
      << "no drag; selected " << f.flbFiles.ListIndex();
  EXPECT_EQ(f.flbFiles.Text(), "song02.spc");
  MoveTo(Centre(f.cmdAdd));
  EXPECT_TRUE(RunUntil([&] { return ::GetCursor() == System(IDC_NO); }, 5000))
      << "cursor " << ::GetCursor() << ", log size " << log.size();
  MoveTo(At(6500, 4500));  // the form's background: the arrow again
  EXPECT_TRUE(RunUntil([&] { return ::GetCursor() == System(IDC_ARROW); }, 5000)) << ::GetCursor();
  MoveTo(Centre(f.lblDuration));
  EXPECT_TRUE(RunUntil([&] { return ::GetCursor() == System(IDC_NO); }, 5000)) << ::GetCursor();
  const POINT queue = At(f.lstQueue.Left() + 300, f.lstQueue.Top() + 450);
  POINT inQueue = queue;  // the place in the list's own inside
  ::ScreenToClient(WindowOf(f.lstQueue), &inQueue);
  MoveTo(queue);
  EXPECT_TRUE(RunUntil([&] { return ::GetCursor() == System(IDC_ARROW); }, 5000)) << ::GetCursor();
  Mouse(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(RunUntil([&] { return f.lstQueue.ListCount() == 1; }, 5000)) << log.size() << " events";
  EXPECT_EQ(win.toolkit.DragSource(), nullptr);
  EXPECT_EQ(::GetCapture(), nullptr);
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log.front(), "over add 0");
  EXPECT_EQ(log.back(), "drop song02.spc at " + std::to_string(s.ToTwipsX(inQueue.x)) + "," +
                            std::to_string(s.ToTwipsY(inQueue.y)));
  EXPECT_NE(std::find(log.begin(), log.end(), "over add 1"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "enter queue"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "enter label"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "dropped on add"), log.end());
  EXPECT_EQ(::SendMessageA(WindowOf(f.lstQueue), LB_GETCOUNT, 0, 0), 1);
  // Let go outside the program's windows: the last target is left, nothing dropped.
  log.clear();
  POINT first = second;  // another line, so the press is no double-click
  first.y -= line;
  MoveTo(first);
  Mouse(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(RunUntil([&] { return win.toolkit.DragSource() == &f.flbFiles; }, 5000));
  MoveTo(Centre(f.cmdAdd));
  RunUntil([&] { return !log.empty(); }, 3000);
  RECT form;
  ::GetWindowRect(Form(), &form);
  MoveTo({form.right + 40, form.bottom + 40});
  Mouse(MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(RunUntil([&] { return win.toolkit.DragSource() == nullptr; }, 5000)) << log.size() << " events";
  EXPECT_EQ(log, (std::vector<std::string>{"over add 0", "over add 1"}));
  EXPECT_EQ(f.lstQueue.ListCount(), 1);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(ToolkitInputWin, ZOrderBringsOverlappingListsAndPagesToTheFront) {
  ShowInFront();
  // The later one lies in front, as in the model.
  const POINT overlap = Centre(f.flbFiles);
  HWND zip = ::WindowFromPoint(overlap);
  ASSERT_NE(zip, nullptr);
  char text[64] = {};
  ::SendMessageA(zip, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "inside.spc");
  f.flbFiles.ZOrder();
  EXPECT_TRUE(RunUntil([&] { return ::WindowFromPoint(overlap) != zip; }, 3000));
  ::SendMessageA(::WindowFromPoint(overlap), LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "song01.spc");
  f.lstZip.ZOrder(0);
  EXPECT_TRUE(RunUntil([&] { return ::WindowFromPoint(overlap) == zip; }, 3000));
  f.lstZip.ZOrder(1);
  EXPECT_TRUE(RunUntil([&] { return ::WindowFromPoint(overlap) != zip; }, 3000));
}

TEST_F(ToolkitInputWin, PagesOfPictureBoxesComeToTheFront) {
  class Setup : public ui::Form {
   public:
    explicit Setup(Services& s) : Form(s, "frmSetup", 4500, 3600) {
      for (int i = 0; i < 3; ++i) {
        pages[i].Move(300, 300, 3000, 2400);
        pages[i].SetBorder(false);
        pages[i].SetBackColour(ui::Rgb(0, 0, static_cast<std::uint8_t>(80 * (i + 1))));
      }
    }
    ui::PictureBox pages[3] = {{*this, "pctOptions0"}, {*this, "pctOptions1"}, {*this, "pctOptions2"}};
  } setup{win.services};
  setup.Move(1500, 1500);
  setup.Show();
  POINT centre{setup.Scale().ToPixelsX(1800), setup.Scale().ToPixelsY(1500)};
  ::ClientToScreen(reinterpret_cast<HWND>(setup.Handle()), &centre);
  auto colour = [&] {
    win.clock.DoEvents();
    ::UpdateWindow(reinterpret_cast<HWND>(setup.Handle()));
    return testing::Grab({centre.x, centre.y, centre.x + 1, centre.y + 1}).At(0, 0);
  };
  EXPECT_TRUE(RunUntil([&] { return colour() == setup.pages[2].BackColour(); }, 3000)) << colour();
  for (int i : {0, 1, 2, 0}) {
    setup.pages[i].ZOrder();
    EXPECT_TRUE(RunUntil([&] { return colour() == setup.pages[i].BackColour(); }, 3000))
        << "page " << i << ": " << std::hex << colour();
  }
  setup.Unload();
}

TEST_F(ToolkitInputWin, TheProgramsPointerAndAControlsPointerReachTheScreen) {
  f.cmdCancel.SetMousePointer(MousePointer::NoDrop);
  ShowInFront();
  MoveTo(Centre(f.lstQueue));
  EXPECT_TRUE(RunUntil([&] { return ::GetCursor() == System(IDC_ARROW); }, 3000)) << ::GetCursor();
  win.screen.SetPointer(MousePointer::Hourglass);  // without a move of the mouse
  EXPECT_EQ(::GetCursor(), System(IDC_WAIT));
  MoveTo(Centre(f.cmdCancel));  // the program's pointer wins over the control's
  EXPECT_TRUE(RunUntil([&] { return ::GetCursor() == System(IDC_WAIT); }, 3000)) << ::GetCursor();
  win.screen.SetPointer(MousePointer::Default);
  EXPECT_EQ(::GetCursor(), System(IDC_NO));
  MoveTo(Centre(f.txtDuration));  // the edit control's own I-beam again
  EXPECT_TRUE(RunUntil([&] { return ::GetCursor() == System(IDC_IBEAM); }, 3000)) << ::GetCursor();
  f.SetMousePointer(MousePointer::Hourglass);
  MoveTo(At(6800, 5000));  // the form's background
  EXPECT_TRUE(RunUntil([&] { return ::GetCursor() == System(IDC_WAIT); }, 3000)) << ::GetCursor();
  f.SetMousePointer(MousePointer::Default);
  // An error box puts the program's hourglass back to the default for good.
  win.screen.SetPointer(MousePointer::Hourglass);
  win32::Win32Dialogs().RestoreDefaultCursor();
  EXPECT_EQ(win.screen.Pointer(), MousePointer::Default);
  MoveTo(Centre(f.lstQueue));
  EXPECT_TRUE(RunUntil([&] { return ::GetCursor() == System(IDC_ARROW); }, 3000)) << ::GetCursor();
}

// The windows of lirko.exe use common controls 6 (its manifest); so does this.
class ThemedControls {
 public:
  ThemedControls() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(sizeof temp, temp);
    path_ = std::string(temp) + "lirko_cc6.manifest";
    FILE* m = std::fopen(path_.c_str(), "wb");
    std::fputs(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"><dependency>"
        "<dependentAssembly><assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" "
        "version=\"6.0.0.0\" processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>"
        "</dependentAssembly></dependency></assembly>\n",
        m);
    std::fclose(m);
    ACTCTXA ctx{};
    ctx.cbSize = sizeof ctx;
    ctx.lpSource = path_.c_str();
    context_ = ::CreateActCtxA(&ctx);
    if (context_ != INVALID_HANDLE_VALUE) ::ActivateActCtx(context_, &cookie_);
  }
  ~ThemedControls() {
    if (context_ == INVALID_HANDLE_VALUE) return;
    ::DeactivateActCtx(0, cookie_);
    ::ReleaseActCtx(context_);
    ::DeleteFileA(path_.c_str());
  }
  bool Active() const { return context_ != INVALID_HANDLE_VALUE; }

 private:
  std::string path_;
  HANDLE context_ = INVALID_HANDLE_VALUE;
  ULONG_PTR cookie_ = 0;
};

int YellowPixels(const ui::PixelMap& map) {
  int n = 0;
  for (ui::Colour c : map.Pixels()) {
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    n += r > 200 && g > 200 && b < 90;
  }
  return n;
}

TEST_F(ToolkitInputWin, CheckBoxCaptionsKeepTheirColourUnderTheTheme) {
  ThemedControls themed;
  ASSERT_TRUE(themed.Active());
  ShowInFront();
  HWND yellow = WindowOf(f.chkReset), plain = WindowOf(f.chkPlain);
  ASSERT_TRUE(::IsThemeActive()) << "no theme in this prefix: the test would show nothing";
  // The plain box keeps the theme; the coloured one goes without it (Wine
  // draws the colour even themed, and keeps the theme of a box told to go
  // without: there only the caption's colour can be checked).
  EXPECT_NE(::GetWindowTheme(plain), nullptr);
  const bool wine = ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  if (!wine) {
    EXPECT_EQ(::GetWindowTheme(yellow), nullptr);
  }
  RECT r;
  ::GetWindowRect(yellow, &r);
  ui::PixelMap shot = testing::Grab(r);
  RunUntil([&] { return YellowPixels(shot = testing::Grab(r)) > 20; }, 3000);
  testing::SaveBmp(shot, testing::ScreenshotPath("lirko_check_colour.bmp"));
  testing::SaveWindowShot(Form(), "lirko_toolkit_input.bmp");
  EXPECT_GT(YellowPixels(shot), 20) << "the caption is not drawn in yellow";
  // Back to the system's colour: the theme returns.
  f.chkReset.SetForeColour(::GetSysColor(COLOR_BTNTEXT));
  EXPECT_NE(::GetWindowTheme(yellow), nullptr);
  EXPECT_TRUE(RunUntil([&] { return YellowPixels(testing::Grab(r)) == 0; }, 3000))
      << YellowPixels(testing::Grab(r)) << " yellow pixels left";
}

TEST_F(ToolkitInputWin, APathLabelKeepsOneLineWhereAPlainOneWrapsItsSecondIntoView) {
  ShowInFront();
  RunUntil([] { return false; }, 300);
  // The font's line: ascent and height in pixels, as the label draws it.
  HDC dc = ::GetDC(Form());
  HFONT font = ::CreateFontA(-::MulDiv(825, ::GetDeviceCaps(dc, LOGPIXELSY), 7200), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                             DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = ::SelectObject(dc, font);
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  ::ReleaseDC(Form(), dc);
  // Lit pixels below the first line's baseline.
  auto below = [&](const ui::Label& l) {
    const POINT a = At(l.Left(), l.Top());
    const POINT b = At(l.Left() + l.Width(), l.Top() + l.Height());
    const ui::PixelMap shot = testing::Grab({a.x, a.y, b.x, b.y});
    int lit = 0;
    for (int y = tm.tmAscent + 1; y < shot.Height(); ++y)
      for (int x = 0; x < shot.Width(); ++x)
        if ((shot.At(x, y) & 0xFF) > 0x80) ++lit;
    return lit;
  };
  ASSERT_LT(tm.tmAscent + 1, At(0, f.lblPath.Height()).y - At(0, 0).y) << "no room below the line to look at";
  EXPECT_GT(below(f.lblWrapped), 0) << "the plain label shows no second line: the check sees nothing";
  EXPECT_EQ(below(f.lblPath), 0) << "the path label wrapped";
  EXPECT_EQ(below(f.lblTitle), 0) << "the title label wrapped";
  testing::SaveWindowShot(Form(), "lirko_toolkit_labels.bmp");
}

}  // namespace
}  // namespace lirko
