#pragma once
// Web resources in memory: each address serves its body in reads of at most
// the size asked for (and at most `chunk`), or fails to open; a read can be
// made to fail after some bytes. Opens can be held, as a slow server keeps a
// download waiting, until released (from any thread).
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/http.h"

namespace lirko::testing {

class FakeHttp : public Http {
 public:
  struct Resource {
    std::string body;
    std::uint32_t chunk = 0xFFFFFFFF;
    // The read that starts at this offset fails.
    std::optional<std::size_t> failAt;
    // Sends the body again and again, never ending.
    bool endless = false;
  };
  std::map<std::string, Resource> resources;  // addresses not listed fail to open
  struct Opened {
    std::string url;
    HttpLimits limits;
  };
  std::vector<Opened> opened;
  std::vector<std::uint32_t> readSizes;  // the size each read asked for
  std::atomic<int> open{0};              // resources not yet closed
  // Runs on each open, e.g. to look at the window's state mid-download.
  std::function<void()> onOpen;

  std::unique_ptr<HttpResource> Open(const std::string& url, const HttpLimits& limits) override {
    opened.push_back({url, limits});
    if (onOpen) onOpen();
    {
      std::unique_lock<std::mutex> lock(holdMutex_);
      ++waiting_;
      holdChanged_.notify_all();
      holdChanged_.wait(lock, [this] { return !held_; });
      --waiting_;
    }
    const auto it = resources.find(url);
    if (it == resources.end()) return nullptr;
    return std::make_unique<Reader>(*this, it->second);
  }

  // Opens wait from now until Release().
  void Hold() {
    std::lock_guard<std::mutex> lock(holdMutex_);
    held_ = true;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(holdMutex_);
      held_ = false;
    }
    holdChanged_.notify_all();
  }
  // Returns once an open waits in the hold.
  void WaitForHeldOpen() {
    std::unique_lock<std::mutex> lock(holdMutex_);
    holdChanged_.wait(lock, [this] { return waiting_ > 0; });
  }

 private:
  std::mutex holdMutex_;
  std::condition_variable holdChanged_;
  bool held_ = false;
  int waiting_ = 0;

  class Reader : public HttpResource {
   public:
    Reader(FakeHttp& owner, const Resource& r) : owner_(owner), r_(r) { ++owner_.open; }
    ~Reader() override { --owner_.open; }
    bool Read(char* buffer, std::uint32_t size, std::uint32_t& bytesRead) override {
      owner_.readSizes.push_back(size);
      bytesRead = 0;
      if (r_.failAt && at_ >= *r_.failAt) return false;
      if (r_.endless && at_ == r_.body.size()) at_ = 0;
      const std::size_t n = std::min<std::size_t>({size, r_.chunk, r_.body.size() - at_});
      std::memcpy(buffer, r_.body.data() + at_, n);
      at_ += n;
      bytesRead = static_cast<std::uint32_t>(n);
      return true;
    }

   private:
    FakeHttp& owner_;
    Resource r_;
    std::size_t at_ = 0;
  };
};

}  // namespace lirko::testing
