#!/usr/bin/env bash
# Makes one sound effect of the game from its recipe: make-sound.sh RECIPE.sox OUTPUT.mp3
#
# A recipe is plain text. Blank lines and lines starting with '#' are ignored; every other line is one
# sox command's arguments, split on spaces (no quoting, no shell expansion):
#   voice ARGS...   renders one voice from silence: sox -n VOICE.wav ARGS (ARGS starts with synth)
#   master ARGS...  mixes the voices (sox -m when there are several) into the 16-bit WAV, then applies ARGS
# There is at least one voice and exactly one master line, after the voices. A voice that should start
# later begins with a `pad` effect after its synth.
#
# sox runs with -R (fixed seeds for noise) and -D (no dither), and lame encodes without a replay-gain scan,
# so the same recipe always gives the same bytes. Any sox warning about clipping fails the recipe: the
# master's gain should leave headroom instead.
set -euo pipefail

if (($# != 2)); then
    echo "usage: make-sound.sh RECIPE.sox OUTPUT.mp3" >&2
    exit 2
fi
recipe=$1
output=$2
name=$(basename "$recipe" .sox)

fail() {
    echo "make-sound: $name: $*" >&2
    exit 1
}

[[ -r "$recipe" ]] || fail "cannot read recipe $recipe"
command -v sox >/dev/null || fail "sox is not installed (scripts/setup-deps.sh installs it)"
command -v lame >/dev/null || fail "lame is not installed (scripts/setup-deps.sh installs it)"

work=$(mktemp -d "${TMPDIR:-/tmp}/quarvel-sound-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Runs sox, failing with the recipe's line when sox fails or reports clipping.
run_sox() {
    local line=$1
    shift
    local log="$work/sox.log"
    if ! sox -R -D -V2 "$@" 2>"$log"; then
        cat "$log" >&2
        fail "line $line: sox failed"
    fi
    if grep -qi "clipped" "$log"; then
        cat "$log" >&2
        fail "line $line: sox clipped samples; lower the gain"
    fi
    # Anything else sox warns about is shown but does not stop the build.
    cat "$log" >&2
}

voices=()
mastered=0
number=0
while IFS= read -r text || [[ -n "$text" ]]; do
    number=$((number + 1))
    text=${text%$'\r'}  # a recipe saved with CRLF line ends reads the same
    read -ra words <<<"$text"
    if ((${#words[@]} == 0)) || [[ "${words[0]}" == \#* ]]; then
        continue
    fi
    ((mastered == 0)) || fail "line $number: nothing may follow the master line"
    kind=${words[0]}
    args=("${words[@]:1}")
    case "$kind" in
    voice)
        [[ "${args[0]:-}" == synth ]] || fail "line $number: a voice starts with synth"
        voice="$work/voice-${#voices[@]}.wav"
        # Voices stay in floating point so that mixing them loses nothing before the master.
        run_sox "$number" -n -r 44100 -c 1 -b 32 -e floating-point "$voice" "${args[@]}"
        voices+=("$voice")
        ;;
    master)
        ((${#voices[@]} > 0)) || fail "line $number: the master line needs at least one voice before it"
        inputs=("${voices[@]}")
        if ((${#voices[@]} > 1)); then
            inputs=(-m "${voices[@]}")
        fi
        run_sox "$number" "${inputs[@]}" -r 44100 -c 1 -b 16 -e signed-integer "$work/sound.wav" \
            "${args[@]}"
        mastered=1
        ;;
    *)
        fail "line $number: unknown line kind '$kind' (voice or master)"
        ;;
    esac
done <"$recipe"
((mastered == 1)) || fail "no master line"

mkdir -p "$(dirname "$output")"
if ! lame --quiet --noreplaygain -V4 -m m "$work/sound.wav" "$work/sound.mp3"; then
    fail "lame failed"
fi
mv -f "$work/sound.mp3" "$output"
