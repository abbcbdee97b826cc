#!/usr/bin/env bash
# The browser build. `web.sh build NATIVE OUT JOBS` builds the page into OUT (default build-web): the npm
# packages at their locked versions (fflate for the page, puppeteer-core for its test), the resources in the
# native build NATIVE (its content tools run natively), then the game through emcmake. `web.sh test ...`
# builds it and plays it in headless Chromium (web/browser-test.js); without Emscripten, Chromium or Node it
# says so in one line and skips. `web.sh bench ...` measures the page against the native headless host;
# `web.sh soak ...` watches its memory over a long session (web/browser-soak.js).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-build}
native=$(realpath -m "${2:-build}")
out=$(realpath -m "${3:-build-web}")
jobs=${4:-$(nproc)}

# Debian's Emscripten finds the parser its JavaScript optimizer loads here.
export NODE_PATH=/usr/share/nodejs:$out/npm/node_modules

missing=()
for tool in emcc emcmake node npm; do
    command -v "$tool" > /dev/null || missing+=("$tool")
done
chromium=$(command -v chromium || command -v chromium-browser || true)
if [[ $mode != build && -z $chromium ]]; then
    missing+=(chromium)
fi
if ((${#missing[@]} > 0)); then
    if [[ $mode == build ]]; then
        echo "web: missing ${missing[*]} (make setup installs them)" >&2
        exit 2
    fi
    echo "web: skipped, no ${missing[*]} on this machine"
    exit 77
fi

# npm ci only when the lock file differs from the one installed: a clean install takes a while.
mkdir -p "$out/npm"
if ! cmp -s web/package-lock.json "$out/npm/installed-lock.json"; then
    cp web/package.json web/package-lock.json "$out/npm/"
    (cd "$out/npm" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    cp web/package-lock.json "$out/npm/installed-lock.json"
fi

cmake --build "$native" --target quarvel_resources -j "$jobs" > /dev/null
# emcmake names the command it runs on stderr: the log keeps that, and shows it all when configuring fails.
if ! emcmake cmake -S web -B "$out/cmake" -DQUARVEL_WEB_RESOURCES="$native/res" -DQUARVEL_WEB_SITE="$out" \
    -DQUARVEL_FFLATE="$out/npm/node_modules/fflate/umd/index.js" > "$out/configure.log" 2>&1; then
    cat "$out/configure.log" >&2
    exit 1
fi
cmake --build "$out/cmake" -j "$jobs"

case $mode in
    build)
        echo "web: the page is in $out (make serve-web serves it)"
        ;;
    test | bench | soak)
        cmake --build "$native" --target quarvel -j "$jobs" > /dev/null
        profile=$(mktemp -d)
        trap 'rm -rf "$profile"' EXIT
        node "web/browser-$mode.js" "$out" "$native/quarvel" "$chromium" "$profile"
        ;;
    *)
        echo "web: no mode '$mode' (build, test, bench or soak)" >&2
        exit 2
        ;;
esac
