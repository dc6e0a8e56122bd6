#pragma once
// The program's own words to its user, the help, the version and the
// one-line errors, in the language the locale asks for: Dutch from the
// catalogue compiled from po/nl.po, English otherwise. Nothing of the locale
// or the catalogue is touched until the first message is wanted, so a game
// that prints nothing never pays for it.
#include <string>

namespace knoopspel {

// `english` in the language of the messages, or `english` itself.
const char* Translate(const char* english);

// `text` with its `%s` replaced by `detail`.
std::string Filled(const std::string& text, const std::string& detail);

// Writes "knoopspel: " and the translated `english`, `%s` filled with
// `detail`, as one line on stderr.
void Report(const char* english, const std::string& detail = {});

// Flushes standard output; when a write to it failed (a full disk, a closed
// pipe), reports that as one line on stderr. Returns the program's status
// from then on: 0, or 1 after a failed write.
int FinishOutput();

}  // namespace knoopspel
