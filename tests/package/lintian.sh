#!/usr/bin/env bash
# lintian on a Debian package that an install test built and left in the build tree:
#   lintian.sh BUILD HARDENING [PACKAGE]
# PACKAGE is quarvel (the default), which install.sh leaves in BUILD/tests-package/, or quarvel-server,
# which server-install.sh leaves in BUILD/tests-package-server/.
# With --pedantic, info and experimental tags shown: any error or warning fails, and so does any hardening
# tag that the build should not have (HARDENING as the install test takes it: a "linked" Debug build is not
# fortified, a sanitizer build, "none", is not hardened at all); overridden tags are listed too, so that
# none passes unseen. Without lintian it skips (status 77), which the dependency gate makes a failure under CI.
set -euo pipefail

build=$(cd "$1" && pwd)
hardening=$2
package=${3:-quarvel}
case $package in
    quarvel) kept=$build/tests-package ;;
    quarvel-server) kept=$build/tests-package-server ;;
    *) echo "lintian test: PACKAGE is quarvel or quarvel-server, not '$package'" >&2; exit 2 ;;
esac
case $hardening in
    fortify) allowed='^$' ;;
    linked) allowed='^hardening-no-fortify-functions$' ;;
    none) allowed='^hardening-' ;;
    *) echo "lintian test: HARDENING is fortify, linked or none, not '$hardening'" >&2; exit 2 ;;
esac
fail() {
    echo "lintian test: $*" >&2
    exit 1
}

if ! command -v lintian > /dev/null; then
    echo "lintian test: lintian is not installed; skipped"
    exit 77
fi
shopt -s nullglob
debs=("$kept/${package}"_*.deb)
((${#debs[@]} == 1)) || fail "the install test left ${#debs[@]} packages in $kept, not one"
deb=${debs[0]}

report=$(mktemp "${TMPDIR:-/tmp}/quarvel-lintian-XXXXXX")
trap 'rm -f "$report"' EXIT
# lintian exits non-zero for errors only; the tags are read from its report instead. As root it says it
# would rather not run so; that line is no tag.
status=0
lintian --pedantic --display-info --display-experimental --show-overrides "$deb" > "$report" 2>&1 || status=$?
grep -v '^running with root privileges is not recommended!$' "$report" || true
unwanted=$(awk '/^[A-Z]: / { print $3 }' "$report" | grep '^hardening-' | grep -vE "$allowed" || true)
if grep -qE '^[EW]: ' "$report" || [[ -n "$unwanted" ]] || ((status != 0)); then
    fail "lintian reports errors, warnings or hardening tags on $(basename "$deb") (status $status)"
fi
echo "lintian test: $(basename "$deb") has no error, no warning and no hardening tag a $hardening build should not have ($(grep -cE '^[A-Z]: ' "$report" || true) tags in all)"
