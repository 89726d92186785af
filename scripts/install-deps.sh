#!/usr/bin/env bash
# Installs, by Debian package name, everything the build, the programs and the tests need.
# Safe to run again: packages already present are skipped without touching apt.
set -euo pipefail

PACKAGES=(
  # build
  g++ cmake ninja-build pkg-config
  # the test build: clang with libFuzzer and its sanitizers, the launcher that gives its
  # literals their code page 932 bytes (python3), and lld, which links the sanitizer builds'
  # test programs in a fraction of ld's time
  clang libclang-rt-14-dev python3 lld
  # libraries
  qt6-base-dev libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
  libjpeg62-turbo-dev libpng-dev libgif-dev libfreetype-dev libcurl4-openssl-dev
  libasound2-dev libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev libqrencode-dev
  # fwservice past one machine: Redis as job queue and index (the server for the tests too)
  libhiredis-dev redis-server
  # photos: HEIF/HEIC and AVIF (Debian's libheif carries the dav1d and aom decoders), WebP,
  # colour profiles
  libheif-dev libwebp-dev liblcms2-dev
  # run time (Qt's own dialogs in Japanese)
  fonts-ipafont-gothic lame qt6-translations-l10n
  # readers used by the tests (djpeg and cjpeg come with libjpeg-turbo-progs)
  ffmpeg zbar-tools sox libjpeg-turbo-progs
  # photo fixtures of the tests and the bench: EXIF tags, HEIC/AVIF and WebP encoders,
  # profile conversion and the free ICC profiles
  libimage-exiftool-perl libheif-examples webp imagemagick icc-profiles-free
  # a session bus of a test's own, for what the desktop's dock reads
  dbus-daemon
  # the speed comparisons in bench/ measure peak memory with GNU time
  time
  # the browser that plays the MP4 and WebM outputs in the tests
  chromium
  # window tests through a real X server, with a window manager as on a desktop
  xvfb xauth xdotool openbox x11-utils
  # the installation and its .deb: CPack's dependency finder, and the desktop's own readers
  # of what is installed (entries, MIME types and their handlers, the SVG icons, the package)
  dpkg-dev file desktop-file-utils xdg-utils shared-mime-info libfile-mimeinfo-perl librsvg2-bin lintian
)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
