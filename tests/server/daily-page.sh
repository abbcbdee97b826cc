#!/usr/bin/env bash
# Runs daily-page.js against a page the test serves: puppeteer-core at the version web/'s lock file holds
# (installed into NPM, only when that lock file changed), Chromium from PATH. Exit 77 when Node, npm or
# Chromium is missing or the packages cannot be installed (the test then skips, or fails under CI=true).
#   daily-page.sh SOURCE NPM URL PROFILE SCREENSHOT
set -euo pipefail
source=$1
npm_dir=$2
url=$3
profile=$4
screenshot=$5

missing=()
for tool in node npm; do
    command -v "$tool" > /dev/null || missing+=("$tool")
done
chromium=$(command -v chromium || command -v chromium-browser || true)
[[ -n $chromium ]] || missing+=(chromium)
if ((${#missing[@]} > 0)); then
    echo "missing ${missing[*]} (Debian's nodejs, npm and chromium packages)"
    exit 77
fi

mkdir -p "$npm_dir"
if ! cmp -s "$source/web/package-lock.json" "$npm_dir/installed-lock.json"; then
    cp "$source/web/package.json" "$source/web/package-lock.json" "$npm_dir/"
    if ! (cd "$npm_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error > npm.log 2>&1); then
        echo "npm ci of puppeteer-core failed: $(tail -1 "$npm_dir/npm.log")"
        exit 77
    fi
    cp "$source/web/package-lock.json" "$npm_dir/installed-lock.json"
fi
NODE_PATH=$npm_dir/node_modules exec node "$source/tests/server/daily-page.js" "$url" "$chromium" "$profile" \
    "$screenshot"
