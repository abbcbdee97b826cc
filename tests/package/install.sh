#!/usr/bin/env bash
# The installed game, as the test suite runs it:
#   install.sh BUILD VERSION CMAKE CPACK HARDENING
# installs BUILD into a temporary prefix laid out as one user's ~/.local, plays the installed game headless
# from outside the build tree (it must find its own resources) and checks that it shows what the build
# tree's game shows; checks the version, the manual page against the options, the menu entry, icons,
# metadata (with their validators), copyright and changelog, then builds the Debian package,
# holds its file list to what the install put down, plays the packaged game from its /usr/games and checks
# its hardening: HARDENING is "fortify" (relro, bindnow, PIE and fortified calls), "linked" (all but
# fortify: a Debug build) or "none" (a sanitizer build). The package is left in BUILD/tests-package/ for
# the lintian test.
# A check whose tool is missing is left out and the test ends as skipped (exit 77), naming them: a
# failure under CI=true.
set -euo pipefail

label="install test"
# shellcheck source=tests/package/common.sh
. "$(dirname "$0")/common.sh"
app=org.quarvel.Quarvel

rm -rf "$build/tests-package"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quarvel-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

prefix=$scratch/home/.local
# The game's component alone: the command server is a package of its own (server-install.sh).
"$cmake" --install "$build" --component game --prefix "$prefix" > "$scratch/install.log" ||
    fail "cmake --install failed"
# Taken at once: the next install (cpack's below, or anyone's) writes the same file.
sed "s|^$prefix/||" "$build/install_manifest_game.txt" | sort > "$scratch/manifest"
[[ -s "$scratch/manifest" ]] || fail "the install manifest is empty"
game=$prefix/games/quarvel
[[ -x "$game" ]] || fail "no games/quarvel in the install"

# The same seeded game from the build tree and from the install: one picture, byte for byte. Port 1 of
# loopback answers nobody, so no server's reply can make the two runs differ.
play() {
    (cd "$scratch" && HOME=$scratch/home XDG_DATA_HOME=$scratch/xdg XDG_CONFIG_HOME=$scratch/xdg \
        "$1" --headless --autoplay --seed 7 --date 2026-01-01 --size 320x480 --frames 900 \
        --server-ports 1,1 --data-dir "$scratch/data-$2" --screenshot "900:$scratch/$2.png" \
        > "$scratch/$2.log" 2>&1) || fail "the $2 game failed: $(tail -5 "$scratch/$2.log")"
}
play "$game" installed
play "$build/quarvel" built
cmp -s "$scratch/installed.png" "$scratch/built.png" ||
    fail "the installed game shows another picture than the build's at frame 900"

# Without its share/quarvel/ the installed game has nothing else to fall back on, and says where it looked.
mv "$prefix/share/quarvel" "$scratch/moved"
status=0
"$game" --headless --frames 1 --data-dir "$scratch/data-none" > "$scratch/none.log" 2>&1 || status=$?
mv "$scratch/moved" "$prefix/share/quarvel"
[[ $status -eq 2 ]] && grep -q "share/quarvel" "$scratch/none.log" ||
    fail "without its resources the installed game gave status $status: $(cat "$scratch/none.log")"

[[ "$("$game" --version)" == "quarvel $version" ]] || fail "--version says '$("$game" --version)', not $version"

# Every option of --help is in the manual page, which formats without a warning.
check_manual "$game" "$prefix/share/man/man6/quarvel.6.gz" "$scratch/quarvel.6"

# The menu entry names what is installed: the executable by the path it has (a games/ folder under one
# user's prefix is on no PATH) and an icon of every size, each that size.
desktop=$prefix/share/applications/$app.desktop
grep -qx "Exec=$game" "$desktop" && grep -qx "Icon=$app" "$desktop" || fail "$desktop names another command or icon"
[[ -f "$prefix/share/icons/hicolor/scalable/apps/$app.svg" ]] || fail "no scalable icon"
for icon in "$prefix"/share/icons/hicolor/*x*/apps/$app.png; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$icon")
    width=$((((w0 * 256 + w1) * 256 + w2) * 256 + w3))
    height=$((((h0 * 256 + h1) * 256 + h2) * 256 + h3))
    [[ "${width}x${height}" == "$size" ]] || fail "the $size icon is ${width}x${height}"
done
[[ -f "$prefix/share/icons/hicolor/48x48/apps/$app.png" ]] || fail "no 48x48 icon"
if have desktop-file-validate; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $desktop"
fi

metainfo=$prefix/share/metainfo/$app.metainfo.xml
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[[ "$newest" == "$version" ]] || fail "the metainfo's newest release is '$newest', the build's version $version"
released=$(grep -o '<release version="[^"]*" date="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f4)

# The documents a Debian package must have, in one user's install too: the machine-readable copyright
# file as the source has it, and a changelog whose newest entry is this version, of the metainfo's date.
docs=$prefix/share/doc/quarvel
check_docs "$docs"
signed=$(gzip -dc "$docs/changelog.gz" | grep -m1 '^ -- ' | sed 's/.*>  //')
[[ "$(date -u -d "$signed" +%F)" == "$released" ]] ||
    fail "the changelog's newest entry is of $signed, the metainfo's newest release of $released"
if have appstreamcli; then
    appstreamcli validate --no-net "$metainfo" > "$scratch/appstream.log" 2>&1 ||
        fail "appstreamcli refuses $metainfo: $(cat "$scratch/appstream.log")"
fi

# The package holds exactly what the install put down, under /usr.
make_package game quarvel 's|^\./usr/||'

# The packaged game, stripped as the package has it, finds its resources from /usr/games and plays the
# same game; its menu entry names it there.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
grep -qx "Exec=/usr/games/quarvel" "$root/usr/share/applications/$app.desktop" ||
    fail "the package's menu entry does not run /usr/games/quarvel"
play "$root/usr/games/quarvel" packaged
cmp -s "$scratch/packaged.png" "$scratch/built.png" ||
    fail "the packaged game shows another picture than the build's at frame 900"

# Hardened as Debian builds its packages.
check_hardening game "$root/usr/games/quarvel"
check_fields "Package: quarvel" "Version: $version" "Section: games"
dpkg-deb -f "$deb" Depends | grep -q "libsdl2-2.0-0" || fail "the package does not depend on SDL2"

keep_package "$build/tests-package"
