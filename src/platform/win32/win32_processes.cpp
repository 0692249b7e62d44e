#include "platform/win32/win32_processes.h"

#include <vector>

namespace lirko::win32 {
namespace {

// Marks a handle inheritable only while one child is being made, so no
// other child ever gets a copy.
class InheritFor {
 public:
  explicit InheritFor(HANDLE handle) : handle_(handle) {
    if (handle_ != nullptr) ::SetHandleInformation(handle_, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  ~InheritFor() {
    if (handle_ != nullptr) ::SetHandleInformation(handle_, HANDLE_FLAG_INHERIT, 0);
  }
  InheritFor(const InheritFor&) = delete;
  InheritFor& operator=(const InheritFor&) = delete;

 private:
  HANDLE handle_;
};

}  // namespace

KernelHandle Win32Processes::Keep(HANDLE handle) {
  const auto id = reinterpret_cast<KernelHandle>(handle);
  open_[id] = Handle(handle);
  return id;
}

HANDLE Win32Processes::Lookup(KernelHandle handle) const {
  const auto it = open_.find(handle);
  return it == open_.end() ? nullptr : it->second.Get();
}

std::uint32_t Win32Processes::Start(const ProcessStart& start, ProcessIds& started) {
  STARTUPINFOA info{};
  info.cb = sizeof info;
  info.dwFlags = STARTF_USESHOWWINDOW;
  info.wShowWindow = start.showWindow;
  std::string title = start.title;
  if (!title.empty()) info.lpTitle = title.data();
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  if (start.stdInput != 0 || start.stdOutput != 0) {
    input = Lookup(start.stdInput);
    output = Lookup(start.stdOutput);
    if (input == nullptr || output == nullptr) return ERROR_INVALID_HANDLE;
    info.dwFlags |= STARTF_USESTDHANDLES;
    info.hStdInput = input;
    info.hStdOutput = output;
  }
  InheritFor inheritInput(input);
  InheritFor inheritOutput(output);
  // An environment block holding no variable: two NULs.
  char emptyEnvironment[2] = {0, 0};
  std::vector<char> commandLine(start.commandLine.begin(), start.commandLine.end());
  commandLine.push_back('\0');
  PROCESS_INFORMATION process{};
  // A console player gets a console window of its own, as it always does from
  // our windowed program, also when a console program (a test) starts it.
  const DWORD flags = start.creationFlags | CREATE_NEW_CONSOLE;
  if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags,
                        start.emptyEnvironment ? emptyEnvironment : nullptr,
                        start.workingFolder.empty() ? nullptr : start.workingFolder.c_str(), &info,
                        &process)) {
    return ::GetLastError();
  }
  started.process = Keep(process.hProcess);
  started.thread = Keep(process.hThread);
  started.processId = process.dwProcessId;
  started.threadId = process.dwThreadId;
  return 0;
}

std::uint32_t Win32Processes::CreatePipe(PipeEnds& ends) {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!::CreatePipe(&read, &write, nullptr, 0)) return ::GetLastError();
  ends.read = Keep(read);
  ends.write = Keep(write);
  return 0;
}

std::uint32_t Win32Processes::Write(KernelHandle handle, const std::string& bytes) {
  const HANDLE h = Lookup(handle);
  if (h == nullptr) return ERROR_INVALID_HANDLE;
  DWORD written = 0;
  if (!::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
    return ::GetLastError();
  return 0;
}

std::uint32_t Win32Processes::Close(KernelHandle handle) {
  const auto it = open_.find(handle);
  if (it == open_.end()) return ERROR_INVALID_HANDLE;
  const HANDLE h = it->second.Release();
  open_.erase(it);
  return ::CloseHandle(h) ? 0 : ::GetLastError();
}

void Win32Processes::WaitForInputIdle(KernelHandle process, std::uint32_t ms) {
  if (const HANDLE h = Lookup(process)) ::WaitForInputIdle(h, ms);
}

std::uint32_t Win32Processes::ExitCode(KernelHandle process) {
  DWORD code = 0;
  const HANDLE h = Lookup(process);
  if (h == nullptr || !::GetExitCodeProcess(h, &code)) return 0;
  return code;
}

}  // namespace lirko::win32
