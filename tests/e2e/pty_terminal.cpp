/*
 * Runs a program on a pseudo-terminal and keeps a libvterm screen of what it writes. The
 * constructor sets up the screen, then forks the program onto the slave end. Nothing reads in the
 * background: output reaches the screen and the counters only through ReadAvailable, which the
 * waiting methods call in short steps and Send calls when the line is full. Reap records the wait
 * status once, and the other methods go by that record to tell whether the program has ended.
 */
#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "console/cp437.h"

namespace knoopspel::e2e {

namespace {

// Reads errno, so it has to follow the failing call directly.
void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// Never negative, because poll takes a negative timeout as waiting for ever.
int MillisecondsUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::max<long long>(left, 0));
}

// Settings of ours that the program needs to find its way and that the
// sanitizer builds read; everything else comes from the launch.
std::vector<std::string> ChildEnvironment(const Launch& launch) {
  std::map<std::string, std::string> values;
  for (const char* name :
       {"PATH", "HOME", "TERMINFO", "TERMINFO_DIRS", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) values[name] = value;
  }
  // Comes second so that the launch's value wins over an inherited one of the same name.
  for (const auto& [name, value] : launch.environment) values[name] = value;
  std::vector<std::string> result;
  result.reserve(values.size());
  for (const auto& [name, value] : values) result.emplace_back(name + '=').append(value);
  return result;
}

void SetCloseOnExec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

}  // namespace

// Plain functions for libvterm's C interface; each gets the PtyTerminal back through the user
// pointer registered in the constructor.
struct PtyTerminal::Callbacks {
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    auto& self = *static_cast<PtyTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self.cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) self.alternateScreen_ = value->boolean != 0;
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<PtyTerminal*>(user)->bells_;
    return 1;
  }
  // What the terminal answers (to a query of the program's) goes back to it.
  static void Output(const char* bytes, std::size_t length, void* user) {
    // Called while ReadAvailable feeds libvterm, so the program gets its answers only as long as
    // someone keeps reading.
    auto& self = *static_cast<PtyTerminal*>(user);
    [[maybe_unused]] ssize_t ignored = write(self.master_, bytes, length);
  }
};

std::string DescribeStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) return "exited with " + std::to_string(WEXITSTATUS(waitStatus));
  if (WIFSIGNALED(waitStatus)) return "killed by signal " + std::to_string(WTERMSIG(waitStatus));
  return "wait status " + std::to_string(waitStatus);
}

std::string SettingsDifference(const termios& before, const termios& after) {
  std::string difference;
  // Adds one entry per changed field, such as "c_lflag 10 -> 8; ".
  auto flag = [&](const char* name, tcflag_t a, tcflag_t b) {
    if (a != b) difference += std::string(name) + " " + std::to_string(a) + " -> " + std::to_string(b) + "; ";
  };
  flag("c_iflag", before.c_iflag, after.c_iflag);
  flag("c_oflag", before.c_oflag, after.c_oflag);
  flag("c_cflag", before.c_cflag, after.c_cflag);
  flag("c_lflag", before.c_lflag, after.c_lflag);
  for (int i = 0; i < NCCS; ++i) {
    if (before.c_cc[i] != after.c_cc[i])
      difference += "c_cc[" + std::to_string(i) + "] " + std::to_string(before.c_cc[i]) + " -> " +
                    std::to_string(after.c_cc[i]) + "; ";
  }
  return difference;
}

PtyTerminal::PtyTerminal(const Launch& launch) : rows_(launch.rows), columns_(launch.columns) {
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &Callbacks::Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  // Gives the screen its second buffer; without it a switch to the alternate screen would not be
  // reported to TermProp.
  vterm_screen_enable_altscreen(screen_, 1);
  // Static because libvterm keeps a pointer to this table.
  static const VTermScreenCallbacks callbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = &Callbacks::TermProp,
      .bell = &Callbacks::Bell,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // A screen has to be reset before use. Doing it after the callbacks are set lets them hear the
  // starting properties.
  vterm_screen_reset(screen_, 1);
  StartChild(launch);
}

