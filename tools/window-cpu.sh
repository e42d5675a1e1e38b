#!/usr/bin/env bash
# CPU time per displayed frame of the game in a window, under Xvfb: at the main menu and during
# play (the bot), for the window's default renderer and for SDL's software renderer. Each figure
# is the difference of a long and a short run, so start-up does not count.
#   bash tools/window-cpu.sh [build dir]      (needs Xvfb; the build's plonkwich)
set -euo pipefail
build=${1:-build}
program=$build/app/plonkwich
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing (apt-get install xvfb)" >&2; exit 1; }

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1

# CPU seconds (user + system) of one run of N frames.
cpu() {
    local frames=$1; shift
    local data; data=$(mktemp -d)
    DISPLAY=$display /usr/bin/time -o "$data/time" -f "%U %S" "$program" --frames "$frames" --seed 5 \
        --data-dir "$data" "$@" >/dev/null 2>&1
    awk '{print $1 + $2}' "$data/time"
    rm -rf "$data"
}

short=240 long=840
for renderer in default software; do
    [ "$renderer" = software ] && export SDL_RENDER_DRIVER=software || unset SDL_RENDER_DRIVER
    for what in menu play; do
        args=()
        [ "$what" = play ] && args=(--autoplay)
        a=$(cpu $short "${args[@]}")
        b=$(cpu $long "${args[@]}")
        awk -v a="$a" -v b="$b" -v n=$((long - short)) -v r="$renderer" -v w="$what" \
            'BEGIN { printf "%-9s %-5s %6.2f ms CPU a displayed frame\n", r, w, (b - a) / n * 1000 }'
    done
done

# A minimised window draws nothing and waits for events: its share of a core over 5 s (needs a
# window manager and xdotool; skipped without them).
if command -v openbox >/dev/null && command -v xdotool >/dev/null; then
    unset SDL_RENDER_DRIVER
    DISPLAY=$display openbox >/dev/null 2>&1 &
    wm=$!
    data=$(mktemp -d)
    DISPLAY=$display "$program" --seed 5 --data-dir "$data" >/dev/null 2>&1 &
    game=$!
    trap 'kill $game $wm $xvfb 2>/dev/null || true; rm -rf "$data"' EXIT
    window=""
    for _ in $(seq 50); do
        window=$(DISPLAY=$display xdotool search --pid "$game" 2>/dev/null | head -1) && [ -n "$window" ] && break
        sleep 0.2
    done
    sleep 2
    DISPLAY=$display xdotool windowminimize "$window"
    sleep 1
    ticks() { awk '{print $14 + $15}' "/proc/$game/stat"; }
    a=$(ticks); sleep 5; b=$(ticks)
    awk -v a="$a" -v b="$b" -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "minimised       %6.2f %% of a core\n", (b - a) / hz / 5 * 100 }'
fi
