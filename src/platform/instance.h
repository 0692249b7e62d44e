#pragma once
// What the hand-off between two running copies needs from the system.
#include <cstdint>
#include <optional>
#include <string>

namespace lirko {

// A song a later copy hands to the running one: when that copy was started
// (the system's 100 ns ticks, which keep the order the shell started the
// copies in) and the song's path.
struct HandedSong {
  std::uint64_t started = 0;
  std::string path;
};

enum class SongSent {
  kAccepted,  // a running copy that queues songs took it
  kRefused,   // it answered as a copy that does not know this message
  kNoAnswer,  // it did not answer in time; the message may still arrive
};

class Instances {
 public:
  virtual ~Instances() = default;
  // A message number shared by name with every process that asks for it.
  virtual std::uint32_t RegisterMessage(const std::string& name) = 0;
  // Queues a message to a window given by its handle in decimal form; the
  // result is ignored by the protocol, so none is returned.
  virtual void Post(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                    std::intptr_t lParam) = 0;
  // True when another copy of the program runs. The first call claims this
  // copy as the running one when none is.
  virtual bool AnotherInstanceRunning() = 0;
  // Brings forward the top-level window carrying exactly this title, other
  // than this copy's own; nothing happens when there is none.
  virtual void ActivateWindowTitled(const std::string& title) = 0;
  // Sends the song to the window (WM_COPYDATA) and waits for its answer.
  virtual SongSent SendSong(std::uintptr_t window, const HandedSong& song) = 0;
  // When this process was started.
  virtual std::uint64_t StartedAt() = 0;
  // The song a WM_COPYDATA reaching our window carries; nullopt when the
  // message is none of ours. Only valid while that message is handled.
  virtual std::optional<HandedSong> ReceivedSong(std::intptr_t lParam) = 0;
};

}  // namespace lirko
