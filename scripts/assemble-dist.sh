#!/usr/bin/env bash
# Assembles the ready program folder from a build: the programs, their data files and a demo
# show. Usage: assemble-dist.sh BUILD_DIR DIST_DIR
set -euo pipefail
build=$1
dist=$2
mkdir -p "$dist"
for program in frameweaver frameweaver-cli tonesmith tonesmith-cli reelpress fwservice; do
  if [[ -x "$build/bin/$program" ]]; then
    cp -f "$build/bin/$program" "$dist/"
  fi
done
# Data files made at build time by the project's own code land in the build's dist-data/.
if [[ -d "$build/dist-data" ]]; then
  cp -rf "$build/dist-data/." "$dist/"
fi
# The demo project names its pictures and sounds by full path, so it is made in place.
if [[ -x "$build/bin/fw-make-demo" ]]; then
  "$build/bin/fw-make-demo" "$dist/Demo"
fi
