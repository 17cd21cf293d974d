# Shared by scripts/run and scripts/test: the Debian packages, the engine's
# Python environment and the build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="$ROOT/build"

# What building and running the app needs (scripts/run)...
PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-websockets-dev qt6-svg-dev qcoro-qt6-dev
  libmpv-dev zlib1g-dev
  ffmpeg yt-dlp python3 python3-venv python3-telethon
  fonts-noto-ui-core fonts-noto-color-emoji
  libgl1-mesa-dri dbus libnotify-bin
)
# ...and what only the tests need (scripts/test): a virtual display, and the
# Windows host's cross build run under wine.
TEST_PACKAGES=(
  xvfb xauth xdotool
  g++-mingw-w64-x86-64-posix wine wine64
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# install_packages [package...]: those of the list that are missing.
install_packages() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# The engine runs on Debian's own python3, which sees Debian's yt_dlp and telethon.
prepare_engine_venv() {
  local venv="$ROOT/desktop_engine/.venv"
  if [ ! -x "$venv/bin/python3" ]; then
    /usr/bin/python3 -m venv --system-site-packages "$venv"
  fi
}

# build [target...]: the named targets, or everything when none is named.
build() {
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build "$BUILD_DIR" -j "$(nproc)" "${targets[@]}"
}

# prepare [target...]: packages, the engine's venv, then the build. Naming
# targets (scripts/run) leaves out the tests' packages too.
prepare() {
  if [ $# -gt 0 ]; then
    install_packages "${PACKAGES[@]}"
  else
    install_packages "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  fi
  prepare_engine_venv
  build "$@"
}
