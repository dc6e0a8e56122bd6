#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>

namespace knoopspel::terminal_signals {

namespace {

// Ended by their signal in an orderly way: noted, the terminal restored by
// the main flow, then the signal raised again with its default action.
constexpr int EndingSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGPIPE, SIGUSR1,  SIGUSR2,
                                 SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,  SIGSTKFLT};
// Faults of the program itself: restored from within the handler.
constexpr int CrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP, SIGXFSZ};
constexpr int OtherSignals[] = {SIGTSTP, SIGWINCH};
constexpr int HighestSignal = 65;

static_assert(std::atomic<int>::is_always_lock_free);

int wakePipe[2] = {-1, -1};
std::atomic<int> endingSignal{0};
std::atomic<int> suspendRequested{0};
std::atomic<int> resized{0};
termios savedSettings{};
bool haveSavedSettings = false;
char restoreSequence[512] = {};
std::size_t restoreLength = 0;
std::atomic<int> restoreDescriptor{-1};
std::terminate_handler previousTerminate = nullptr;
struct sigaction previousActions[HighestSignal] = {};
bool installed[HighestSignal] = {};
alignas(16) char alternateStack[64 * 1024];
stack_t previousStack{};
bool stackInstalled = false;

void Wake() {
  const char byte = 0;
  [[maybe_unused]] ssize_t ignored = write(wakePipe[1], &byte, 1);
}

void OnEndingSignal(int signalNumber) {
  const int savedErrno = errno;
  int none = 0;
  endingSignal.compare_exchange_strong(none, signalNumber);
  Wake();
  errno = savedErrno;
}

void OnSuspend(int) {
  const int savedErrno = errno;
  suspendRequested = 1;
  Wake();
  errno = savedErrno;
}

void OnResize(int) {
  const int savedErrno = errno;
  resized = 1;
  Wake();
  errno = savedErrno;
}

void RestoreFromHandler() {
  if (haveSavedSettings) tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
  const int descriptor = restoreDescriptor.load();
  if (descriptor >= 0) {
    [[maybe_unused]] ssize_t ignored = write(descriptor, restoreSequence, restoreLength);
  }
}

void OnCrash(int signalNumber) {
  RestoreFromHandler();
  signal(signalNumber, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
}

void OnTerminate() {
  RestoreFromHandler();
  if (previousTerminate) previousTerminate();
  std::abort();
}

// Installs `handler` unless the signal came in ignored.
void Handle(int signalNumber, void (*handler)(int)) {
  struct sigaction previous {};
  if (sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a write blocked on a terminal that does not read returns.
  action.sa_flags = SA_ONSTACK;
  if (sigaction(signalNumber, &action, nullptr) != 0) return;
  previousActions[signalNumber] = previous;
  installed[signalNumber] = true;
}

void PutBack(int signalNumber) {
  if (!installed[signalNumber]) return;
  sigaction(signalNumber, &previousActions[signalNumber], nullptr);
  installed[signalNumber] = false;
}

}  // namespace

bool Install() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
    return false;
  }
  endingSignal = 0;
  suspendRequested = 0;
  resized = 0;
  haveSavedSettings = tcgetattr(STDIN_FILENO, &savedSettings) == 0;
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  stackInstalled = sigaltstack(&stack, &previousStack) == 0;
  for (int s : EndingSignals) Handle(s, OnEndingSignal);
  for (int s : CrashSignals) Handle(s, OnCrash);
  Handle(SIGTSTP, OnSuspend);
  Handle(SIGWINCH, OnResize);
  previousTerminate = std::set_terminate(OnTerminate);
  return true;
}

void Uninstall() {
  restoreDescriptor = -1;
  for (int s : EndingSignals) PutBack(s);
  for (int s : CrashSignals) PutBack(s);
  for (int s : OtherSignals) PutBack(s);
  if (stackInstalled) sigaltstack(&previousStack, nullptr);
  stackInstalled = false;
  std::set_terminate(previousTerminate);
}

int WakeDescriptor() { return wakePipe[0]; }

void DrainWake() {
  char buffer[64];
  while (read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

int EndingSignal() { return endingSignal.load(); }

Pending Take(int& signalNumber) {
  if (endingSignal == 0 && !suspendRequested && !resized) return Pending::None;
  DrainWake();
  if (const int ending = endingSignal.load(); ending != 0) {
    signalNumber = ending;
    return Pending::Interrupt;
  }
  if (suspendRequested.exchange(0)) return Pending::Suspend;
  if (resized.exchange(0)) return Pending::Resize;
  return Pending::None;
}

void SetCrashRestore(int descriptor, const std::string& sequence) {
  restoreDescriptor = -1;
  restoreLength = std::min(sequence.size(), sizeof restoreSequence);
  std::memcpy(restoreSequence, sequence.data(), restoreLength);
  restoreDescriptor = descriptor;
}

void RestoreSettings() {
  if (haveSavedSettings) tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
}

void StopProcess() {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace knoopspel::terminal_signals
