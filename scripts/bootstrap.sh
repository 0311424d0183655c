#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine, idempotently.
# Debian packages go into the system; what we build (SDL3 for Linux and for Windows)
# and the decoder header go into a cache outside the build tree, keyed by version.
# Quiet when there is nothing to do.
set -euo pipefail

DEPS=${TOLVEK_DEPS:-/opt/tolvek-deps}
SDL_VER=3.2.10
SDL_DEB=3.2.10+ds-1
MA_VER=0.11.22
MA_DEB=0.11.22+dfsg-1
SDL_ORIG_SHA=dede2b1f08d2a7c6c5ec558258de75c846c5e3ea5e5687f8b2f9d896c8467335
SDL_DEBIAN_SHA=455d6dd4e8bfbe44edb963064534d5bfbe005f1574b260c770f3af49df31b80a
MA_SHA=c4f3fa5238814def9604dda97a4b688909ad5b33e5e443b617c376ceea0ddc8b
JOBS=${JOBS:-$(nproc)}

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
say() { echo "bootstrap: $*" >&2; }

PACKAGES=(
  build-essential cmake ninja-build pkgconf dpkg-dev xz-utils ca-certificates debian-archive-keyring
  libasound2-dev libpulse-dev libpipewire-0.3-dev libudev-dev libdbus-1-dev libvulkan-dev
  libx11-dev libxext-dev libxcursor-dev libxfixes-dev libxi-dev libxrandr-dev libxss-dev
  libxkbcommon-dev libwayland-dev wayland-protocols libdecor-0-dev libegl-dev libgl-dev libgles-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev mingw-w64-tools libz-mingw-w64-dev
  zlib1g-dev libstb-dev libgtest-dev libgmock-dev googletest libbenchmark-dev nlohmann-json3-dev
  clang libclang-rt-14-dev
  xvfb xauth mesa-vulkan-drivers glslang-tools spirv-tools spirv-cross xdotool x11-utils x11-apps
  wine wine64
  binutils-m68k-linux-gnu gcc-m68k-linux-gnu z80asm zip unzip
  sox flac lame vorbis-tools
  ccache valgrind clang-format
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${#missing[@]} Debian packages"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq >/dev/null
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

SDL_LINUX=$DEPS/sdl3-$SDL_VER/linux-x64
SDL_WIN=$DEPS/sdl3-$SDL_VER/windows-x64
MA_DIR=$DEPS/miniaudio-$MA_VER
TOOLCHAIN=$(cd "$(dirname "$0")/.." && pwd)/cmake/mingw-w64-x86_64.cmake
WORK=$DEPS/_work

# The private apt that reaches Debian 13's sources without touching the system's own lists.
trixie_apt() {
  local trx=$WORK/trixie-apt uri
  if [ ! -f "$trx/ready" ]; then
    uri=$(grep -hoE '(URIs:|deb) +https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list 2>/dev/null \
          | head -n1 | awk '{print $2}' || true)
    [ -n "$uri" ] || uri=http://deb.debian.org/debian
    $SUDO mkdir -p "$trx/lists/partial" "$trx/cache/archives/partial"
    printf 'deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s trixie main\ndeb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s trixie main\n' \
      "$uri" "$uri" | $SUDO tee "$trx/sources.list" >/dev/null
    $SUDO apt-get $(apt_opts) update -qq >/dev/null
    $SUDO touch "$trx/ready"
  fi
}
apt_opts() {
  local trx=$WORK/trixie-apt
  echo "-o Dir::Etc::sourcelist=$trx/sources.list -o Dir::Etc::sourceparts=- -o Dir::State::Lists=$trx/lists -o Dir::Cache=$trx/cache -o APT::Sandbox::User=root"
}
check_sha() { echo "$2  $1" | sha256sum -c --quiet - >/dev/null 2>&1; }

fetch_sdl_source() {
  local src=$WORK/sdl3-src
  [ -d "$src/sdl3" ] && return
  trixie_apt
  $SUDO mkdir -p "$src"
  ( cd "$src"
    if ! $SUDO apt-get $(apt_opts) source --download-only -qq "libsdl3=$SDL_DEB" >/dev/null 2>&1; then
      [ "${STRICT:-0}" = 1 ] && { say "libsdl3 $SDL_DEB is gone from Debian 13"; exit 1; }
      say "WARNING: libsdl3 $SDL_DEB is no longer served; taking Debian 13's current version"
      $SUDO apt-get $(apt_opts) source --download-only -qq libsdl3 >/dev/null
    else
      check_sha "libsdl3_${SDL_VER}+ds.orig.tar.xz" $SDL_ORIG_SHA || { say "SDL3 source checksum mismatch"; exit 1; }
      check_sha "libsdl3_${SDL_DEB}.debian.tar.xz" $SDL_DEBIAN_SHA || { say "SDL3 source checksum mismatch"; exit 1; }
    fi
    $SUDO dpkg-source -x --no-check libsdl3_*.dsc sdl3 >/dev/null 2>&1
    ls libsdl3_*.dsc | sed 's/^libsdl3_//; s/\.dsc$//' | $SUDO tee DEBIAN_VERSION >/dev/null )
}

build_sdl() {  # $1 = prefix, rest = extra cmake args
  local prefix=$1; shift
  [ -f "$prefix/.done" ] && return
  fetch_sdl_source
  say "building SDL3 into $prefix"
  local b; b=$(mktemp -d "${TMPDIR:-/tmp}/sdl3-build.XXXXXX")
  cmake -S "$WORK/sdl3-src/sdl3" -B "$b" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_TEST_LIBRARY=OFF -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF \
    "$@" >"$b.log" 2>&1 || { tail -n 40 "$b.log"; exit 1; }
  ninja -C "$b" -j"$JOBS" >>"$b.log" 2>&1 || { tail -n 40 "$b.log"; exit 1; }
  $SUDO ninja -C "$b" install >>"$b.log" 2>&1 || { tail -n 40 "$b.log"; exit 1; }
  $SUDO cp "$WORK/sdl3-src/DEBIAN_VERSION" "$prefix/DEBIAN_VERSION"
  $SUDO touch "$prefix/.done"
  rm -rf "$b" "$b.log"
}

fetch_miniaudio() {
  [ -f "$MA_DIR/include/miniaudio.h" ] && return
  trixie_apt
  local d; d=$(mktemp -d)
  ( cd "$d"
    if ! apt-get $(apt_opts) download -qq "libminiaudio-dev=$MA_DEB" >/dev/null 2>&1; then
      [ "${STRICT:-0}" = 1 ] && { say "libminiaudio-dev $MA_DEB is gone from Debian 13"; exit 1; }
      say "WARNING: libminiaudio-dev $MA_DEB is no longer served; taking Debian 13's current version"
      apt-get $(apt_opts) download -qq libminiaudio-dev >/dev/null
    else
      check_sha "libminiaudio-dev_${MA_DEB}_all.deb" $MA_SHA || { say "miniaudio checksum mismatch"; exit 1; }
    fi
    dpkg-deb -x libminiaudio-dev_*_all.deb x )   # extract only: never installed into the system
  $SUDO mkdir -p "$MA_DIR/include"
  $SUDO cp "$d/x/usr/include/miniaudio.h" "$MA_DIR/include/"
  ls "$d"/libminiaudio-dev_*_all.deb | sed 's/.*libminiaudio-dev_//; s/_all.deb//' | $SUDO tee "$MA_DIR/DEBIAN_VERSION" >/dev/null
  rm -rf "$d"
}

build_sdl "$SDL_LINUX" -DSDL_SHARED=ON -DSDL_STATIC=OFF \
  -DSDL_X11=ON -DSDL_WAYLAND=ON -DSDL_VULKAN=ON -DSDL_OFFSCREEN=ON -DSDL_DUMMYVIDEO=ON -DSDL_KMSDRM=OFF \
  -DSDL_ALSA=ON -DSDL_PULSEAUDIO=ON -DSDL_PIPEWIRE=ON -DSDL_DUMMYAUDIO=ON -DSDL_DISKAUDIO=ON -DSDL_JACK=OFF -DSDL_SNDIO=OFF \
  -DSDL_IBUS=OFF -DSDL_LIBURING=OFF -DSDL_DEPS_SHARED=ON
fetch_miniaudio
if [ "${TOLVEK_NO_WINDOWS:-0}" != 1 ]; then
  build_sdl "$SDL_WIN" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_RENDER_D3D=OFF -DSDL_RENDER_D3D11=OFF -DSDL_RENDER_D3D12=OFF
fi
