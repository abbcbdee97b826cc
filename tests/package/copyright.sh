#!/usr/bin/env bash
# The machine-readable copyright file the package installs, packaging/copyright, against the tree:
#   copyright.sh SOURCE
# It is in the copyright format 1.0 (a header, then Files paragraphs each with Copyright and License, and
# a text for every licence named, none unused); every Files pattern matches a file of the tree; by the
# format's rule that the last matching paragraph wins, the game's own files are under the LICENSE file's
# text, the font that the content tools render from DejaVu Sans under DejaVu's licence, and the PNG test
# images under PngSuite's, whose own licence file lies beside them with the same words.
set -euo pipefail

source=$(cd "$1" && pwd)
copyright=$source/packaging/copyright
fail() {
    echo "copyright test: $*" >&2
    exit 1
}
[[ -f "$copyright" ]] || fail "no $copyright"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quarvel-copyright-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Patterns are matched by hand below, never expanded against the working folder.
set -f

# Every line is a field, a continuation of one (starting with a space) or the empty line between two
# paragraphs.
bad=$(grep -nvE '^([A-Za-z-]+:( .*)?| .*|)$' "$copyright" | head -1 || true)
[[ -z "$bad" ]] || fail "line $bad is neither a field, a continuation nor empty"

# The paragraphs read once: fields[N:FIELD] is FIELD of paragraph N (1 is the header), its continuation
# lines joined by newlines and a "." line an empty one.
declare -A fields
paragraphs=0
while IFS=$'\t' read -r p name value; do
    fields[$p:$name]=$(printf '%b' "$value")
    ((p > paragraphs)) && paragraphs=$p
done < <(awk '
    function flush() { if (name != "") { gsub(/\\/, "\\\\", value); print p "\t" name "\t" value } name = "" }
    BEGIN { p = 1 }
    /^$/ { flush(); if (seen) p++; seen = 0; next }
    { seen = 1 }
    /^[ \t]/ { line = substr($0, 2); if (line == ".") line = ""; value = value "\\n" line; next }
    { flush(); name = substr($0, 1, index($0, ":") - 1); value = substr($0, index($0, ":") + 1); sub(/^ /, "", value) }
    END { flush() }
' "$copyright")
field() {
    printf '%s\n' "${fields[$1:$2]:-}"
}

[[ "$(field 1 Format)" == "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "the header does not name copyright format 1.0"
for name in Upstream-Name Source; do
    [[ -n "$(field 1 $name)" ]] || fail "the header has no $name"
done

# The Files paragraphs in order, their licences, and the licence texts (inline or stand-alone).
files_paragraphs=()
declare -A text used
for ((p = 2; p <= paragraphs; p++)); do
    license=$(field $p License)
    [[ -n "$license" ]] || fail "paragraph $p has no License"
    short=$(head -1 <<< "$license")
    body=$(tail -n +2 <<< "$license")
    if [[ -n "$(field $p Files)" ]]; then
        [[ -n "$(field $p Copyright)" ]] || fail "paragraph $p (Files: $(field $p Files | head -1)) has no Copyright"
        files_paragraphs+=("$p")
        for name in $(sed 's/ and / /g; s/ or / /g' <<< "$short"); do
            used[$name]=1
        done
        [[ -z "$body" ]] || text[$short]=$body
    else
        [[ -n "$body" ]] || fail "the License paragraph $short has no text"
        [[ -z "${text[$short]:-}" ]] || fail "the licence $short has two texts"
        text[$short]=$body
    fi
done
((${#files_paragraphs[@]} > 0)) || fail "no Files paragraph"
for name in "${!used[@]}"; do
    [[ -n "${text[$name]:-}" ]] || fail "the licence $name is named but has no text"
done
for name in "${!text[@]}"; do
    [[ -n "${used[$name]:-}" ]] || fail "the licence $name has a text but covers no files"
done

# The tree's files, without the build folders at its root or the repository's history.
(cd "$source" && find . \( -path ./.git -o -path './build*' -o -name node_modules \) -prune -o -type f -print |
    sed 's|^\./||' | sort) > "$scratch/tree"

# The licence of one path: that of the last Files paragraph with a pattern matching it (a * matches any
# characters, slashes included, as in the format).
declare -A patterns_of short_of
for p in "${files_paragraphs[@]}"; do
    patterns_of[$p]=$(field "$p" Files)
    short_of[$p]=$(field "$p" License | head -1)
done
license_of() {
    local found="" p pattern
    for p in "${files_paragraphs[@]}"; do
        for pattern in ${patterns_of[$p]}; do
            # shellcheck disable=SC2053
            [[ "$1" == $pattern ]] && found=${short_of[$p]}
        done
    done
    echo "$found"
}

for p in "${files_paragraphs[@]}"; do
    for pattern in ${patterns_of[$p]}; do
        matched=0
        while read -r path; do
            # shellcheck disable=SC2053
            if [[ "$path" == $pattern ]]; then matched=1; break; fi
        done < "$scratch/tree"
        ((matched)) || fail "the pattern $pattern matches no file of the tree"
    done
done

# The project's own licence is the LICENSE file's text, from its permission notice on.
[[ "$(license_of LICENSE)" == Expat && "$(license_of src/host/main.cpp)" == Expat ]] ||
    fail "the game's own files are not under Expat"
diff <(sed -n '/^Permission/,$p' "$source/LICENSE") <(printf '%s\n' "${text[Expat]}") > "$scratch/diff" ||
    fail "the Expat text differs from LICENSE's: $(cat "$scratch/diff")"

# Every file that names a TrueType font to render from is under that font's licence.
fonts=0
while read -r path; do
    grep -q 'DejaVuSans\.ttf' "$source/$path" || continue
    fonts=$((fonts + 1))
    [[ "$(license_of "$path")" == *bitstream-vera* ]] || fail "$path renders DejaVu Sans but is not under its licence"
done < <(grep -v '^tests/\|^packaging/copyright$' "$scratch/tree")
((fonts > 0)) || fail "no file of the tree names DejaVuSans.ttf: the font paragraph covers nothing rendered"
grep -qF "Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved." "$copyright" ||
    fail "DejaVu's copyright notice is not kept"

# The PNG test images are under PngSuite's licence, whose own file beside them says the same.
suite=tests/data/pngsuite
[[ -f "$source/$suite/PngSuite.LICENSE" ]] || fail "no licence file beside the test images"
while read -r path; do
    [[ "$(license_of "$path")" == PngSuite ]] || fail "$path is not under PngSuite's licence"
done < <(grep "^$suite/" "$scratch/tree")
own=$(sed -n '/^Permission/,/^$/p' "$source/$suite/PngSuite.LICENSE" | sed '/^$/d')
[[ "$own" == "${text[PngSuite]}" ]] || fail "the PngSuite text differs from $suite/PngSuite.LICENSE's"
echo "copyright test: ${#files_paragraphs[@]} Files paragraphs, licences ${!text[*]}, each file under its own"
