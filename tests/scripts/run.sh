#!/usr/bin/env bash
# `make run`'s script (scripts/run.sh) as a fresh clone meets it: a build folder where nothing ran before,
# no display, and a configured tree that has the command server's target or lacks it. A stand-in for cmake
# answers the target list from the real build folder and "builds" a target by linking the real build's
# output into the scratch folder, so the script's own logic runs, whole, in seconds.
# Usage: run.sh SOURCE_DIR BUILD_DIR CMAKE
set -euo pipefail
source_dir=$(realpath "$1")
real_build=$(realpath "$2")
real_cmake=$(command -v "$3")
scratch="$real_build/run-script-test"
rm -rf "$scratch"
mkdir -p "$scratch/bin" "$scratch/home"

cat > "$scratch/bin/cmake" << 'EOF'
#!/usr/bin/env bash
# The target list is the real one, printed by the real make, so that a reader that stops early meets what it
# would meet there; without the server (STUB_SERVER=no) its line is left out and it cannot be built.
set -eu
dir= targets=()
while (($#)); do
    case $1 in
        --build) dir=$2; shift 2 ;;
        -j) shift 2 ;;
        --target)
            shift
            while (($#)) && [[ $1 != -* ]]; do targets+=("$1"); shift; done
            ;;
        *) echo "stand-in cmake: unexpected argument $1" >&2; exit 2 ;;
    esac
done
if [[ "${targets[*]}" == help ]]; then
    if [[ $STUB_SERVER == yes ]]; then
        exec "$REAL_CMAKE" --build "$REAL_BUILD" --target help
    fi
    "$REAL_CMAKE" --build "$REAL_BUILD" --target help | grep -v -w 'quarvel-server'
    exit 0
fi
echo "${targets[*]}" >> "$dir/built-targets"
for target in "${targets[@]}"; do
    case $target in
        quarvel)
            ln -sfn "$REAL_BUILD/quarvel" "$dir/quarvel"
            ln -sfn "$REAL_BUILD/res" "$dir/res"
            ;;
        quarvel-server)
            if [[ $STUB_SERVER != yes ]]; then
                echo "gmake: *** No rule to make target '$target'.  Stop." >&2
                exit 2
            fi
            mkdir -p "$dir/server"
            ln -sfn "$REAL_BUILD/server/quarvel-server" "$dir/server/quarvel-server"
            ;;
        *) echo "stand-in cmake: no target $target here" >&2; exit 2 ;;
    esac
done
EOF
chmod +x "$scratch/bin/cmake"

failures=0
fail() {
    echo "FAIL ($case): $*"
    failures=$((failures + 1))
}

# One case: the server's target there or not (yes, no), the build folder new or holding an earlier run's
# data (new, earlier), what the script must have built, and lines its output must (+) or must not (-) hold.
# It prints what it found wrong, and "ok" when nothing was.
check_case() {
    local entry=$1 case server folder built expect
    IFS='|' read -r case server folder built _ <<< "$entry"
    IFS='|' read -r -a expect <<< "${entry#*|*|*|*|}"
    local build="$scratch/$case/build" out="$scratch/$case/out.txt" status=0
    mkdir -p "$build"
    if [[ $folder == earlier ]]; then
        mkdir -p "$build/run-data"
        echo "an earlier run" > "$build/run-data/stale"
    fi
    (cd "$scratch/$case" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$scratch/home/$case" \
        XDG_DATA_HOME="$scratch/home/$case/data" PATH="$scratch/bin:$PATH" STUB_SERVER="$server" \
        REAL_CMAKE="$real_cmake" REAL_BUILD="$real_build" bash "$source_dir/scripts/run.sh" build 2) \
        > "$out" 2>&1 || status=$?
    if ((status != 0)); then
        fail "the script exited with $status:"
        sed 's/^/    /' "$out"
        return
    fi
    [[ "$(cat "$build/built-targets" 2> /dev/null)" == "$built" ]] ||
        fail "built '$(cat "$build/built-targets" 2> /dev/null)', not '$built'"
    local line text
    for line in "${expect[@]}"; do
        text=${line:1}
        if [[ $line == +* ]] && ! grep -qF -- "$text" "$out"; then
            fail "no line with '$text'"
        elif [[ $line == -* ]] && grep -qF -- "$text" "$out"; then
            fail "a line with '$text'"
        fi
    done
    local shots shot
    shots=$(grep -c 'written to' "$out" || true)
    ((shots == 9)) || fail "$shots screenshots named, not the 9 of the run"
    while read -r shot; do
        [[ "$(head -c 8 "$scratch/$case/$shot" 2> /dev/null | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]] ||
            fail "$shot is not a PNG"
    done < <(sed -n 's/^quarvel: frame [0-9]* written to //p' "$out")
    [[ -s "$build/run-data/game.log" ]] || fail "no game log in the run's data folder"
    [[ ! -e "$build/run-data/stale" ]] || fail "the data folder of an earlier run was kept"
    [[ ! -e "$scratch/home/$case/data/quarvel" ]] || fail "a headless run wrote into the player's data folder"
    ((failures > 0)) || echo "ok ($case): built '$built', $shots screenshots, the game's log in the run's folder"
}

cases=(
    "with-server|yes|earlier|quarvel quarvel-server|+run: command server on 127.0.0.1|+it knows 1 account(s)"
    "without-server|no|new|quarvel|-command server"
)
# The cases share nothing (each has its folders, and its server its own ports), so they run side by side.
pids=()
for i in "${!cases[@]}"; do
    check_case "${cases[$i]}" > "$scratch/report-$i.txt" 2>&1 &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid" || true
done
for i in "${!cases[@]}"; do
    cat "$scratch/report-$i.txt"
    grep -q '^ok (' "$scratch/report-$i.txt" || failures=$((failures + 1))
done
((failures == 0)) || exit 1
rm -rf "$scratch"
