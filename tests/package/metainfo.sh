#!/usr/bin/env bash
# The store metadata, packaging/org.quarvel.Quarvel.metainfo.xml, against what software stores ask for and
# what the game is:
#   metainfo.sh SOURCE BUILD CPACK
# AppStream's validator at its strictest; then the fields one by one: the licence (the LICENSE file's), the
# developer with an id and a name (not the old developer_name), the project's address as homepage and
# repository (the copyright file and the Debian package name the same one), the README's pictures as
# screenshots under that address, each the size it says and carried by the source package, colours for a
# light and a dark scheme, and the content rating the game's ads and online account call for. Without
# xmllint or appstreamcli it skips (status 77), which the dependency gate makes a failure under CI.
set -euo pipefail

source=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
cpack=$3
app=org.quarvel.Quarvel
metainfo=$source/packaging/$app.metainfo.xml

fail() {
    echo "metainfo test: $*" >&2
    exit 1
}
for tool in xmllint appstreamcli; do
    if ! command -v "$tool" > /dev/null; then
        echo "metainfo test: $tool is not installed; skipped"
        exit 77
    fi
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quarvel-metainfo-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

appstreamcli validate --pedantic --no-net "$metainfo" > "$scratch/validate.log" 2>&1 ||
    fail "appstreamcli validate --pedantic refuses it: $(cat "$scratch/validate.log")"

# One value of the metainfo by XPath; empty when there is none.
value() {
    xmllint --xpath "string($1)" "$metainfo"
}
count() {
    xmllint --xpath "count($1)" "$metainfo"
}

[[ "$(value /component/project_license)" == MIT ]] || fail "project_license is '$(value /component/project_license)', not MIT"
[[ "$(head -1 "$source/LICENSE")" == "MIT License" ]] || fail "LICENSE is not the MIT licence the metainfo names"

[[ "$(count //developer_name)" == 0 ]] || fail "it still has the deprecated developer_name"
developer=$(value /component/developer/@id)
[[ "$developer" =~ ^[a-z0-9-]+(\.[a-z0-9-]+)+$ ]] || fail "the developer's id '$developer' is no reverse-DNS name"
[[ -n "$(value /component/developer/name)" ]] || fail "the developer has no name"

# The project's address: its repository, which the copyright file and the Debian package name too.
repository=$(value "/component/url[@type='vcs-browser']")
[[ "$repository" =~ ^https://[^/]+/.+[^/]$ ]] || fail "the vcs-browser url '$repository' is no https address"
[[ "$(value "/component/url[@type='homepage']")" == "$repository" ]] || fail "the homepage is not the repository"
grep -qx "Source: $repository" "$source/packaging/copyright" || fail "packaging/copyright's Source is not $repository"
grep -qF "set(CPACK_DEBIAN_PACKAGE_HOMEPAGE \"$repository\")" "$build/CPackConfig.cmake" ||
    fail "the Debian package's Homepage is not $repository"

# Screenshots: pictures of the README, at their place in the repository, one of them the default, each
# with a caption and the size of the file, and all in the source package.
shots=$(count "/component/screenshots/screenshot")
((shots >= 1)) || fail "it has no screenshots"
[[ "$(count "/component/screenshots/screenshot[@type='default']")" == 1 ]] || fail "not exactly one default screenshot"
"$cpack" --config "$build/CPackSourceConfig.cmake" -B "$scratch/source" > "$scratch/cpack.log" 2>&1 ||
    fail "the source package could not be made: $(tail -5 "$scratch/cpack.log")"
tar -tzf "$scratch"/source/*.tar.gz | sed 's|^[^/]*/||' > "$scratch/sources"
for ((i = 1; i <= shots; i++)); do
    shot="/component/screenshots/screenshot[$i]"
    [[ -n "$(value "$shot/caption")" ]] || fail "screenshot $i has no caption"
    [[ "$(count "$shot/image")" == 1 ]] || fail "screenshot $i has not one image"
    url=$(value "$shot/image")
    path=${url#"$repository/raw/main/"}
    [[ "$path" != "$url" && "$path" == docs/pictures/*.png ]] ||
        fail "screenshot $i, $url, is not a picture of docs/pictures/ under $repository/raw/main/"
    [[ -f "$source/$path" ]] || fail "screenshot $i, $path, is not in the tree"
    grep -qF "($path)" "$source/README.md" || fail "screenshot $i, $path, is not a picture of the README"
    grep -qx "$path" "$scratch/sources" || fail "screenshot $i, $path, is not in the source package"
    read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$source/$path")
    size=$((((w0 * 256 + w1) * 256 + w2) * 256 + w3))x$((((h0 * 256 + h1) * 256 + h2) * 256 + h3))
    [[ "$(value "$shot/image/@width")x$(value "$shot/image/@height")" == "$size" ]] ||
        fail "screenshot $i says $(value "$shot/image/@width")x$(value "$shot/image/@height"), $path is $size"
done

# Brand colours for both schemes, the light one light and the dark one dark (by their luma, 0..255).
for scheme in light dark; do
    colour=$(value "/component/branding/color[@type='primary'][@scheme_preference='$scheme']")
    [[ "$colour" =~ ^#([0-9a-fA-F]{2})([0-9a-fA-F]{2})([0-9a-fA-F]{2})$ ]] ||
        fail "the $scheme brand colour is '$colour', not #rrggbb"
    luma=$(((299 * 16#${BASH_REMATCH[1]} + 587 * 16#${BASH_REMATCH[2]} + 114 * 16#${BASH_REMATCH[3]}) / 1000))
    if [[ $scheme == light ]]; then ((luma >= 128)); else ((luma < 128)); fi ||
        fail "the $scheme brand colour $colour is not $scheme (luma $luma)"
done

# The content rating: what the game does and nothing more. It shows banners and full-screen ads from an ad
# network; it makes an online account whose id it sends at every start and every five minutes of play. It
# sells nothing, has no chat, shares no location and no contacts, and no gambling.
[[ "$(value "/component/content_rating/@type")" == oars-1.1 ]] || fail "the content rating is not OARS 1.1"
declare -A expected=([money-advertising]=intense [social-info]=intense)
for id in "${!expected[@]}"; do
    got=$(value "/component/content_rating/content_attribute[@id='$id']")
    [[ "$got" == "${expected[$id]}" ]] || fail "the rating's $id is '${got:-absent}', not ${expected[$id]}"
done
for id in $(xmllint --xpath "/component/content_rating/content_attribute/@id" "$metainfo" | grep -o '"[^"]*"' | tr -d '"'); do
    got=$(value "/component/content_rating/content_attribute[@id='$id']")
    [[ -n "${expected[$id]:-}" || "$got" == none ]] || fail "the rating's $id is '$got', where the game has none"
done

# The menu entry it launches is the one the install puts down.
[[ "$(value "/component/launchable[@type='desktop-id']")" == "$app.desktop" && -f "$source/packaging/$app.desktop.in" ]] ||
    fail "it launches '$(value "/component/launchable[@type='desktop-id']")', not the installed $app.desktop"
echo "metainfo test: $metainfo holds the licence, developer, address, $shots screenshots, colours and rating"
