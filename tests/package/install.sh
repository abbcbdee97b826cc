#!/usr/bin/env bash
# The installed game, as the test suite runs it:
#   install.sh BUILD VERSION CMAKE CPACK
# installs BUILD into a temporary prefix, plays the installed game headless from outside the build tree
# (it must find its own resources) and checks that it shows what the build tree's game shows; checks the
# version, the manual page against the options, the menu entry, icons and metadata (with their validators),
# then builds the Debian package and holds its file list to what the install put down. A check whose tool
# is missing is left out and the test ends as skipped (exit 77), naming them: a failure under CI=true.
set -euo pipefail

build=$(cd "$1" && pwd)
version=$2
cmake=$3
cpack=$4
app=org.quarvel.Quarvel

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quarvel-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "install test: $*" >&2
    exit 1
}
missing=()
# True when every named tool is there; otherwise notes what is missing, so the test ends as skipped.
have() {
    local tool all=true
    for tool in "$@"; do
        command -v "$tool" > /dev/null || { missing+=("$tool"); all=false; }
    done
    $all
}
skipped_if_missing() {
    if ((${#missing[@]} > 0)); then
        echo "install test: skipped, no ${missing[*]} on this machine (scripts/setup-deps.sh installs them)"
        exit 77
    fi
}

prefix=$scratch/prefix/usr
"$cmake" --install "$build" --prefix "$prefix" > "$scratch/install.log" || fail "cmake --install failed"
# Taken at once: the next install (cpack's below, or anyone's) writes the same file.
sed "s|^$prefix/||" "$build/install_manifest.txt" | sort > "$scratch/manifest"
[[ -s "$scratch/manifest" ]] || fail "the install manifest is empty"
game=$prefix/bin/quarvel
[[ -x "$game" ]] || fail "no bin/quarvel in the install"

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

# Every option of --help is in the manual page.
manual=$scratch/quarvel.6
gzip -dc "$prefix/share/man/man6/quarvel.6.gz" | sed 's/\\-/-/g' > "$manual"
for option in $("$game" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -qE -- "$option([^a-z-]|\$)" "$manual" || fail "the manual page does not describe $option"
done
if have groff; then
    warnings=$(gzip -dc "$prefix/share/man/man6/quarvel.6.gz" | groff -man -ww -z 2>&1)
    [[ -z "$warnings" ]] || fail "the manual page does not format cleanly: $warnings"
fi

# The menu entry names what is installed: the command and an icon of every size, each that size.
desktop=$prefix/share/applications/$app.desktop
grep -qx "Exec=quarvel" "$desktop" && grep -qx "Icon=$app" "$desktop" || fail "$desktop names another command or icon"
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
if have appstreamcli; then
    appstreamcli validate --no-net "$metainfo" > "$scratch/appstream.log" 2>&1 ||
        fail "appstreamcli refuses $metainfo: $(cat "$scratch/appstream.log")"
fi

# The package holds exactly what the install put down, under /usr.
have dpkg-deb dpkg-shlibdeps || skipped_if_missing
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" > "$scratch/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -20 "$scratch/cpack.log")"
deb=$(ls "$scratch"/package/quarvel_*.deb)
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort > "$scratch/packaged"
diff "$scratch/manifest" "$scratch/packaged" > "$scratch/difference" ||
    fail "the package's files differ from the install's (< install, > package): $(cat "$scratch/difference")"
for field in "Package: quarvel" "Version: $version" "Section: games"; do
    dpkg-deb -f "$deb" "${field%%:*}" | grep -qx "${field#*: }" || fail "the package has no '$field'"
done
dpkg-deb -f "$deb" Depends | grep -q "libsdl2-2.0-0" || fail "the package does not depend on SDL2"
skipped_if_missing
echo "install test: $(wc -l < "$scratch/manifest") files installed and packaged in $(basename "$deb")"
