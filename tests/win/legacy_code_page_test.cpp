// The roads that go wide under lirko.exe's UTF-8 manifest, as a Windows
// before 1903 runs them: the manifest entry is ignored there and the A calls
// keep the system's code page (this suite has no manifest; 1252 under Wine).
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_text_codes.h"
#include "platform/win32/win32_tray.h"
#include "ui/drawing.h"
#include "ui/win32/painter.h"

namespace lirko {
namespace {

class LegacyCodePage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::GetACP() != 1252) GTEST_SKIP() << "the cases are written for code page 1252, not " << ::GetACP();
  }
};

TEST_F(LegacyCodePage, TheTipIsTheCodePagesTextCutAt63Characters) {
  EXPECT_EQ(win32::Win32Tray::TipText("Caf\xE9 \x93Theme\x94"), L"Caf\x00E9 \x201CTheme\x201D");
  EXPECT_EQ(win32::Win32Tray::TipText(std::string(70, '\xE9')), std::wstring(63, L'\x00E9'));
}

TEST_F(LegacyCodePage, TheFolderPickerGivesWhatTheCodePageCanName) {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring base = std::wstring(temp) + L"lirko_legacy_" + std::to_wstring(::GetCurrentProcessId());
  const struct {
    std::wstring folder;
    std::string expected;  // empty: a name the code page lacks is refused, as a cancel
  } cases[] = {
      {base + L"_caf\x00E9", *win32::ActiveFromWide(base) + "_caf\xE9"},
      {base + L"_\x66F2", ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(::CreateDirectoryW(c.folder.c_str(), nullptr));
    PIDLIST_ABSOLUTE item = nullptr;
    ASSERT_EQ(::SHParseDisplayName(c.folder.c_str(), nullptr, &item, 0, nullptr), S_OK);
    EXPECT_EQ(win32::FolderOfItem(item), c.expected);
    ::CoTaskMemFree(item);
    ::RemoveDirectoryW(c.folder.c_str());
  }
}

TEST_F(LegacyCodePage, DrawnTextIsTheCodePagesLetters) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  const ui::Font arial = ui::MakeFont("Arial", 8.25);
  HGDIOBJ old = ::SelectObject(dc, ui::win32::Gdi().Font(arial, 96));
  const std::string text = "Caf\xE9 \x93Theme\x94";
  RECT ours{0, 0, 0, 0}, byA{0, 0, 0, 0};
  ui::win32::DrawActiveText(dc, text, arial, &ours, DT_CALCRECT | DT_SINGLELINE);
  ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &byA, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(ours.right, byA.right);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
}

TEST_F(LegacyCodePage, ConversionsKeepRefusingWhatTheCodePageLacks) {
  EXPECT_EQ(win32::ActiveFromWide(L"caf\x00E9"), "caf\xE9");
  EXPECT_EQ(win32::ActiveFromWide(L"\x0101"), std::nullopt) << "no best-fit a for a-macron";
  EXPECT_EQ(win32::WideFromActive("caf\xE9"), L"caf\x00E9");
}

}  // namespace
}  // namespace lirko
