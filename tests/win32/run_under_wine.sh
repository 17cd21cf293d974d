#!/usr/bin/env bash
# Runs a cross-compiled Windows test under wine on a virtual X display.
#   run_under_wine.sh prefix             prepares WINEPREFIX (slow the first time)
#   run_under_wine.sh run PROGRAM.exe    runs PROGRAM.exe in it; its exit code
# A missing package is named; the prefix step then leaves the failing to the
# test, so that the test itself says what is missing.
set -uo pipefail

missing_package() {
  if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    echo "g++-mingw-w64-x86-64-posix (the mingw-w64 compiler that builds the Windows test)"
  elif ! command -v wine >/dev/null; then
    echo "wine (the wine command)"
  elif [ ! -x /usr/lib/wine/wine64 ] && ! command -v wine64 >/dev/null; then
    echo "wine64 (wine for 64-bit programs)"
  elif ! command -v xvfb-run >/dev/null; then
    echo "xvfb (the virtual display wine draws on)"
  fi
}

# A search for a free display that starts apart from the other tests'
# xvfb-run, so that two starting at once rarely race for one number.
virtual_display() {
  xvfb-run -a -n $((200 + $$ % 500)) -s "-screen 0 1280x1024x24" "$@"
}

mode="${1:-}"
missing="$(missing_package)"
case "$mode" in
prefix)
  if [ -n "$missing" ]; then
    echo "missing package $missing: the wine prefix is not prepared"
    exit 0
  fi
  mkdir -p "$WINEPREFIX"
  # wineboot may return before the prefix is written; wineserver -w waits.
  virtual_display wine wineboot --init && wineserver -w
  ;;
run)
  program="${2:?run needs a program}"
  if [ -n "$missing" ]; then
    echo "missing package $missing; scripts/test installs it" >&2
    exit 1
  fi
  if [ ! -f "$program" ]; then
    echo "$program was not built: configure the build again now that g++-mingw-w64-x86-64-posix is installed" >&2
    exit 1
  fi
  virtual_display wine "$program"
  status=$?
  wineserver -w
  exit $status
  ;;
*)
  echo "usage: run_under_wine.sh prefix | run PROGRAM.exe" >&2
  exit 2
  ;;
esac