void PtyTerminal::StartChild(const Launch& launch) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) Fail("openpty");
  // The program should hold only its three standard streams: dup2 clears this flag on the copies,
  // and exec closes the originals.
  SetCloseOnExec(master_);
  SetCloseOnExec(slave_);
  // Lets the read loop in ReadAvailable end when the line is empty, and lets Send notice when it
  // is full.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Taken before the fork, so the program cannot have changed anything yet.
  if (tcgetattr(slave_, &settingsAtStart_) != 0) Fail("tcgetattr");
  int errorPipe[2] = {-1, -1};
  if (launch.captureStderr && pipe2(errorPipe, O_CLOEXEC) != 0) Fail("pipe2");

  // Everything the child needs is made before the fork.
  std::vector<std::string> environment = ChildEnvironment(launch);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  // The pointers lead into the strings, so the vector must not change until exec. The null entry
  // added afterwards ends the list, as execve requires.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments = {launch.binary};
  arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  startedAt_ = Clock::now();
  pid_ = fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) {
    // Starts empty and replaces the mask inherited from the test runner, so only the signals the
    // launch asks for are blocked.
    sigset_t none;
    sigemptyset(&none);
    for (int blocked : launch.blockedSignals) sigaddset(&none, blocked);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int ignored : launch.ignoredSignals) signal(ignored, SIG_IGN);
    // Only a session leader without a controlling terminal can take one, so setsid comes before
    // TIOCSCTTY.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    const rlimit noCoreFiles{0, 0};  // the crash tests leave nothing behind
    setrlimit(RLIMIT_CORE, &noCoreFiles);
    const int input = launch.stdinIsTerminal ? slave_ : open("/dev/null", O_RDONLY);
    dup2(input, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    dup2(launch.captureStderr ? errorPipe[1] : slave_, STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails. _exit skips the exit handlers and stream buffers copied from
    // the parent, and 127 then shows up as the wait status.
    const char message[] = "pty_terminal: cannot run the program\n";
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    _exit(127);
  }
  if (launch.captureStderr) {
    // While the parent held a write end, reading the pipe would never come to its end.
    close(errorPipe[1]);
    stderrPipe_ = errorPipe[0];
  }
}

PtyTerminal::~PtyTerminal() {
  // A reaped pid may already belong to another process, so the signal goes out only while no
  // status is recorded. Reap(0) then blocks until the child is gone and leaves no zombie.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    Reap(0);
  }
  for (int fd : {master_, slave_, stderrPipe_})
    if (fd >= 0) close(fd);
  vterm_free(vterm_);
}

void PtyTerminal::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // May take only part: if 4 of 10 bytes fit, the loop goes on with the other 6.
    const ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written < 0 && errno == EAGAIN) {
      ReadAvailable(10);  // the program is behind; let it catch up
      continue;
    }
    if (written < 0) Fail("write to the terminal");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void PtyTerminal::Resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The kernel tells the foreground programs of a changed size with SIGWINCH. Nothing is read
  // before libvterm has the new size too, so the redraw lands on a screen that fits.
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) Fail("TIOCSWINSZ");
  vterm_set_size(vterm_, rows, columns);
  rows_ = rows;
  columns_ = columns;
}

void PtyTerminal::Signal(int signalNumber) {
  if (kill(pid_, signalNumber) != 0) Fail("kill");
}

bool PtyTerminal::Stopped() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), {});
  // The state letter follows the program's name, which stands in parentheses and may itself hold
  // one; hence the last ')'. In "42 (a) b) T 1" that leads to 'T'. A process that is gone gives an
  // empty text and false.
  const auto end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'T';
}

void PtyTerminal::WriteAsAnotherProgram(std::string_view bytes) {
  // These bytes come out of the master end like the program's own, so later reads show and count
  // them.
  if (write(slave_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Fail("write as another program");
}

void PtyTerminal::SetSettings(const termios& settings) {
  if (tcsetattr(slave_, TCSANOW, &settings) != 0) Fail("tcsetattr");
}

// True only when terminal output arrived; text on standard error is stored but does not count. A
// timeout and a failed poll both give false.
bool PtyTerminal::ReadAvailable(int timeoutMs) {
  pollfd watched[2] = {{master_, POLLIN, 0}, {stderrPipe_, POLLIN, 0}};
  if (poll(watched, stderrPipe_ >= 0 ? 2 : 1, timeoutMs) <= 0) return false;
  bool received = false;
  char buffer[8192];
  if (watched[0].revents & POLLIN) {
    ssize_t got;
    while ((got = read(master_, buffer, sizeof buffer)) > 0) {
      lastOutputAt_ = Clock::now();
      // The count is still 0 only for the first piece.
      if (bytesReceived_ == 0) firstOutputAt_ = lastOutputAt_;
      bytesReceived_ += static_cast<std::size_t>(got);
      vterm_input_write(vterm_, buffer, static_cast<std::size_t>(got));
      received = true;
    }
  }
  // A hangup without data makes read return 0. The pipe is then closed and set to -1, which takes
  // it out of later polls and ends the loop in WaitForExit.
  if (stderrPipe_ >= 0 && (watched[1].revents & (POLLIN | POLLHUP))) {
    const ssize_t got = read(stderrPipe_, buffer, sizeof buffer);
    if (got > 0) {
      stderrText_.append(buffer, static_cast<std::size_t>(got));
    } else {
      close(stderrPipe_);
      stderrPipe_ = -1;
    }
  }
  return received;
}

bool PtyTerminal::Pump(milliseconds timeout) { return ReadAvailable(static_cast<int>(timeout.count())); }

void PtyTerminal::Reap(int options) {
  if (status_) return;
  int status = 0;
  // With WNOHANG waitpid returns 0 while the child runs, and status_ stays empty.
  if (waitpid(pid_, &status, options) == pid_) status_ = status;
}

bool PtyTerminal::Running() {
  Reap(WNOHANG);
  return !status_;
}

bool PtyTerminal::WaitUntil(const std::function<bool()>& condition, milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    // After the end, output may still be waiting in the line, so the loop goes on until a read
    // brings nothing, then asks one last time.
    if (!Running() && !ReadAvailable(0)) return condition();
    if (Clock::now() >= deadline) return false;
    // Short steps, because neither an exit nor a change outside the output wakes the poll.
    ReadAvailable(std::min(MillisecondsUntil(deadline), 10));
  }
}

bool PtyTerminal::WaitForQuiet(milliseconds quiet, milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    // Each arrival starts the quiet time anew: with 100 ms of quiet and output at 0 and 60 ms,
    // this returns at about 160 ms. The deadline is checked only between reads, so the last wait
    // may run past it.
    if (!ReadAvailable(static_cast<int>(quiet.count()))) return true;
  }
  return false;
}

