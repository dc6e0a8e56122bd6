# Turns a PSF1 console font into a C++ source with its glyphs as an array.
#   cmake -DFONT=<file.psf.gz> -DOUTPUT=<file.cpp> -P font_to_cpp.cmake
# PSF1: magic 36 04, a mode byte, the bytes per glyph; then the glyphs. Only
# fonts of 8 x 16 glyphs are taken. Runs on the build machine, whatever the
# target, so the browser build gets the same glyphs.
if(NOT FONT OR NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DFONT=<file.psf.gz> -DOUTPUT=<file.cpp> -P font_to_cpp.cmake")
endif()
if(NOT EXISTS "${FONT}")
  message(FATAL_ERROR "console font ${FONT} not found: install the console-data package (scripts/setup does)")
endif()

set(unpacked "${OUTPUT}.psf")
if(FONT MATCHES "\\.gz$")
  execute_process(COMMAND gzip -dc "${FONT}" OUTPUT_FILE "${unpacked}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not unpack ${FONT}")
  endif()
else()
  configure_file("${FONT}" "${unpacked}" COPYONLY)
endif()
file(READ "${unpacked}" hex HEX)
file(REMOVE "${unpacked}")

string(SUBSTRING "${hex}" 0 8 header)
if(NOT header MATCHES "^3604..10$")
  message(FATAL_ERROR "${FONT} is not a PSF1 font of 8 x 16 glyphs (header ${header})")
endif()
set(glyphBytes 16)
math(EXPR needed "(4 + 256 * ${glyphBytes}) * 2")
string(LENGTH "${hex}" length)
if(length LESS needed)
  message(FATAL_ERROR "${FONT} is too short for 256 glyphs")
endif()

set(body "")
foreach(code RANGE 255)
  math(EXPR start "(4 + ${code} * ${glyphBytes}) * 2")
  string(SUBSTRING "${hex}" ${start} 32 glyph)
  string(REGEX REPLACE "(..)" "0x\\1," glyph "${glyph}")
  string(APPEND body "    {${glyph}},  // ${code}\n")
endforeach()

file(WRITE "${OUTPUT}"
"// Generated from ${FONT} by src/render/font_to_cpp.cmake; do not edit.
#include \"render/console_font.h\"

namespace knoopspel {

constexpr std::uint8_t ConsoleFont[256][GlyphHeight] = {
${body}};

}  // namespace knoopspel
")
