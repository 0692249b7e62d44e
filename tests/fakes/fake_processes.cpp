#include "fakes/fake_processes.h"

#include <gtest/gtest.h>

namespace lirko::testing {

KernelHandle FakeProcesses::Open(Kind kind) {
  const KernelHandle id = next_;
  next_ += 4;
  handles_[id] = Handle{kind};
  return id;
}

std::uint32_t FakeProcesses::Start(const ProcessStart& start, ProcessIds& started) {
  starts.push_back(start);
  openAtLastStart.clear();
  for (const auto& [id, handle] : handles_) {
    if (handle.open) openAtLastStart.push_back(id);
  }
  if (!startErrors.empty()) {
    const std::uint32_t error = startErrors.front();
    startErrors.pop_front();
    if (error != 0) return error;
  }
  started.process = Open(Kind::kProcess);
  started.thread = Open(Kind::kThread);
  started.processId = nextProcessId_;
  started.threadId = nextProcessId_ + 1;
  nextProcessId_ += 8;
  if (onStart) onStart(start, started);
  return 0;
}

std::uint32_t FakeProcesses::CreatePipe(PipeEnds& ends) {
  if (!pipeErrors.empty()) {
    const std::uint32_t error = pipeErrors.front();
    pipeErrors.pop_front();
    if (error != 0) return error;
  }
  ends.read = Open(Kind::kPipeRead);
  ends.write = Open(Kind::kPipeWrite);
  handles_[ends.read].peer = ends.write;
  handles_[ends.write].peer = ends.read;
  return 0;
}

std::uint32_t FakeProcesses::CreateDiscardingPipe(PipeEnds& ends) {
  const std::uint32_t error = CreatePipe(ends);
  if (error == 0) handles_[ends.read].discarding = true;
  return error;
}

std::uint32_t FakeProcesses::Write(KernelHandle handle, const std::string& bytes) {
  if (!IsOpen(handle) || handles_.at(handle).kind != Kind::kPipeWrite) return kErrorInvalidHandle;
  if (writeError != 0) return writeError;
  writes.push_back({handle, bytes});
  if (onWrite) onWrite(handle, bytes);
  return 0;
}

std::uint32_t FakeProcesses::Close(KernelHandle handle) {
  if (!IsOpen(handle)) {
    ADD_FAILURE() << "closing handle " << handle << ", which is not open";
    return kErrorInvalidHandle;
  }
  handles_[handle].open = false;
  closed.push_back(handle);
  return 0;
}

void FakeProcesses::WaitForInputIdle(KernelHandle process, std::uint32_t ms) {
  EXPECT_TRUE(IsOpen(process)) << "waiting on a process handle that is not open";
  idleWaits.push_back(ms);
  if (onWaitForInputIdle) onWaitForInputIdle(process, ms);
}

std::uint32_t FakeProcesses::ExitCode(KernelHandle process) {
  const auto it = exitCodes.find(process);
  if (it != exitCodes.end()) return it->second;
  // As GetExitCodeProcess: only an open process handle can be still active;
  // the adapter answers 0 for any other (a start that failed leaves none).
  return IsOpen(process) && handles_.at(process).kind == Kind::kProcess ? kStillActive : 0;
}

bool FakeProcesses::IsOpen(KernelHandle handle) const {
  const auto it = handles_.find(handle);
  return it != handles_.end() && it->second.open;
}

std::size_t FakeProcesses::OpenHandles() const {
  std::size_t n = 0;
  for (const auto& [id, handle] : handles_) n += handle.open ? 1 : 0;
  return n;
}

}  // namespace lirko::testing
