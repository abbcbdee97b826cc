#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quarvel need.
# Idempotent and non-interactive: it asks apt only for what is missing, and does nothing when all is there.
set -euo pipefail

packages=(
    cmake make g++ pkg-config
    libsdl2-dev libsdl2-mixer-dev
    libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
    libpng-dev zlib1g-dev libdeflate-dev libcurl4-openssl-dev
    libsqlite3-dev libssl-dev libmicrohttpd-dev
    libpq-dev postgresql haproxy
    libgtest-dev libgmock-dev libbenchmark-dev
    openjdk-17-jdk-headless
    xvfb xauth
    nlohmann-json3-dev libfreetype-dev fonts-dejavu-core
    librsvg2-bin sox lame
    valgrind
    gnuplot-nox
    desktop-file-utils appstream dpkg-dev groff-base
    lintian libxml2-utils
)

# The browser build and its test: Emscripten with the parser its optimizer loads, Chromium, Node and npm
# (a Node from elsewhere may bring its own npm).
packages+=(emscripten node-acorn chromium)
command -v node > /dev/null || packages+=(nodejs)
command -v npm > /dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "setup-deps: installing ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
