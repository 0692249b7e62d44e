#pragma once
#include "platform/instance.h"
#include "platform/win32/handle.h"

namespace lirko::win32 {

// The running copy holds a named mutex; a later copy finds it taken.
inline constexpr const char* kInstanceMutexName = "Local\\Lirko.RunningInstance";

class Win32Instances : public Instances {
 public:
  std::uint32_t RegisterMessage(const std::string& name) override;
  void Post(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
            std::intptr_t lParam) override;
  bool AnotherInstanceRunning() override;
  void ActivateWindowTitled(const std::string& title) override;
  SongSent SendSong(std::uintptr_t window, const HandedSong& song) override;
  std::uint64_t StartedAt() override;
  std::optional<HandedSong> ReceivedSong(std::intptr_t lParam) override;

 private:
  Handle mutex_;
  bool checked_ = false;
  bool another_ = false;
};

}  // namespace lirko::win32
