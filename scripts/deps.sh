#!/usr/bin/env bash
# Installs the Debian packages Swish builds and tests with, only those missing
# (--web: also what the web build needs; --test: everything the tests need).
# Uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libbullet-dev nlohmann-json3-dev libcli11-dev
  libglfw3-dev libgl-dev libopenal-dev libstb-dev fonts-dejavu-core fonts-bebas-neue fonts-inter
  libgtest-dev libgmock-dev libbenchmark-dev
)
web=(emscripten nodejs python3 python3-fonttools brotli dpkg-dev)
case "${1:-}" in
  --test)
    # The window tests run on Mesa's software renderer under a virtual X server.
    packages+=(xvfb xauth libgl1-mesa-dri)
    # The fuzz harnesses (scripts/fuzz.sh) need clang and its libFuzzer runtime.
    packages+=(clang libclang-rt-dev)
    # The web build is tested in headless Chromium, driven from Node.
    packages+=("${web[@]}" chromium)
    command -v npm >/dev/null || packages+=(npm)
    ;;
  --web) packages+=("${web[@]}") ;;  # emscripten, Node for its optimiser, the font subsetter
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
echo "swish: installing ${missing[*]}" >&2
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
