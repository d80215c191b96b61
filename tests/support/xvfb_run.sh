#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, a drop-in for `xvfb-run -a -s ARGS COMMAND`.
# Xvfb picks a free display number itself (-displayfd), so suites running side by side on one
# machine never race for a number the way `xvfb-run -a` does.
set -euo pipefail

screen=(-screen 0 1280x1024x24)
while [ $# -gt 0 ]; do
  case "$1" in
    -a) shift ;;
    -s) read -r -a screen <<<"$2"; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: xvfb_run.sh [-a] [-s SERVERARGS] COMMAND..." >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null; then
  echo "xvfb_run.sh: Xvfb is not installed (Debian package xvfb)" >&2
  exit 127
fi

folder=$(mktemp -d)
Xvfb -displayfd 3 "${screen[@]}" -nolisten tcp 3>"$folder/display" 2>"$folder/log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$folder"' EXIT

for _ in $(seq 300); do
  [ -s "$folder/display" ] && break
  if ! kill -0 "$server" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ ! -s "$folder/display" ]; then
  echo "xvfb_run.sh: Xvfb did not start:" >&2
  cat "$folder/log" >&2
  exit 1
fi

# No `exec`: the trap must stop the server once the command is done.
status=0
DISPLAY=":$(head -n1 "$folder/display")" "$@" || status=$?
exit "$status"
