#pragma once
// Whether a real list box lets the user reach the end of its widest line.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace lirko::testing {

// The widest line of `list` in the list's own font, in pixels.
inline int WidestLine(HWND list) {
  HDC dc = ::GetDC(list);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(list, WM_GETFONT, 0, 0)));
  int widest = 0;
  const auto count = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::string line(static_cast<std::size_t>(::SendMessageA(list, LB_GETTEXTLEN, i, 0)) + 1, '\0');
    ::SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
    SIZE size{};
    ::GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size() - 1), &size);
    widest = std::max<int>(widest, size.cx);
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(list, dc);
  return widest;
}

// Lines wider than the list: its horizontal scroll bar shows, whole within
// the frame around the list, and scrolls as far as the widest line goes.
inline void ExpectWidestLineReachable(HWND list, const std::string& name) {
  ASSERT_NE(list, nullptr) << name;
  RECT client;
  ::GetClientRect(list, &client);
  const int widest = WidestLine(list);
  ASSERT_GT(widest, client.right) << name << ": the test's lines fit the list";
  const auto extent = static_cast<int>(::SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0));
  EXPECT_GE(extent, widest + 2) << name << ": the end of the widest line cannot be reached";
  SCROLLBARINFO bar{};
  bar.cbSize = sizeof bar;
  ASSERT_TRUE(::GetScrollBarInfo(list, OBJID_HSCROLL, &bar)) << name;
  EXPECT_EQ(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u) << name << ": no horizontal scroll bar";
  // Not cut by the frame that clips the list's border.
  RECT frame;
  HWND parent = ::GetParent(list);
  ::GetClientRect(parent, &frame);
  ::MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&frame), 2);
  EXPECT_LE(bar.rcScrollBar.bottom, frame.bottom) << name << ": the scroll bar runs out of its frame";
  EXPECT_GE(bar.rcScrollBar.left, frame.left) << name;
}

}  // namespace lirko::testing
