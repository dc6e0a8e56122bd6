#include "support/program_title.h"

#include <stdexcept>

#include "shell/main_flow.h"
#include "virtual/virtual_console.h"

namespace knoopspel::testing {

CellScreen ProgramTitle(bool monochrome) {
  VirtualConsole console(10 * 3600.0, monochrome);
  console.SetIdleLimit(1.0);  // the title waits for a key that never comes
  try {
    RunProgram(console);
  } catch (const ScriptExhausted&) {
    return console.Presented();
  }
  throw std::runtime_error("the program ended without waiting at the title");
}

}  // namespace knoopspel::testing
