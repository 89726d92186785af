#!/usr/bin/env bash
# Installs what is missing, builds, assembles the program folder dist/ and starts Frameweaver
# in it ("./run.sh tonesmith" starts Tonesmith). Without a display it explains the CLIs.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

BUILD=build
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFW_TESTS=OFF > /dev/null
cmake --build "$BUILD" --parallel "$(nproc)"
./scripts/assemble-dist.sh "$BUILD" dist

program=${1:-frameweaver}
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  cat <<MSG
No display is available, so the windows cannot open. The command-line programs work
without one, from the program folder dist/:

  cd dist
  ./frameweaver-cli --help
  ./frameweaver-cli list Demo/demo.fwb
  ./frameweaver-cli output Demo/demo.fwb movie.avi
  ./tonesmith-cli --help
MSG
  exit 0
fi

cd dist
if [[ ! -x "./$program" ]]; then
  echo "$program has no window yet; its command-line program is ./${program}-cli in dist/." >&2
  exit 1
fi
exec "./$program"
