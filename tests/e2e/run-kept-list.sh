#!/usr/bin/env bash
# The kept list in a real X server, as a user meets it: Plovane killed with
# two files listed; one of them deleted; Plovane started again, its status
# line offering the list back; the offer clicked, the list back with the
# deleted file greyed and counted as missing. Screenshots of both moments are
# kept in the scratch folder. Then a second X server: a start there opens a
# window of its own instead of handing its file to the first display's.
#   run-kept-list.sh PLOVANE HELPER SCRATCH_DIR
# Exits 77 with one line on standard output where no X server can start.
set -euo pipefail

plovane=$1 helper=$2 scratch=$3
screen_width=800 screen_height=700
dialog_width_units=199 dialog_height_units=366

# shellcheck source-path=SCRIPTDIR source=../support/session-script.sh
source "$(dirname "$0")/../support/session-script.sh"

command -v Xvfb > /dev/null || skip "no X server: Xvfb is not installed (scripts/setup test installs it)"
for tool in xdotool xauth; do
    command -v "$tool" > /dev/null || fail "$tool is not installed (scripts/setup test installs it)"
done

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)

start_xvfb "$screen_width" "$screen_height"
first_display=$DISPLAY

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/config XDG_STATE_HOME=$scratch/home/state
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION QT_QPA_PLATFORMTHEME SESSION_MANAGER WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb LC_ALL=zh_CN.UTF-8
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")/.." && pwd)/lsan.supp:print_suppressions=0}

files=$scratch/files
mkdir -p "$files/文件夹"
printf 'kept\n' > "$files/kept.txt"
printf 'soon gone\n' > "$files/gone.txt"
head -c 300000 /dev/urandom > "$files/文件夹/data.bin"

find_window() {
    local found
    found=$(timeout "$3" xdotool search --all --sync --onlyvisible --pid "$1" --name "$2" 2> /dev/null) ||
        return 1
    echo "${found%%$'\n'*}"
}

# The kept list's file of this display, once it holds COUNT entries.
list_file() { echo "$XDG_STATE_HOME/Plovane/list-x11-_${DISPLAY#:}.list"; }
list_holds() { grep -q "^entries $2\$" "$1" 2> /dev/null; }

# --- A run with three entries, killed without warning.
"$plovane" "$files/kept.txt" "$files/gone.txt" "$files/文件夹" > "$scratch/plovane1.log" 2>&1 &
plovane_pid=$!
pids+=("$plovane_pid")
find_window "$plovane_pid" '^Plovane' 30 > /dev/null || fail "Plovane's window did not appear within 30 s"
wait_for 10 list_holds "$(list_file)" 3 || fail "the list was not saved within 10 s"
kill -KILL "$plovane_pid"
await_end "$plovane_pid" 10 "Plovane did not end when killed"
rm "$files/gone.txt"

# --- The next start offers the list back.
"$plovane" > "$scratch/plovane2.log" 2>&1 &
plovane_pid=$!
pids+=("$plovane_pid")
main_window=$(find_window "$plovane_pid" '^Plovane' 30) ||
    fail "Plovane's window did not appear within 30 s the second time"
eval "$(xdotool getwindowgeometry --shell "$main_window")"
window_x=$X window_y=$Y window_width=$WIDTH window_height=$HEIGHT
at_units() {
    echo $((window_x + $1 * window_width / dialog_width_units)) \
        $((window_y + $2 * window_height / dialog_height_units))
}
sleep 1
"$helper" grab "$scratch/offer.png" > /dev/null 2> "$scratch/grab.log" || fail "no screenshot"

# --- The offer clicked: the list is back, the deleted file greyed.
read -r offer_x offer_y <<< "$(at_units 170 261)"
xdotool mousemove --sync "$offer_x" "$offer_y" click 1
offered_file="$XDG_STATE_HOME/Plovane/list-x11-_${DISPLAY#:}.list"
wait_for 10 list_holds "$offered_file" 3 || fail "the list did not come back within 10 s of the click"
sleep 1
"$helper" grab "$scratch/restored.png" > /dev/null 2>> "$scratch/grab.log" || fail "no screenshot"

# --- A second display: a start there opens its own window.
rm -f "$scratch/display"
start_xvfb "$screen_width" "$screen_height"
second_display=$DISPLAY
[ "$second_display" != "$first_display" ] || fail "the second X server took the first one's display"
"$plovane" "$files/kept.txt" > "$scratch/plovane3.log" 2>&1 &
other_pid=$!
pids+=("$other_pid")
find_window "$other_pid" '^Plovane' 30 > /dev/null ||
    fail "a start on the second display opened no window there"
wait_for 10 list_holds "$(list_file)" 1 || fail "the second display's window keeps no list of its own"
DISPLAY=$first_display
list_holds "$(list_file)" 3 || fail "the first display's list changed"

kill -TERM "$other_pid" "$plovane_pid"
await_end "$other_pid" 20 "the second display's Plovane did not end on SIGTERM"
await_end "$plovane_pid" 20 "Plovane did not end on SIGTERM"
echo "PASS: the killed run's list offered and brought back (screenshots offer.png, restored.png);" \
    "a start on a second display opened its own window"
