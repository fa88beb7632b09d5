#!/usr/bin/env bash
# Plovane in a Wayland session: a headless Weston compositor (with its desktop
# shell, as a desktop session has), the program started on Qt's Wayland
# platform, and its window found on the compositor's own screenshot: the light
# face and list of the dialog cover a large part of a screen that had none.
#   run-wayland.sh PLOVANE LIGHT_PIXELS SCRATCH_DIR
# Exits 77 with one line on standard output where no compositor can start.
set -euo pipefail

plovane=$1 light_pixels=$2 scratch=$3
socket=plovane-test
# The dialog's list alone is some 370 x 420 pixels at 96 dpi.
least_window_pixels=50000

# shellcheck source-path=SCRIPTDIR source=../support/session-script.sh
source "$(dirname "$0")/../support/session-script.sh"

command -v weston > /dev/null || skip "weston is not installed"
command -v weston-screenshooter > /dev/null || skip "weston-screenshooter is not installed"

rm -rf "$scratch"
mkdir -p "$scratch/runtime" "$scratch/config" "$scratch/shots"
# A runtime folder of its own, as Wayland wants it: private to its owner.
chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/config"
unset DISPLAY

# --debug offers the screenshot protocol; pixman draws without a GPU.
weston --backend=headless-backend.so --use-pixman --debug --idle-time=0 \
    --socket="$socket" --width=1024 --height=768 > "$scratch/weston.log" 2>&1 &
pids+=($!)
wait_for 15 test -S "$XDG_RUNTIME_DIR/$socket" || skip "no Wayland compositor could start here"
export WAYLAND_DISPLAY=$socket

# The light pixels of a fresh screenshot of the whole output; the picture is
# kept as last.png. weston-screenshooter writes into its working folder.
light_on_screen() {
    local folder
    folder=$(mktemp -d "$scratch/shots/XXXXXX")
    (cd "$folder" && weston-screenshooter > /dev/null 2>> "$scratch/screenshooter.log") || return 1
    local picture
    picture=$(ls "$folder"/*.png 2> /dev/null | head -n 1)
    [ -n "$picture" ] || return 1
    cp "$picture" "$scratch/last.png"
    "$light_pixels" "$picture"
}

# The desktop shell draws its background and panel first.
before=""
shell_ready() { before=$(light_on_screen) && [ -n "$before" ]; }
wait_for 15 shell_ready || fail "the compositor gave no screenshot"
sleep 1
before=$(light_on_screen) || fail "the compositor gave no screenshot"

QT_QPA_PLATFORM=wayland ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    "$plovane" > "$scratch/plovane.log" 2>&1 &
plovane_pid=$!
pids+=("$plovane_pid")

after=$before
window_shown() {
    kill -0 "$plovane_pid" 2> /dev/null || fail "the program ended at start"
    after=$(light_on_screen) || return 1
    ((after - before >= least_window_pixels))
}
wait_for 30 window_shown ||
    fail "no window appeared: $before light pixels before the start, $after after"
cp "$scratch/last.png" "$scratch/plovane-wayland.png"
echo "window shown under Wayland: $before light pixels before the start, $after after" \
    "($scratch/plovane-wayland.png)"
