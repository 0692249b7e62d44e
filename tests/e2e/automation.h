#pragma once
// What the end-to-end tests do to the real program: start it, wait for it,
// find its windows, read the settings it wrote, pump our own messages.
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win/unix_path.h"

namespace lirko::e2e {

// The folder holding this test program; lirko.exe and the stand-ins lie beside it.
std::string BinaryFolder();
std::string LirkoExe();

struct MessageBoxSeen {
  std::string title;
  std::string text;
};

struct Finished {
  DWORD exitCode;
  double seconds;
  std::vector<MessageBoxSeen> boxes;  // answered with their default button
};

// The message boxes a process shows now, as title and text.
std::vector<std::pair<HWND, MessageBoxSeen>> MessageBoxesOf(DWORD processId);
// Answers each box of the process not yet in `answered` with its default
// button, adding it there and what it said to `boxes`.
void AnswerNewBoxes(DWORD processId, std::vector<HWND>& answered, std::vector<MessageBoxSeen>& boxes);

// Starts a program with the given text after its quoted name and waits for
// it, answering every message box it shows with the box's default button;
// `eachTime`, when given, is called with the process id on every turn of the
// wait, after the boxes are answered.
std::optional<Finished> RunAndWait(const std::string& exe, const std::string& arguments,
                                   std::chrono::milliseconds limit = std::chrono::seconds(60),
                                   const std::function<void(DWORD processId)>& eachTime = {});

// Pumps this thread's messages until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

std::string ReadSetting(const std::string& file, const std::string& section, const std::string& key);
void WriteSetting(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& value);
std::string SettingsFile();
std::string MakeTempFolder(const std::string& name);
void WriteFileText(const std::string& path, const std::string& text);
// The whole file; empty when it cannot be read.
std::string ReadFileText(const std::string& path);

std::vector<HWND> TopLevelWindowsOf(DWORD processId);

using lirko::testing::UnixPath;

// Today as the program writes its last-check date: mm-dd-yyyy.
std::string Today();
// Whether the program, started now, sees a Saturday (its notice-board question).
bool TodayIsSaturday();

}  // namespace lirko::e2e

namespace lirko::e2e {
// Saves the whole screen as a BMP named after the test into the folder named
// by LIRKO_SCREENSHOTS (nothing when it is not set); returns the path.
std::string SaveScreenshot(const std::string& name);
}  // namespace lirko::e2e
