#include "shell/messages.h"

#include <libintl.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace knoopspel {

namespace {

constexpr const char* Domain = "knoopspel";

// The catalogues: beside the program in its build folder, where the build
// compiles them, else in share/locale next to the folder the program is
// installed in (/usr/games/knoopspel reads /usr/share/locale).
std::filesystem::path CatalogueFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = program.parent_path();
  if (std::filesystem::is_directory(folder / "locale", error)) return folder / "locale";
  return folder.parent_path() / "share" / "locale";
}

void OpenCatalogue() {
  // The characters' encoding too: the translation is converted to it.
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  bindtextdomain(Domain, CatalogueFolder().c_str());
}

// Whether the messages are the C locale's own, English, whatever the
// catalogue: their locale is C or POSIX (then even LANGUAGE does not
// count), or C.UTF-8 without LANGUAGE. Then neither the locale nor the
// catalogue need be opened, and --version stays quick.
bool MessagesStayEnglish() {
  const char* messages = "C";
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') {
      messages = value;
      break;
    }
  }
  if (std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0) return true;
  const char* languages = std::getenv("LANGUAGE");
  return std::strncmp(messages, "C.", 2) == 0 && (languages == nullptr || languages[0] == '\0');
}

}  // namespace

const char* Translate(const char* english) {
  static const bool englishOnly = MessagesStayEnglish();
  if (englishOnly) return english;
  static const bool opened = (OpenCatalogue(), true);
  static_cast<void>(opened);
  return dgettext(Domain, english);
}

std::string Filled(const std::string& text, const std::string& detail) {
  std::string result = text;
  const std::size_t at = result.find("%s");
  if (at != std::string::npos) result.replace(at, 2, detail);
  return result;
}

void Report(const char* english, const std::string& detail) {
  std::fprintf(stderr, "knoopspel: %s\n", Filled(Translate(english), detail).c_str());
}

int FinishOutput() {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno != 0 ? errno : EIO;
  if (flushed && std::ferror(stdout) == 0) return 0;
  // Translated first, so that the system's words come in the catalogue's language too.
  const char* problem = Translate("write error: %s");
  std::fprintf(stderr, "knoopspel: %s\n", Filled(problem, std::strerror(error)).c_str());
  return 1;
}

}  // namespace knoopspel
