#!/usr/bin/env bash
# The browser build. `web.sh build NATIVE OUT JOBS` builds the page into OUT (default build-web): the npm
# packages at their locked versions (fflate for the page, puppeteer-core for its test), the resources in the
# native build NATIVE (its content tools run natively), then the game through emcmake. `web.sh test ...`
# builds it and plays it in headless Chromium (web/browser-test.js); without Emscripten, Chromium or Node it
# says so in one line and skips. `web.sh bench ...` measures the page against the native headless host;
# `web.sh soak ...` watches its memory over a long session (web/browser-soak.js).
# `web.sh run NATIVE OUT JOBS PORT` builds it and plays it online: the tree's command server on free
# loopback ports, its database in OUT/run-data, and the page on PORT with its commands carried there.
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
if [[ $mode != build && $mode != run && -z $chromium ]]; then
    missing+=(chromium)
fi
if ((${#missing[@]} > 0)); then
    if [[ $mode == build || $mode == run ]]; then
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
        # The test plays online against the tree's own command server.
        targets=(quarvel)
        [[ $mode == test ]] && targets+=(quarvel-server)
        cmake --build "$native" --target "${targets[@]}" -j "$jobs" > /dev/null
        profile=$(mktemp -d)
        trap 'rm -rf "$profile"' EXIT
        node "web/browser-$mode.js" "$out" "$native/quarvel" "$chromium" "$profile"
        ;;
    run)
        port=${5:-8080}
        server="$native/server/quarvel-server"
        cmake --build "$native" --target quarvel-server -j "$jobs" > /dev/null
        data="$out/run-data"
        mkdir -p "$data"
        db="$data/server.db" log="$data/server.log"
        if "$server" --db "$db" note list 2>&1 | grep -q '^no notes'; then
            "$server" --db "$db" note add "Welcome! This note came from the command server beside the page." > /dev/null
        fi
        "$server" --db "$db" serve --ports 0,0 > "$log" 2>&1 &
        server_pid=$!
        trap 'kill "$server_pid" 2> /dev/null || true; wait "$server_pid" 2> /dev/null || true' EXIT
        ports=
        for _ in $(seq 100); do
            ports=$(grep -o 'ad=[0-9]* user=[0-9]*' "$log" || true)
            [[ -n "$ports" ]] && break
            sleep 0.05
        done
        if [[ -z "$ports" ]]; then
            echo "web: the command server did not start (see $log)" >&2
            exit 1
        fi
        ad=${ports#ad=}
        ad=${ad%% *}
        user=${ports##*user=}
        echo "web: command server on 127.0.0.1 (ad=$ad user=$user), database $db, log $log"
        # In the foreground, so that Ctrl+C ends the page's server and then, on the way out, the command server.
        node web/serve.js "$out" "$port" --server 127.0.0.1 --server-ports "$ad,$user"
        ;;
    *)
        echo "web: no mode '$mode' (build, test, bench, soak or run)" >&2
        exit 2
        ;;
esac
