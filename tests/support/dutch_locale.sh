# Sourced by the checks that read the program in Dutch: makes sure the
# locale nl_NL.UTF-8 exists. The system's when it has it; otherwise made
# with localedef into the folder $1 (kept there for the next run) and
# LOCPATH exported to point at it, so that nothing of the system changes.
dutch_locale() {
  if locale -a 2>/dev/null | grep -qix 'nl_NL\.utf-\?8'; then return 0; fi
  if [ ! -d "$1/nl_NL.UTF-8" ]; then
    mkdir -p "$1"
    localedef -i nl_NL -f UTF-8 "$1/nl_NL.UTF-8" || { echo "cannot make the locale nl_NL.UTF-8" >&2; return 1; }
  fi
  export LOCPATH="$1"
}
