#pragma once
// What the hand-off between two running copies needs from the system.
#include <cstdint>
#include <string>

namespace lirko {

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
};

}  // namespace lirko
