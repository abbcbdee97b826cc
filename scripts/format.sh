#!/usr/bin/env bash
# Formats the tree's C++ (src/, tests/, tools/, bench/, fuzz/, server/) with the repository's .clang-format.
# With --check it changes nothing and fails naming every file that differs: `make test` runs it so. Without
# clang-format the check is skipped (exit 77, which CTest reports as skipped).
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
    --check) check=true ;;
    "") ;;
    *)
        echo "usage: scripts/format.sh [--check]" >&2
        exit 2
        ;;
esac

if ! command -v clang-format > /dev/null; then
    echo "clang-format is not installed, so the C++ formatting is not checked (apt-get install clang-format)"
    exit 77
fi

# A .clang-format it cannot read would otherwise pass every file.
if ! clang-format --dump-config > /dev/null; then
    echo "clang-format cannot read .clang-format"
    exit 1
fi

folders=()
for folder in src tests tools bench fuzz server; do
    [ -d "$folder" ] && folders+=("$folder")
done
mapfile -t files < <(find "${folders[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' \
    -o -name '*.cpp' \) | LC_ALL=C sort)

if ! $check; then
    clang-format -i "${files[@]}"
    echo "formatted ${#files[@]} files"
    exit 0
fi

# One run over every file; each file that differs is named in front of its first complaint.
mapfile -t differing < <(clang-format --dry-run --ferror-limit=1 "${files[@]}" 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: \(error\|warning\): .*clang-format-violations.*$/\1/p' | LC_ALL=C sort -u)
if [ ${#differing[@]} -eq 0 ]; then
    echo "all ${#files[@]} C++ files are formatted as .clang-format says"
    exit 0
fi
echo "${#differing[@]} of ${#files[@]} C++ files are not formatted as .clang-format says ($(clang-format --version)):"
printf '  %s\n' "${differing[@]}"
echo "To format them: scripts/format.sh"
exit 1
