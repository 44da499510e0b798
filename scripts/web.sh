#!/usr/bin/env bash
# Builds Swish for the web into build/web/dist/, a static site (tools/web_package.py: content-
# hashed names, brotli and gzip copies, manifest, icons, offline worker), from the same sources
# as the window build. Bullet has no web package, so Debian's bullet source
# package is fetched and built once into build/web/bullet/ (kept, not fetched again).
#
#   scripts/web.sh                   build
#   scripts/web.sh --serve [ADDR]    build, then serve dist/ on ADDR (default 127.0.0.1:8080;
#                                    e.g. 0.0.0.0:8080 for a phone on the same network)
set -euo pipefail
cd "$(dirname "$0")/.."

serve=""
case "${1:-}" in
  "") ;;
  --serve) serve="${2:-127.0.0.1:8080}" ;;
  *) echo "usage: scripts/web.sh [--serve [ADDRESS[:PORT]]]" >&2; exit 2 ;;
esac

scripts/deps.sh --web
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi

root=build/web
mkdir -p "$root"
# Emscripten's JavaScript optimiser needs Debian's acorn, which lives outside Node's default path.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))  # a shared machine
start=$(date +%s)

# --- Bullet from Debian's source package ----------------------------------------------------
bullet="$root/bullet"
# Bullet is most of a frame's work: built for speed, with WebAssembly's 128-bit lanes for its
# loops and as link-time bitcode, so the game's calls into it inline across the boundary (the
# game is built the same way, cmake/Web.cmake). Other flags than the last build's rebuild it.
bullet_flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=-msimd128 -flto" "-DCMAKE_C_FLAGS=-msimd128 -flto")
if [[ ! -f "$bullet/install/lib/libBulletDynamics.a" || "$(cat "$bullet/install/flags" 2>/dev/null)" != "${bullet_flags[*]}" ]]; then
  if [[ ! -f "$bullet/src/CMakeLists.txt" ]]; then
    if ! apt-cache showsrc bullet 2>/dev/null | grep -q '^Package: bullet'; then
      src_list=/etc/apt/sources.list.d/swish-deb-src.sources
      if [[ ! -f "$src_list" ]]; then
        printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: bookworm" \
          "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
          $SUDO tee "$src_list" >/dev/null
      fi
      $SUDO apt-get update -qq
    fi
    rm -rf "$bullet/fetch" && mkdir -p "$bullet/fetch"
    echo "swish: fetching Debian's bullet source package" >&2
    (cd "$bullet/fetch" && apt-get source -qq bullet 2>&1 | grep -v '^dpkg-source: info\|unsandboxed' || true)
    rm -rf "$bullet/src"
    mv "$bullet"/fetch/bullet-*/ "$bullet/src"
    rm -rf "$bullet/fetch"
  fi
  echo "swish: building Bullet for the web" >&2
  rm -rf "$bullet/build" "$bullet/install"  # a cached CMAKE_CXX_FLAGS would outlive a change
  emcmake cmake -S "$bullet/src" -B "$bullet/build" -G Ninja "${bullet_flags[@]}" \
    -DCMAKE_INSTALL_PREFIX="$PWD/$bullet/install" -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF \
    -DBUILD_CLSOCKET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DUSE_GLUT=OFF -DINSTALL_LIBS=ON \
    -DINSTALL_CMAKE_FILES=OFF >/dev/null
  cmake --build "$bullet/build" -j "$jobs" --target BulletDynamics BulletCollision LinearMath >/dev/null
  for lib in LinearMath BulletCollision BulletDynamics; do
    cmake --install "$bullet/build/src/$lib" >/dev/null
  done
  cp "$bullet"/src/src/btBullet{Dynamics,Collision}Common.h "$bullet/install/include/bullet/"
  echo "${bullet_flags[*]}" > "$bullet/install/flags"
fi

# --- header-only libraries, seen from the web toolchain --------------------------------------
# Adding /usr/include itself would put glibc's headers before emscripten's, so only these folders.
inc="$root/include"
mkdir -p "$inc"
for d in nlohmann CLI; do ln -sfn "/usr/include/$d" "$inc/$d"; done
for h in stb_truetype.h stb_image_write.h; do ln -sfn "/usr/include/stb/$h" "$inc/$h"; done

# --- the game --------------------------------------------------------------------------------
emcmake cmake -S . -B "$root/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSWISH_TESTS=OFF -DSWISH_BENCH=OFF -DSWISH_WEB_BULLET="$PWD/$bullet/install" \
  -DSWISH_WEB_INCLUDE="$PWD/$inc" -DSWISH_WEB_OUT="$PWD/$root/out" -DSWISH_WEB_DIST="$PWD/$root/dist" >/dev/null
cmake --build "$root/game" -j "$jobs" --target swish_web_dist
echo "swish: web build in $root/dist ($(( $(date +%s) - start )) s)" >&2

if [[ -n "$serve" ]]; then
  [[ "$serve" == *:* ]] || serve="$serve:8080"
  echo "swish: serving (Ctrl-C stops)" >&2
  exec python3 tools/web_serve.py "$root/dist" "$serve"
fi