std::optional<int> PtyTerminal::WaitForExit(milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (Running() && Clock::now() < deadline) ReadAvailable(std::min(MillisecondsUntil(deadline), 10));
  if (status_) {
    while (ReadAvailable(0)) {
    }
    while (stderrPipe_ >= 0) ReadAvailable(100);  // to the end of what it wrote
  }
  return status_;
}

std::optional<int> PtyTerminal::WaitForExitUnread(milliseconds timeout) {
  // Sleeps instead of polling, since any read would make room for a program blocked on a full
  // line.
  const Clock::time_point deadline = Clock::now() + timeout;
  while (Running() && Clock::now() < deadline) usleep(5000);
  return status_;
}

void PtyTerminal::Hangup() {
  // The slave end kept for reading after the exit would keep the line up.
  for (int* fd : {&master_, &slave_}) {
    // Set to -1 so that the destructor does not close them again. poll skips a negative
    // descriptor, so WaitForExit still works after this.
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

std::string PtyTerminal::Text(int row, int column, int length) const {
  std::string text;
  // The length counts cells, not bytes.
  for (int c = column; c < column + length; ++c) text += Cell(row, c).text;
  return text;
}

std::string PtyTerminal::RowText(int row) const { return Text(row, 1, columns_); }

std::string PtyTerminal::ScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) {
    std::string line = RowText(row);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, which erases the whole
    // line.
    line.erase(line.find_last_not_of(' ') + 1);
    text += std::to_string(row) + (row < 10 ? " |" : "|") + line + "\n";
  }
  return text;
}

namespace {

TerminalColour Colour(const VTermScreen* screen, VTermColor colour, bool isDefault) {
  TerminalColour result;
  result.isDefault = isDefault;
  // Read before the conversion below, which overwrites the palette entry with its RGB value.
  if (VTERM_COLOR_IS_INDEXED(&colour)) result.index = colour.indexed.idx;
  vterm_screen_convert_color_to_rgb(screen, &colour);
  result.red = colour.rgb.red;
  result.green = colour.rgb.green;
  result.blue = colour.rgb.blue;
  return result;
}

}  // namespace

ScreenCell PtyTerminal::Cell(int row, int column) const {
  VTermScreenCell cell{};
  // libvterm counts from 0, so Cell(1, 1) reads its position 0, 0.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  ScreenCell result;
  // A cell may hold a base character followed by combining ones; a zero ends the list early.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) result.text += cp437::Utf8(cell.chars[i]);
  if (result.text.empty()) result.text = " ";
  result.foreground = Colour(screen_, cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
  result.background = Colour(screen_, cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  result.bold = cell.attrs.bold;
  result.blink = cell.attrs.blink;
  result.reverse = cell.attrs.reverse;
  return result;
}

int PtyTerminal::CursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

int PtyTerminal::CursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

termios PtyTerminal::Settings() const {
  termios settings{};
  // Works after the program has ended, because our slave end stays open, but throws after Hangup.
  if (tcgetattr(slave_, &settings) != 0) Fail("tcgetattr");
  return settings;
}

}  // namespace knoopspel::e2e
