#include "shell/messages.h"

#include <libintl.h>

#include <clocale>
#include <cstdio>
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

}  // namespace

const char* Translate(const char* english) {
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

}  // namespace knoopspel
