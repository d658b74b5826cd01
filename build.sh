#!/usr/bin/env bash
# Orbelline Pro: set up, build, run and test on Debian 12.
#
#   ./build.sh run    install what is missing, build, start Orbelline Pro
#                     (./build.sh run orbelline-classic starts its classic
#                     edition, ./build.sh run tidepost starts Tidepost)
#   ./build.sh test   install what is missing, build with sanitizers, run every test
#
# Both are idempotent: packages already installed and an unchanged tree cost
# only a few seconds.
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD
jobs=$(nproc 2>/dev/null || echo 2)

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite libsqlite3-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation xvfb xauth poppler-utils imagemagick openbox
  # what the tests drive or read: the pointer and windows on a virtual
  # display, and a locale whose numbers have a decimal comma (de_DE.UTF-8)
  xdotool locales-all
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# The build downloads Debian's stellarium-data once (for the Moon map and the
# feature names); apt needs its package lists for that.
ensure_data_source() {
  local share=${XDG_CACHE_HOME:-$HOME/.cache}/orbelline/usr/share/stellarium
  if [ -f "$share/textures/moon_4k.jpg" ] && [ -f "$share/data/nomenclature.dat" ]; then
    return
  fi
  if ! apt-cache show stellarium-data >/dev/null 2>&1; then
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
  fi
}

configure() {  # $1 build dir, rest: cmake options
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$top" -B "$dir" -G Ninja "$@"
  fi
}

case "${1:-}" in
  run)
    program=${2:-orbelline}
    case "$program" in
      orbelline|orbelline-classic|tidepost) ;;
      *) echo "Unknown program: $program (orbelline, orbelline-classic or tidepost)"; exit 2 ;;
    esac
    install_missing
    ensure_data_source
    configure build/release -DCMAKE_BUILD_TYPE=Release -DORB_BUILD_TESTS=OFF
    cmake --build build/release -j "$jobs"
    exec "build/release/bin/$program"
    ;;
  test)
    install_missing
    ensure_data_source
    configure build/test -DCMAKE_BUILD_TYPE=Debug -DORB_SANITIZE=ON
    cmake --build build/test -j "$jobs"
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/support/lsan.supp:print_suppressions=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    cd build/test
    exec ctest -j "$jobs" --output-on-failure --no-tests=error
    ;;
  *)
    sed -n '2,11p' "$0"
    exit 2
    ;;
esac
