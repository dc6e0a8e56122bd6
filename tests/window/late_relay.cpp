/*
 * Passes X connections between clients and a real server, holding back the client's bytes on some
 * of them. The constructor claims a display number, listens on its abstract socket and starts one
 * thread, which runs all the connections from a single poll loop. Each pass first sends the held
 * bytes that have fallen due, then removes closed links, then waits and reads. The destructor
 * stops the thread through a pipe before it closes the descriptors the loop waits on.
 */
#include "window/late_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <vector>

namespace knoopspel {

namespace {

using Clock = std::chrono::steady_clock;

// Xlib (through xcb) tries a display's abstract socket first, on Linux.
sockaddr_un AbstractAddress(int number, socklen_t& length) {
  // An abstract name follows a zero byte and has no terminator, so the length must count exactly
  // its bytes: number 700 gives 19 characters, plus 1 for the zero.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const int written = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "/tmp/.X11-unix/X%d", number);
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + written);
  return address;
}

int ConnectTo(const std::string& display) {
  const int number = std::atoi(display.c_str() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", number);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

struct Chunk {
  Clock::time_point due;
  std::string bytes;  // none: the client has closed its side
};

// The link owns both descriptors. Clearing `open` only marks it; Relay closes them on its next
// pass or when it ends.
struct Link {
  int client = -1, server = -1;
  bool late = false;
  std::deque<Chunk> held;  // from the client, for the server
  bool clientEnded = false;
  bool open = true;
};

}  // namespace

LateRelay::LateRelay(const std::string& server, int onTime, std::chrono::milliseconds delay)
    : server_(server), onTime_(onTime), delay_(delay) {
  // A display number nobody holds: its lock file, as X servers take it, and
  // its socket.
  for (int number = 700; number < 800 && display_.empty(); ++number) {
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    // O_EXCL makes this fail when the lock file exists, so a number already taken is passed over.
    const int lockFd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (lockFd < 0) continue;
    char pid[16];
    const int length = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
    WriteAll(lockFd, pid, static_cast<std::size_t>(length));
    close(lockFd);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t addressLength = 0;
    const sockaddr_un address = AbstractAddress(number, addressLength);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), addressLength) == 0 && listen(fd, 8) == 0) {
      listener_ = fd;
      lockFile_ = lock;
      display_ = ":" + std::to_string(number);
    } else {
      close(fd);
      unlink(lock.c_str());
    }
  }
  if (display_.empty() || pipe2(stopPipe_, O_CLOEXEC) != 0) return;
  thread_ = std::thread(&LateRelay::Relay, this);
}

LateRelay::~LateRelay() {
  if (thread_.joinable()) {
    // Wakes a poll that may have no timeout; without it the join could wait for ever.
    WriteAll(stopPipe_[1], "x", 1);
    thread_.join();
  }
  for (int fd : {listener_, stopPipe_[0], stopPipe_[1]})
    if (fd >= 0) close(fd);
  if (!lockFile_.empty()) unlink(lockFile_.c_str());
}

void LateRelay::Relay() {
  std::list<Link> links;
  std::map<pid_t, int> opened;  // connections, by the process that opened them
  char buffer[65536];
  for (;;) {
    // What is due goes on; the wait is until the next is due.
    int timeoutMs = -1;
    const Clock::time_point now = Clock::now();
    for (Link& link : links) {
      while (!link.held.empty() && link.held.front().due <= now) {
        const std::string& bytes = link.held.front().bytes;
        // The empty chunk waits its turn behind the bytes read before it, so the client's end
        // closes the link only after they have been written.
        if (bytes.empty() || !WriteAll(link.server, bytes.data(), bytes.size())) link.open = false;
        link.held.pop_front();
      }
      if (!link.held.empty()) {
        // Rounded up: 0.4 ms left would otherwise give a timeout of 0, and the loop would spin
        // until the chunk is due.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(link.held.front().due - now).count();
        timeoutMs = timeoutMs < 0 ? static_cast<int>(left) : std::min(timeoutMs, static_cast<int>(left));
      }
    }
    links.remove_if([](const Link& link) {
      if (link.open) return false;
      close(link.client);
      close(link.server);
      return true;
    });
    std::vector<pollfd> fds = {{stopPipe_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const Link& link : links) {
      // poll ignores a negative descriptor. An ended client would otherwise stay readable and
      // queue its end over and over; the slot remains so that each link keeps two.
      fds.push_back({link.clientEnded ? -1 : link.client, POLLIN, 0});
      fds.push_back({link.server, POLLIN, 0});
    }
    if (poll(fds.data(), fds.size(), timeoutMs) < 0) continue;
    if (fds[0].revents != 0) break;
    if (fds[1].revents & POLLIN) {
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      const int server = client >= 0 ? ConnectTo(server_) : -1;
      if (server >= 0) {
        ucred peer{};
        socklen_t size = sizeof peer;
        getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size);
        // The count before this connection decides: with onTime_ at 2, a process's first two see 0
        // and 1, and its third sees 2 and is late.
        const bool late = opened[peer.pid]++ >= onTime_;
        lateConnections_ += late;
        links.push_back({client, server, late, {}, false, true});
      } else if (client >= 0) {
        close(client);
      }
    }
    // Slots 0 and 1 are the pipe and the listener. One polled link makes 4 slots, so a link
    // appended since is stopped by 5 >= 4.
    std::size_t at = 2;
    for (Link& link : links) {
      if (at + 1 >= fds.size()) break;  // accepted just now
      const short fromClient = fds[at++].revents, fromServer = fds[at++].revents;
      if (fromClient != 0) {
        const ssize_t got = read(link.client, buffer, sizeof buffer);
        const std::string bytes = got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
        if (link.late) {
          link.clientEnded = bytes.empty();
          link.held.push_back({Clock::now() + delay_, bytes});
        } else if (bytes.empty() || !WriteAll(link.server, bytes.data(), bytes.size())) {
          link.open = false;
        }
      }
      // Replies are never held, even on a late link. When the server ends, chunks not yet due are
      // dropped with the link.
      if (fromServer != 0) {
        const ssize_t got = read(link.server, buffer, sizeof buffer);
        if (got <= 0 || !WriteAll(link.client, buffer, static_cast<std::size_t>(got))) link.open = false;
      }
    }
  }
  for (Link& link : links) {
    close(link.client);
    close(link.server);
  }
}

}  // namespace knoopspel
