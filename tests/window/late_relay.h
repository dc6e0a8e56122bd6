#pragma once
// An X display of the test's own that passes every connection on to a real
// server, and holds back what one of them sends: the program's requests on
// that connection reach the server a fixed time late, in their order, as on
// a machine too busy to read them.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace knoopspel {

class LateRelay {
 public:
  // `server`: the display to pass on to (":N"). The connections a process
  // opens after its first `onTime` are the late ones.
  LateRelay(const std::string& server, int onTime, std::chrono::milliseconds delay);
  ~LateRelay();
  LateRelay(const LateRelay&) = delete;
  LateRelay& operator=(const LateRelay&) = delete;

  // ":N" for the clients to open; empty when no display could be set up.
  const std::string& Display() const { return display_; }
  // How many connections have come late.
  int LateConnections() const { return lateConnections_; }

 private:
  void Relay();

  std::string server_, display_, lockFile_;
  int onTime_;
  std::chrono::milliseconds delay_;
  int listener_ = -1, stopPipe_[2] = {-1, -1};
  std::atomic<int> lateConnections_{0};
  std::thread thread_;
};

}  // namespace knoopspel
