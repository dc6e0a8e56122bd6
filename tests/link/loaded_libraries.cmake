# Runs ldd on each of PROGRAMS and fails when one loads a library matching
# FORBIDDEN. CONTROL is a program that must load such a library (the
# program itself loads terminfo), so that a check that sees nothing fails
# too. SDL is never linked, only opened at run time by the sound and the
# window, so for SDL the configure-time check of the targets is the one that
# counts.
#   cmake -DPROGRAMS=a,b -DCONTROL=c -DFORBIDDEN=regex -P loaded_libraries.cmake
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
function(loaded program out)
  execute_process(COMMAND ldd "${program}" OUTPUT_VARIABLE listing ERROR_VARIABLE problem RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ldd ${program} failed: ${problem}")
  endif()
  string(REGEX MATCHALL "[^\n\t ]+\\.so[^\n\t ]*" libraries "${listing}")
  set(${out} "${libraries}" PARENT_SCOPE)
endfunction()

loaded("${CONTROL}" controlLibraries)
set(controlFound FALSE)
foreach(library ${controlLibraries})
  if(library MATCHES "${FORBIDDEN}")
    set(controlFound TRUE)
  endif()
endforeach()
if(NOT controlFound)
  message(FATAL_ERROR "${CONTROL} loads nothing matching ${FORBIDDEN}: the check cannot see a front end")
endif()

foreach(program ${PROGRAMS})
  loaded("${program}" libraries)
  foreach(library ${libraries})
    if(library MATCHES "${FORBIDDEN}")
      message(FATAL_ERROR "${program} loads ${library}: the core's tests must link neither curses nor SDL")
    endif()
  endforeach()
  message(STATUS "${program}: no front end among ${libraries}")
endforeach()
