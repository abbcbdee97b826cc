#!/usr/bin/env bash
# Installs the Debian packages of the named groups, each command of the Makefile asking for its own:
#   run   building the game, its resources and the command server, and playing (`make run`)
#   web   the browser build (`make web`)
#   test  everything else the suite uses (`make test`, which also takes run and web)
# `setup-deps.sh GROUP...`; with no group, all of them. `setup-deps.sh --list GROUP...` prints the packages of
# the groups, one a line; `--size GROUP...` what installing them would add to this machine (apt's simulation,
# with Installed-Size and Size summed over the packages it would add); neither installs anything. Idempotent and non-interactive: it asks apt only for what is
# missing, does nothing when all is there, and keeps apt's output in SETUP_LOG (default build/setup-deps.log),
# shown when it fails.
set -euo pipefail
cd "$(dirname "$0")/.."

# Configuring the tree reads all of it, so the run group holds what any part needs to configure: the JNI
# headers and javac (the game is also the library a Java VM loads) and GoogleTest's headers.
run=(
    cmake make g++ pkg-config
    libsdl2-dev libsdl2-mixer-dev
    libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
    libpng-dev zlib1g-dev libdeflate-dev libcurl4-openssl-dev
    openjdk-17-jdk-headless
    nlohmann-json3-dev libfreetype-dev fonts-dejavu-core
    librsvg2-bin sox lame
    libsqlite3-dev libssl-dev libmicrohttpd-dev libpq-dev prometheus-cpp-dev
    libgtest-dev libgmock-dev
)

# Emscripten with the parser its optimizer loads, Node and npm (a Node from elsewhere may bring its own npm).
web=(emscripten node-acorn)
command -v node > /dev/null || web+=(nodejs)
command -v npm > /dev/null || web+=(npm)

# The servers the store and cluster tests start (with openssl for the TLS test's certificates and iproute2
# for the failover test's hosts), an X server for the windowed tests, valgrind, the browser
# that plays the page, the checkers of the packages and their metadata (systemd-analyze for the server's
# unit, strace for its system calls, curl to ask the unpacked server), the formatter, Python for the menu
# art's check, the Prometheus text parser that reads the server's /metrics, the benchmarks' library and
# charts, and nginx, which the server's accepting is measured against.
test=(
    postgresql haproxy openssl iproute2 python3-prometheus-client
    xvfb xauth
    valgrind
    chromium
    desktop-file-utils appstream dpkg-dev groff-base lintian libxml2-utils
    systemd strace curl
    clang-format python3
    libbenchmark-dev gnuplot-nox nginx-light
)

# The groups that come with a group: the suite builds and plays the page too.
declare -A with=([run]="run" [web]="run web" [test]="run web test")

mode=install
if [[ ${1:-} == --list || ${1:-} == --size ]]; then
    mode=${1#--}
    shift
fi
groups=("$@")
((${#groups[@]} > 0)) || groups=(test)

declare -A wanted=()
packages=()
for group in "${groups[@]}"; do
    if [[ -z ${with[$group]:-} ]]; then
        echo "setup-deps: no group '$group' (run, web or test)" >&2
        exit 2
    fi
    for part in ${with[$group]}; do
        declare -n members=$part
        for p in "${members[@]}"; do
            if [[ -z ${wanted[$p]:-} ]]; then
                wanted[$p]=1
                packages+=("$p")
            fi
        done
        unset -n members
    done
done

case $mode in
    list)
        printf '%s\n' "${packages[@]}"
        exit 0
        ;;
    size)
        # New packages only ("Inst NAME (VERSION ...)"; an upgrade shows its old version in brackets).
        mapfile -t added < <(apt-get -s install --no-install-recommends "${packages[@]}" |
            awk '$1 == "Inst" && $3 !~ /^\[/ {print $2}')
        if ((${#added[@]} == 0)); then
            echo "${groups[*]}: nothing to install"
            exit 0
        fi
        apt-cache show --no-all-versions "${added[@]}" |
            awk -v what="${groups[*]}" -v n="${#added[@]}" '
                /^Installed-Size:/ {installed += $2}
                /^Size:/ {download += $2}
                END {printf "%s: %d packages, %.0f MiB installed, %.0f MiB downloaded\n", what, n,
                     installed / 1024, download / 1048576}'
        exit 0
        ;;
esac

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2> /dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

log=${SETUP_LOG:-build/setup-deps.log}
mkdir -p "$(dirname "$log")"
echo "setup-deps: installing ${#missing[@]} packages for ${groups[*]} (${missing[*]}); apt's output goes to $log"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
if ! { "${sudo[@]}" apt-get update -qq && "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } \
    > "$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "setup-deps: apt-get failed; its whole output is in $log" >&2
    exit 1
fi
echo "setup-deps: installed"
