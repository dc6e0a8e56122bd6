#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <exception>

namespace knoopspel::terminal_signals {

namespace {

int wakePipe[2] = {-1, -1};
volatile std::sig_atomic_t interruptSignal = 0;
volatile std::sig_atomic_t suspendRequested = 0;
volatile std::sig_atomic_t resized = 0;
termios savedSettings{};
bool haveSavedSettings = false;
char restoreSequence[256] = {};
std::size_t restoreLength = 0;
std::terminate_handler previousTerminate = nullptr;

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int CrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void Wake() {
  const char byte = 0;
  [[maybe_unused]] ssize_t ignored = write(wakePipe[1], &byte, 1);
}

void OnEndingSignal(int signalNumber) {
  if (interruptSignal == 0) interruptSignal = signalNumber;
  Wake();
}

void OnSuspend(int) {
  suspendRequested = 1;
  Wake();
}

void OnResize(int) {
  resized = 1;
  Wake();
}

void RestoreFromHandler() {
  if (haveSavedSettings) tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
  [[maybe_unused]] ssize_t ignored = write(STDOUT_FILENO, restoreSequence, restoreLength);
}

void OnCrash(int signalNumber) {
  RestoreFromHandler();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void OnTerminate() {
  RestoreFromHandler();
  if (previousTerminate) previousTerminate();
  std::abort();
}

void Handle(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void Install() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
  haveSavedSettings = tcgetattr(STDIN_FILENO, &savedSettings) == 0;
  for (int s : EndingSignals) Handle(s, OnEndingSignal);
  for (int s : CrashSignals) Handle(s, OnCrash);
  Handle(SIGTSTP, OnSuspend);
  Handle(SIGWINCH, OnResize);
  previousTerminate = std::set_terminate(OnTerminate);
}

void Uninstall() {
  for (int s : EndingSignals) signal(s, SIG_DFL);
  for (int s : CrashSignals) signal(s, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  signal(SIGWINCH, SIG_DFL);
  std::set_terminate(previousTerminate);
}

int WakeDescriptor() { return wakePipe[0]; }

Pending Take(int& signalNumber) {
  if (interruptSignal == 0 && !suspendRequested && !resized) return Pending::None;
  char buffer[64];
  while (read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
  if (interruptSignal != 0) {
    signalNumber = interruptSignal;
    return Pending::Interrupt;
  }
  if (suspendRequested) {
    suspendRequested = 0;
    return Pending::Suspend;
  }
  if (resized) {
    resized = 0;
    return Pending::Resize;
  }
  return Pending::None;
}

void SetCrashRestore(const std::string& sequence) {
  restoreLength = std::min(sequence.size(), sizeof restoreSequence);
  std::memcpy(restoreSequence, sequence.data(), restoreLength);
}

void RestoreSettings() {
  if (haveSavedSettings) tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
}

void StopProcess() {
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  Handle(SIGTSTP, OnSuspend);
}

}  // namespace knoopspel::terminal_signals
