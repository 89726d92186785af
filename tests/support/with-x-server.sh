#!/usr/bin/env bash
# with-x-server.sh COMMAND [ARGUMENT...]: runs the command under an X server of its own (Xvfb,
# one 1280x1024 screen of 24-bit colour) and ends the server with it; the command's exit status
# is the script's. The server picks a free display by itself (-displayfd), so that any number
# of these run at once without two of them taking the same one, and it lets in only clients
# that hold this run's cookie.
set -euo pipefail

if (($# == 0)); then
  echo "usage: $0 COMMAND [ARGUMENT...]" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/x-server.XXXXXX")
server=
end_server() {
  if [[ -n $server ]]; then
    kill "$server" 2> /dev/null || true
    wait "$server" 2> /dev/null || true
  fi
  rm -rf "$work"
}
trap end_server EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The server reads its cookies before it has chosen its display, and takes every cookie of its
# file whatever display the entry names; the clients' file names the display once it is known.
cookie=$(mcookie)
touch "$work/server" "$work/client"
xauth -q -f "$work/server" add :0 . "$cookie"
mkfifo "$work/display"
Xvfb -displayfd 3 -auth "$work/server" -screen 0 1280x1024x24 -nolisten tcp \
  3> "$work/display" > "$work/server.log" 2>&1 &
server=$!
# The display number comes once the server accepts connections; nothing comes when it fails.
if ! read -r -t 60 display < "$work/display" || [[ ! $display =~ ^[0-9]+$ ]]; then
  echo "$0: the X server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
export XAUTHORITY=$work/client
xauth -q -f "$XAUTHORITY" add ":$display" . "$cookie"
export DISPLAY=":$display"

status=0
"$@" || status=$?
exit "$status"
