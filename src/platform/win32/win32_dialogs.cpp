#include "platform/win32/win32_dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include <vector>

#include "platform/win32/owner_window.h"
#include "platform/win32/win32_screen.h"
#include "platform/win32/win32_text_codes.h"

namespace lirko::win32 {

HWND Win32Dialogs::Owner() const {
  if (owner != nullptr && ::IsWindow(owner)) return owner;
  return OwnerForNewWindow();
}

int Win32Dialogs::MessageBox(const std::string& text, unsigned flags, const std::string& title) {
  const std::string caption = title.empty() ? kAppTitle : title;
  return ::MessageBoxA(Owner(), text.c_str(), caption.c_str(), flags | MB_SETFOREGROUND);
}

void Win32Dialogs::RestoreDefaultCursor() {
  HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
  if (::GetCursor() != arrow) ::SetCursor(arrow);
  ResetProgramPointer();  // else the next move of the mouse brings the hourglass back
}

namespace {

std::optional<std::string> RunFileDialog(const FileDialogRequest& r, HWND fallbackOwner, bool save) {
  // The filter's bars become the NULs the dialog wants, with a double NUL at the end.
  std::string filter = r.filter;
  for (char& c : filter)
    if (c == '|') c = '\0';
  filter.append(2, '\0');
  std::vector<char> file(4096, '\0');
  r.fileName.copy(file.data(), file.size() - 1);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = r.owner != 0 ? reinterpret_cast<HWND>(r.owner) : fallbackOwner;
  ofn.lpstrFilter = r.filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = r.initialDir.empty() ? nullptr : r.initialDir.c_str();
  ofn.lpstrTitle = r.title.empty() ? nullptr : r.title.c_str();
  ofn.lpstrDefExt = r.defaultExt.empty() ? nullptr : r.defaultExt.c_str();
  ofn.Flags = r.flags | OFN_EXPLORER;
  const BOOL ok = save ? ::GetSaveFileNameA(&ofn) : ::GetOpenFileNameA(&ofn);
  if (!ok) return std::nullopt;
  return std::string(file.data());
}

// The input box is a small dialog built in memory: prompt, edit, OK, Cancel.
struct InputState {
  std::string prompt, title, text;
};

constexpr int kIdEdit = 100, kIdPrompt = 101;

INT_PTR CALLBACK InputProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<InputState*>(::GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      state = reinterpret_cast<InputState*>(lParam);
      ::SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      ::SetWindowTextA(dlg, state->title.c_str());
      ::SetDlgItemTextA(dlg, kIdPrompt, state->prompt.c_str());
      ::SetDlgItemTextA(dlg, kIdEdit, state->text.c_str());
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        char buffer[1024] = {};
        ::GetDlgItemTextA(dlg, kIdEdit, buffer, sizeof buffer);
        state->text = buffer;
        ::EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

void Align4(std::vector<WORD>& t) {
  if (t.size() % 2) t.push_back(0);
}

void AddItem(std::vector<WORD>& t, DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls) {
  Align4(t);
  DLGITEMTEMPLATE item{style | WS_CHILD | WS_VISIBLE, 0, x, y, cx, cy, id};
  const WORD* w = reinterpret_cast<const WORD*>(&item);
  t.insert(t.end(), w, w + sizeof item / sizeof(WORD));
  t.push_back(0xFFFF);
  t.push_back(cls);
  t.push_back(0);  // no text: set at WM_INITDIALOG
  t.push_back(0);  // no creation data
}

}  // namespace

std::optional<std::string> Win32Dialogs::OpenFile(const FileDialogRequest& request) {
  return RunFileDialog(request, Owner(), false);
}

std::optional<std::string> Win32Dialogs::SaveFile(const FileDialogRequest& request) {
  return RunFileDialog(request, Owner(), true);
}

std::optional<std::string> Win32Dialogs::InputBox(const std::string& prompt, const std::string& title,
                                                  const std::string& defaultText) {
  std::vector<WORD> t;
  DLGTEMPLATE head{
      DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 4, 0, 0, 240, 80};
  const WORD* w = reinterpret_cast<const WORD*>(&head);
  t.insert(t.end(), w, w + sizeof head / sizeof(WORD));
  t.push_back(0);  // no menu
  t.push_back(0);  // standard class
  t.push_back(0);  // title set later
  t.push_back(8);  // font size, then face name
  for (const char* c = "MS Shell Dlg"; *c; ++c) t.push_back(static_cast<WORD>(*c));
  t.push_back(0);
  AddItem(t, SS_LEFT, 6, 6, 170, 44, kIdPrompt, 0x0082);
  AddItem(t, BS_DEFPUSHBUTTON | WS_TABSTOP, 184, 6, 50, 14, IDOK, 0x0080);
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 184, 24, 50, 14, IDCANCEL, 0x0080);
  AddItem(t, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 6, 58, 228, 14, kIdEdit, 0x0081);
  InputState state{prompt, title.empty() ? kAppTitle : title, defaultText};
  const INT_PTR result =
      ::DialogBoxIndirectParamA(::GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEA>(t.data()),
                                Owner(), InputProc, reinterpret_cast<LPARAM>(&state));
  if (result != IDOK) return std::nullopt;
  return state.text;
}

std::string Win32Dialogs::BrowseForFolder(std::uintptr_t ownerWindow, const std::string& titleText) {
  BROWSEINFOA info{};
  info.hwndOwner = ownerWindow != 0 ? reinterpret_cast<HWND>(ownerWindow) : Owner();
  info.lpszTitle = titleText.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  LPITEMIDLIST list = ::SHBrowseForFolderA(&info);
  if (list == nullptr) return {};
  std::string path = FolderOfItem(list);
  ::CoTaskMemFree(list);
  return path;
}

// The A call fills at most MAX_PATH bytes, which a UTF-8 path of 90 Japanese
// characters already passes; the wide one is converted instead. A folder the
// active code page cannot name comes back empty, as a cancel: with a name
// made of question marks nothing could be opened in it.
std::string FolderOfItem(const ITEMIDLIST* item) {
  wchar_t wide[MAX_PATH] = {};
  if (!::SHGetPathFromIDListW(item, wide)) return {};
  return ActiveFromWide(wide).value_or(std::string());
}

}  // namespace lirko::win32
