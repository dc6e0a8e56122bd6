#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iterator>

namespace knoopspel::terminal_signals {

namespace {

// Faults of the program itself: restored from within the handler.
constexpr int CrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP, SIGXFSZ};
// The signals whose default action leaves the process running: ignored
// (SIGCHLD, SIGURG, SIGWINCH), stopped (SIGTSTP, SIGTTIN, SIGTTOU, SIGSTOP)
// or continued; and SIGKILL, which nothing can catch.
constexpr int NotEndingSignals[] = {SIGCHLD, SIGURG, SIGWINCH, SIGCONT, SIGTSTP, SIGTTIN, SIGTTOU, SIGSTOP, SIGKILL};
// Signal numbers run from 1 to SIGRTMAX, below this.
constexpr int SignalLimit = _NSIG;

bool Among(const auto& signals, int signalNumber) {
  return std::find(std::begin(signals), std::end(signals), signalNumber) != std::end(signals);
}

// Every other signal, the real-time ones included, ends the process by
// default; those end it in an orderly way: noted, the terminal restored by
// the main flow, then the signal raised again with its default action.
bool EndsInOrder(int signalNumber) {
  return !Among(CrashSignals, signalNumber) && !Among(NotEndingSignals, signalNumber);
}

static_assert(std::atomic<int>::is_always_lock_free);

int WakePipe[2] = {-1, -1};
std::atomic<int> CaughtEndingSignal{0};
std::atomic<int> SuspendRequested{0};
std::atomic<int> Continued{0};
std::atomic<int> Resized{0};
termios SavedSettings{};
bool HaveSavedSettings = false;
char RestoreSequence[512] = {};
std::size_t RestoreLength = 0;
std::atomic<int> RestoreDescriptor{-1};
std::terminate_handler PreviousTerminate = nullptr;
struct sigaction PreviousActions[SignalLimit] = {};
bool Installed[SignalLimit] = {};
alignas(16) char AlternateStack[64 * 1024];
stack_t PreviousStack{};
bool StackInstalled = false;

void Wake() {
  const char byte = 0;
  [[maybe_unused]] ssize_t ignored = write(WakePipe[1], &byte, 1);
}

void OnEndingSignal(int signalNumber) {
  const int savedErrno = errno;
  int none = 0;
  CaughtEndingSignal.compare_exchange_strong(none, signalNumber);
  Wake();
  errno = savedErrno;
}

void OnSuspend(int) {
  const int savedErrno = errno;
  SuspendRequested = 1;
  Wake();
  errno = savedErrno;
}

void OnContinue(int) {
  const int savedErrno = errno;
  Continued = 1;
  Wake();
  errno = savedErrno;
}

void OnResize(int) {
  const int savedErrno = errno;
  Resized = 1;
  Wake();
  errno = savedErrno;
}

void RestoreFromHandler() {
  if (HaveSavedSettings) tcsetattr(STDIN_FILENO, TCSANOW, &SavedSettings);
  const int descriptor = RestoreDescriptor.load();
  if (descriptor >= 0) {
    [[maybe_unused]] ssize_t ignored = write(descriptor, RestoreSequence, RestoreLength);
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
  if (PreviousTerminate) PreviousTerminate();
  std::abort();
}

// Installs `handler` unless the signal came in ignored. One call sets it
// and tells what was there; an ignored signal gets its action back at once.
// Called with every signal blocked, so that none reaches the handler
// meanwhile: one that came while it was set is dropped as the ignoring
// action returns.
void Handle(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a write blocked on a terminal that does not read returns.
  action.sa_flags = SA_ONSTACK;
  struct sigaction previous {};
  if (sigaction(signalNumber, &action, &previous) != 0) return;
  if (previous.sa_handler == SIG_IGN) {
    sigaction(signalNumber, &previous, nullptr);
    return;
  }
  PreviousActions[signalNumber] = previous;
  Installed[signalNumber] = true;
}

void PutBack(int signalNumber) {
  if (!Installed[signalNumber]) return;
  sigaction(signalNumber, &PreviousActions[signalNumber], nullptr);
  Installed[signalNumber] = false;
}

}  // namespace

bool Install() {
  if (WakePipe[0] < 0 && pipe2(WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    WakePipe[0] = WakePipe[1] = -1;
    return false;
  }
  CaughtEndingSignal = 0;
  SuspendRequested = 0;
  Continued = 0;
  Resized = 0;
  HaveSavedSettings = tcgetattr(STDIN_FILENO, &SavedSettings) == 0;
  stack_t stack{};
  stack.ss_sp = AlternateStack;
  stack.ss_size = sizeof AlternateStack;
  StackInstalled = sigaltstack(&stack, &PreviousStack) == 0;
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  // The numbers the C library keeps for itself cannot be set and are left out.
  for (int s = 1; s <= SIGRTMAX && s < SignalLimit; ++s)
    if (EndsInOrder(s)) Handle(s, OnEndingSignal);
  for (int s : CrashSignals) Handle(s, OnCrash);
  Handle(SIGTSTP, OnSuspend);
  Handle(SIGCONT, OnContinue);
  Handle(SIGWINCH, OnResize);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  PreviousTerminate = std::set_terminate(OnTerminate);
  return true;
}

void Uninstall() {
  RestoreDescriptor = -1;
  for (int s = 1; s < SignalLimit; ++s) PutBack(s);
  if (StackInstalled) sigaltstack(&PreviousStack, nullptr);
  StackInstalled = false;
  std::set_terminate(PreviousTerminate);
}

int WakeDescriptor() { return WakePipe[0]; }

void DrainWake() {
  char buffer[64];
  while (read(WakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

int EndingSignal() { return CaughtEndingSignal.load(); }

Pending Take(int& signalNumber) {
  if (CaughtEndingSignal == 0 && !SuspendRequested && !Continued && !Resized) return Pending::None;
  DrainWake();
  if (const int ending = CaughtEndingSignal.load(); ending != 0) {
    signalNumber = ending;
    return Pending::Interrupt;
  }
  if (SuspendRequested.exchange(0)) return Pending::Suspend;
  if (Continued.exchange(0)) return Pending::Continue;
  if (Resized.exchange(0)) return Pending::Resize;
  return Pending::None;
}

void SetCrashRestore(int descriptor, const std::string& sequence) {
  RestoreDescriptor = -1;
  RestoreLength = std::min(sequence.size(), sizeof RestoreSequence);
  std::memcpy(RestoreSequence, sequence.data(), RestoreLength);
  RestoreDescriptor = descriptor;
}

void RestoreSettings() {
  if (HaveSavedSettings) tcsetattr(STDIN_FILENO, TCSANOW, &SavedSettings);
}

void StopProcess() {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  raise(SIGTSTP);
  Continued = 0;
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace knoopspel::terminal_signals
