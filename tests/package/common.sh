# shellcheck shell=bash disable=SC2154 # label and scratch are the sourcing test's
# What the two install tests (install.sh for the game, server-install.sh for the command server) share,
# sourced by each after it has set `label`, the words its messages start with. It takes their arguments,
#   BUILD VERSION CMAKE CPACK HARDENING
# and gives them fail, the tools a check needs (a check whose tool is missing is left out and the test ends
# as skipped, exit 77, naming them: a failure under CI=true), and the checks both make of an install and
# its package. The checks run in the test's own scratch folder, `scratch`.

build=$(cd "$1" && pwd)
version=$2
# shellcheck disable=SC2034 # the tests install with it
cmake=$3
cpack=$4
hardening=$5
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

fail() {
    echo "$label: $*" >&2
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
        echo "$label: skipped, no ${missing[*]} on this machine (scripts/setup-deps.sh installs them)"
        exit 77
    fi
}

# check_manual PROGRAM PAGE MANUAL: every option of PROGRAM's --help is in the gzipped manual PAGE, which
# formats without a warning; the page is left unpacked in MANUAL for the test's own checks.
check_manual() {
    local program=$1 page=$2 manual=$3 option warnings
    gzip -dc "$page" | sed 's/\\-/-/g' > "$manual"
    for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -qE -- "$option([^a-z-]|\$)" "$manual" || fail "the manual page does not describe $option"
    done
    if have groff; then
        warnings=$(gzip -dc "$page" | groff -man -ww -z 2>&1)
        [[ -z "$warnings" ]] || fail "the manual page does not format cleanly: $warnings"
    fi
}

# check_docs DOCS: the documents a Debian package must have, in the install's DOCS folder: the
# machine-readable copyright file as the source has it, and a changelog whose newest entry is this version.
check_docs() {
    local docs=$1 top
    cmp -s "$docs/copyright" "$source/packaging/copyright" || fail "$docs/copyright is not packaging/copyright"
    top=$(gzip -dc "$docs/changelog.gz" | head -1)
    [[ "$top" == "quarvel ($version) "* ]] || fail "the changelog starts '$top', not with version $version"
}

# make_package COMPONENT NAME PATHS: builds COMPONENT's Debian package, sets deb to it, and holds its file
# list to the install's ($scratch/manifest); PATHS is the sed script that turns the package's paths into the
# install's.
make_package() {
    local component=$1 name=$2 paths=$3
    have dpkg-deb dpkg-shlibdeps || skipped_if_missing
    "$cpack" --config "$build/CPackConfig.cmake" -G DEB -D CPACK_COMPONENTS_ALL="$component" -B "$scratch/package" \
        > "$scratch/cpack.log" 2>&1 || fail "cpack failed: $(tail -20 "$scratch/cpack.log")"
    deb=$(ls "$scratch"/package/"$name"_*.deb)
    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed "$paths" | sort > "$scratch/packaged"
    diff "$scratch/manifest" "$scratch/packaged" > "$scratch/difference" ||
        fail "the package's files differ from the install's (< install, > package): $(cat "$scratch/difference")"
}

# check_fields "FIELD: VALUE"...: the package's control file has each.
check_fields() {
    local field
    for field in "$@"; do
        dpkg-deb -f "$deb" "${field%%:*}" | grep -qx "${field#*: }" || fail "the package has no '$field'"
    done
}

# check_hardening WHAT FILE: hardened as Debian builds its packages (HARDENING: fortify, linked or none):
# relocations read-only and resolved at start, position-independent, and the C library's checked calls (a
# fortified build calls at least one). WHAT names the packaged FILE in the messages.
# (Each listing is read whole before it is searched: grep -q stopping early would fail the pipe.)
check_hardening() {
    local what=$1 file=$2 segments dynamic header symbols
    if [[ "$hardening" != none ]]; then
        segments=$(readelf -lW "$file")
        dynamic=$(readelf -dW "$file")
        header=$(readelf -hW "$file")
        grep -q GNU_RELRO <<< "$segments" || fail "the packaged $what has no read-only relocations (relro)"
        grep -q 'FLAGS.*BIND_NOW' <<< "$dynamic" || fail "the packaged $what does not bind at start (bindnow)"
        grep -q 'Type:.*DYN' <<< "$header" || fail "the packaged $what is not position-independent"
    fi
    if [[ "$hardening" == fortify ]]; then
        symbols=$(readelf --dyn-syms -W "$file")
        grep -qE '__[a-z]+_chk@' <<< "$symbols" || fail "the packaged $what calls no fortified function"
    fi
}

# keep_package KEPT: unless a check was left out, the package is left in KEPT for the lintian test.
keep_package() {
    local kept=$1
    skipped_if_missing
    rm -rf "$kept"
    mkdir -p "$kept"
    cp "$deb" "$kept/"
    echo "$label: $(wc -l < "$scratch/manifest") files installed and packaged in $kept/$(basename "$deb")"
}
