// knoopspel in a browser tab: the program on the web console, started
// again whenever the player asks for it after its end.

#include <cstdlib>

#include "game/game_flow.h"
#include "shell/main_flow.h"
#include "web/web_console.h"

extern "C" int knoopspel_options();
extern "C" int knoopspel_today();
extern "C" void knoopspel_share_line(const char* line);

int main() {
  using namespace knoopspel;
  const int options = knoopspel_options();
  WebConsole console(WebOptions{(options & 1) != 0, (options & 2) != 0});
  const DailyPuzzle daily{[] {
                            const int today = knoopspel_today();
                            return CalendarDate{today / 10000, today / 100 % 100, today % 100};
                          },
                          [](const std::string& line) { knoopspel_share_line(line.c_str()); }};
  for (;;) {
    RunProgram(console, (options & 4) != 0 ? &daily : nullptr);
    console.AwaitRestart();
  }
}

// Nothing in the page catches an exception: a throw ends the program where
// it stands, as an uncaught one would anywhere, and the page carries none
// of the machinery for exceptions in flight.
extern "C" void* __cxa_allocate_exception(std::size_t size) noexcept { return std::malloc(size); }
extern "C" [[noreturn]] void __cxa_throw(void*, void*, void (*)(void*)) { std::abort(); }
