# Shared by scripts/run and scripts/test: the Debian packages, the engine's
# Python environment and the build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="$ROOT/build"

# What building and running the app needs (scripts/run)...
PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-websockets-dev qt6-svg-dev qt6-image-formats-plugins qcoro-qt6-dev
  libmpv-dev zlib1g-dev
  ffmpeg yt-dlp python3 python3-venv python3-telethon python3-aiohttp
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

# The backend stand-in (local_backend/server.py) as the app's default backend,
# unless VELMO_BACKEND_URL names one (environment or CMake cache). It stops
# when this script ends: its standard input closes with the script.
start_local_backend() {
  if [ -n "${VELMO_BACKEND_URL+set}" ] \
      || grep -q '^VELMO_BACKEND_URL:[A-Z]*=..*' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
    return 0
  fi
  local dir="$BUILD_DIR/local_backend"
  mkdir -p "$dir"
  local key token
  key="$(/usr/bin/python3 -c 'import secrets, string; a = string.ascii_letters + string.digits + "_"; print("sb_publishable_" + "".join(secrets.choice(a) for _ in range(31)))')"
  token="$(/usr/bin/python3 -c 'import secrets; print(secrets.token_urlsafe(24))')"
  local parent=$$
  /usr/bin/python3 "$ROOT/local_backend/server.py" "--key=$key" "--admin-token=$token" \
    --db "$dir/rows.sqlite" --files-dir "$dir/files" --exit-with-stdin \
    < <(while kill -0 "$parent" 2>/dev/null; do sleep 1; done) \
    > "$dir/stdout" 2> "$dir/server.log" &
  local pid=$! port=""
  for _ in $(seq 1 200); do
    port="$(sed -n '1s/^{"port": \([0-9]*\)}$/\1/p' "$dir/stdout" 2>/dev/null)"
    [ -n "$port" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$port" ]; then
    echo "The backend stand-in did not start (see $dir/server.log)" >&2
    return 1
  fi
  (umask 077; printf '{"port": %s, "key": "%s", "admin_token": "%s", "pid": %s}\n' \
    "$port" "$key" "$token" "$pid" > "$BUILD_DIR/local_backend.json")
  local base="http://127.0.0.1:$port"
  export VELMO_BACKEND_URL="$base" VELMO_BACKEND_KEY="$key" VELMO_UPDATE_HOST="$base" \
    VELMO_DOWNLOAD_HOST="$base/files" VELMO_FALLBACK_CONFIG_URL="$base/app_config.json"
  local n
  for n in 1 2 3 4; do export "VELMO_IP_SERVICE_$n=$base/ip/$n"; done
  LOCAL_BACKEND_PID=$pid
  echo "Backend stand-in on $base (admin API: see build/local_backend.json)"
}
