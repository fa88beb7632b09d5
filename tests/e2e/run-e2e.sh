#!/usr/bin/env bash
# Plovane in a real X server, driven as a user drives it: files dragged from
# another program onto the list (X drag and drop), "复制" clicked, the output
# folder typed into the folder picker, and then the copied tree checked on disk,
# a screenshot taken and the window closed. Then, without a drag: Plovane
# started with a file argument, a second file pasted from the clipboard as a
# file manager's "Copy" leaves it, the first deleted with the keyboard, "复制"
# again, and that tree checked. Last, a folder given at start-up and one added
# through the list's menu, copied whole, with the box naming the FIFO left out,
# and both saved as a .zip through the same menu.
#   run-e2e.sh PLOVANE HELPER SCRATCH_DIR
# Exits 77 with one line on standard output where no X server can start.
set -euo pipefail

plovane=$1 helper=$2 scratch=$3
screen_width=1280 screen_height=1024
# The dialog's size in dialog units; controls are found from the window's size.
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

# --- A private home for both programs, and the files to drag.
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/config XDG_STATE_HOME=$scratch/home/state
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$XDG_CONFIG_HOME/Plovane" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION QT_QPA_PLATFORMTHEME SESSION_MANAGER
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
# In the sanitizer build both programs end with a leak check; what the system
# libraries keep for the life of the process is known to the suppressions.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")/.." && pwd)/lsan.supp:print_suppressions=0}

base=$scratch/base
outside=$scratch/elsewhere
out=$scratch/out
mkdir -p "$base/src/sub" "$base/其他" "$outside" "$out"
printf 'alpha\n' > "$base/src/a.txt"
printf 'beta in a sub folder\n' > "$base/src/sub/b.txt"
head -c 70000 /dev/urandom > "$base/其他/数据.bin"
printf 'outside the base folder\n' > "$outside/d.txt"
dragged=("$base/src/a.txt" "$base/src/sub/b.txt" "$base/其他/数据.bin" "$outside/d.txt")
# Where each dragged file must arrive: below the base folder by its path
# relative to it, any other by its whole path.
expected=(src/a.txt src/sub/b.txt 其他/数据.bin "${outside#/}/d.txt")

# The dialog starts with the base folder as the most recent one.
printf '{"recent": {"过滤目录": ["%s/"]}}\n' "$base" > "$XDG_CONFIG_HOME/Plovane/settings.json"

# --- Plovane, and where its controls are.
"$plovane" > "$scratch/plovane.log" 2>&1 &
plovane_pid=$!
pids+=("$plovane_pid")

# The first visible window of PID whose name matches NAME, waiting up to SECONDS.
find_window() {
    # Asked again until the deadline: a search fails outright when a window
    # goes away while it looks (a picker closing, say).
    local deadline=$((SECONDS + $3)) found
    while ((SECONDS < deadline)); do
        found=$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2> /dev/null) || found=""
        if [ -n "$found" ]; then
            echo "${found%%$'\n'*}"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

main_window=$(find_window "$plovane_pid" '^Plovane' 30) ||
    fail "Plovane's window did not appear within 30 s"
eval "$(xdotool getwindowgeometry --shell "$main_window")"
window_x=$X window_y=$Y window_width=$WIDTH window_height=$HEIGHT

# Screen coordinates of a point given in the dialog's units: the window's
# client area is the dialog's size, with no frame since no window manager runs.
# The points are the middles of the controls in res/MainDialogTemplate.cpp.
at_units() {
    echo $((window_x + $1 * window_width / dialog_width_units)) \
        $((window_y + $2 * window_height / dialog_height_units))
}
file_list_centre=$(at_units 99 152)
copy_button_centre=$(at_units 52 316)
close_button_centre=$(at_units 146 351)

# --- Drag the files from the helper's window onto the list.
"$helper" drag "${dragged[@]}" > "$scratch/drag.log" 2>&1 &
helper_pid=$!
pids+=("$helper_pid")
source_window=$(find_window "$helper_pid" 'e2e drag source' 30) ||
    fail "the drag source's window did not appear within 30 s"
eval "$(xdotool getwindowgeometry --shell "$source_window")"
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
xdotool mousedown 1
sleep 0.3
read -r target_x target_y <<< "$file_list_centre"
# Through the screen in steps, as a hand moves, so that both programs see the
# pointer enter the dialog and come to rest over the list.
for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((X + WIDTH / 2 + (target_x - X - WIDTH / 2) * step / 10)) \
        $((Y + HEIGHT / 2 + (target_y - Y - HEIGHT / 2) * step / 10))
    sleep 0.1
done
sleep 0.5
xdotool mouseup 1
await_end "$helper_pid" 20 "the drag did not end within 20 s"
[ "$status" -eq 0 ] || fail "Plovane did not take the drop (helper status $status)"

# --- "复制", answered with the output folder typed into the folder picker.
xdotool mousemove --sync $copy_button_centre click 1
picker=$(find_window "$plovane_pid" '请设置输出目录' 30) ||
    fail "the folder picker did not appear within 30 s after clicking 复制"
xdotool windowfocus --sync "$picker"
xdotool type --delay 20 "$out"
xdotool key Return

settings_name_output() { grep -qF "\"输出目录\": \"$out" "$XDG_CONFIG_HOME/Plovane/settings.json"; }
wait_for 30 settings_name_output || fail "the copy did not finish within 30 s"

# --- The tree on disk: every dragged file where it belongs, nothing else.
for index in "${!dragged[@]}"; do
    copy=$out/${expected[index]}
    [ -f "$copy" ] || fail "not copied: ${expected[index]}"
    cmp -s "${dragged[index]}" "$copy" || fail "copied with other content: ${expected[index]}"
done
found=$(cd "$out" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$found" = "$wanted" ] || fail "the output tree holds other files: $(echo "$found" | tr '\n' ' ')"
# No box over the dialog: its window is the program's only one on the screen.
windows=$(xdotool search --onlyvisible --pid "$plovane_pid" 2> /dev/null | tr '\n' ' ')
[ "$windows" = "$main_window " ] || fail "Plovane shows other windows after the copy (a box?)"

# --- A screenshot of the screen with the window and its list on it.
grabbed=$("$helper" grab "$scratch/screen.png" 2> "$scratch/grab.log") || fail "no screenshot"
read -r size colours <<< "$grabbed"
[ "$size" = "${screen_width}x${screen_height}" ] || fail "the screenshot is $size, not the screen's size"
file "$scratch/screen.png" | grep -q "PNG image data, $screen_width x $screen_height" ||
    fail "the screenshot file is not a ${screen_width}x${screen_height} PNG"
((colours >= 16)) || fail "the screenshot shows $colours colours: nothing painted"

# --- Close the window as a user does; the program must end cleanly.
xdotool mousemove --sync $close_button_centre click 1
await_end "$plovane_pid" 20 "Plovane did not end within 20 s of 关闭"
[ "$status" -eq 0 ] || fail "Plovane ended with status $status"

# --- Without a drag: a start-up argument, paste, Delete, copy.
first=$base/flow2/first.txt second=$base/flow2/second.txt out2=$scratch/out2
mkdir -p "$base/flow2" "$out2"
printf 'listed at start\n' > "$first"
printf 'pasted\n' > "$second"
# From the base folder, with a path relative to it, as a shell user types it.
(cd "$base" && exec "$plovane" flow2/first.txt) > "$scratch/plovane2.log" 2>&1 &
plovane_pid=$!
pids+=("$plovane_pid")
main_window=$(find_window "$plovane_pid" '^Plovane' 30) ||
    fail "Plovane's window did not appear within 30 s when started with a file"

"$helper" copy "$second" > "$scratch/copy.log" 2>&1 &
pids+=("$!")
copied() { grep -q '^copied$' "$scratch/copy.log"; }
wait_for 20 copied || fail "the helper did not put the file on the clipboard within 20 s"

# The list takes the focus by a click below its entries; Ctrl+V pastes, Home
# selects the first entry (flow2/first.txt, sorted before flow2/second.txt)
# and Delete removes it.
read -r list_x list_y <<< "$(at_units 99 250)"
xdotool mousemove --sync "$list_x" "$list_y" click 1
sleep 0.3
xdotool key --window "$main_window" ctrl+v
sleep 0.5
xdotool key --window "$main_window" Home
sleep 0.2
xdotool key --window "$main_window" Delete
sleep 0.3

xdotool mousemove --sync $copy_button_centre click 1
picker=$(find_window "$plovane_pid" '请设置输出目录' 30) ||
    fail "the folder picker did not appear within 30 s after pasting and clicking 复制"
xdotool windowfocus --sync "$picker"
xdotool type --delay 20 "$out2"
xdotool key Return
settings_name_output2() { grep -qF "\"输出目录\": \"$out2" "$XDG_CONFIG_HOME/Plovane/settings.json"; }
wait_for 30 settings_name_output2 || fail "the second copy did not finish within 30 s"

found=$(cd "$out2" && find . -type f | sed 's|^\./||' | sort)
[ "$found" = "flow2/second.txt" ] ||
    fail "after start-up argument, paste and Delete the copy holds: $(echo "$found" | tr '\n' ' ')"
cmp -s "$second" "$out2/flow2/second.txt" || fail "the pasted file was copied with other content"

xdotool mousemove --sync $close_button_centre click 1
await_end "$plovane_pid" 20 "Plovane did not end within 20 s of 关闭 (second start)"
[ "$status" -eq 0 ] || fail "Plovane ended with status $status (second start)"
# --- Folders: one named at start-up, one added through the list's menu
# ("添加文件夹…", the second item), "复制", and the box naming what a folder
# held that is no file (a FIFO).
proj=$base/proj3 extra=$base/extra3 out3=$scratch/out3
mkdir -p "$proj/sub/empty" "$proj/.config" "$extra/deeper" "$out3"
printf 'in the project\n' > "$proj/readme.txt"
printf 'deep\n' > "$proj/sub/code.c"
printf 'hidden\n' > "$proj/.config/settings"
ln -s readme.txt "$proj/link-to-readme"
mkfifo "$proj/pipe"
printf 'added by the menu\n' > "$extra/deeper/notes.txt"
(cd "$base" && exec "$plovane" proj3) > "$scratch/plovane3.log" 2>&1 &
plovane_pid=$!
pids+=("$plovane_pid")
main_window=$(find_window "$plovane_pid" '^Plovane' 30) ||
    fail "Plovane's window did not appear within 30 s when started with a folder"
read -r list_x list_y <<< "$(at_units 99 250)"
xdotool mousemove --sync "$list_x" "$list_y" click 3
sleep 0.5
xdotool key Down Down Return
picker=$(find_window "$plovane_pid" '添加文件夹' 30) ||
    fail "the folder picker of 添加文件夹… did not appear within 30 s"
xdotool windowfocus --sync "$picker"
xdotool type --delay 20 "$extra"
xdotool key Return
sleep 0.5

xdotool mousemove --sync $copy_button_centre click 1
picker=$(find_window "$plovane_pid" '请设置输出目录' 30) ||
    fail "the folder picker did not appear within 30 s after adding folders and clicking 复制"
xdotool windowfocus --sync "$picker"
xdotool type --delay 20 "$out3"
xdotool key Return
box=$(find_window "$plovane_pid" '复制未全部完成' 30) ||
    fail "no box naming the FIFO appeared within 30 s of the folders' copy"
sleep 0.5
"$helper" grab "$scratch/folders.png" > /dev/null 2> "$scratch/grab3.log" ||
    fail "no screenshot of the folders' box"

# Every file, folder and link of both folders, the empty folder and the hidden
# one too; the FIFO alone stays behind.
tree_of() { (cd "$1" && find . ! -name pipe -printf '%y %p %l\n' | sort); }
[ "$(tree_of "$proj")" = "$(tree_of "$out3/proj3")" ] ||
    fail "the folder given at start-up was copied otherwise: $(tree_of "$out3/proj3" | tr '\n' ' ')"
[ "$(tree_of "$extra")" = "$(tree_of "$out3/extra3")" ] ||
    fail "the folder added through the menu was copied otherwise"
[ ! -e "$out3/proj3/pipe" ] || fail "the FIFO was copied"
cmp -s "$proj/sub/code.c" "$out3/proj3/sub/code.c" || fail "a file of the folder has other content"
[ "$(readlink "$out3/proj3/link-to-readme")" = readme.txt ] || fail "the link was not kept as a link"

xdotool windowfocus --sync "$box"
xdotool key Return
sleep 0.5

# --- The same two folders saved as a .zip through the list's menu
# ("保存为压缩包…", its last item), read back by unzip.
out4=$scratch/out4
mkdir -p "$out4"
xdotool mousemove --sync "$list_x" "$list_y" click 3
sleep 0.5
xdotool key Up Return
picker_shown() { [ "$(xdotool search --onlyvisible --pid "$plovane_pid" --name . 2> /dev/null | wc -l)" -ge 2 ]; }
wait_for 30 picker_shown || fail "the save picker of 保存为压缩包… did not appear within 30 s"
sleep 0.5
xdotool type --delay 20 "$out4/bundle.zip"
xdotool key Return
box=$(find_window "$plovane_pid" '压缩包未包含全部文件' 30) ||
    fail "no box naming the FIFO appeared within 30 s of 保存为压缩包…"
LC_ALL=C.UTF-8 unzip -tq "$out4/bundle.zip" > "$scratch/unzip.log" 2>&1 ||
    fail "unzip finds the archive damaged: $(cat "$scratch/unzip.log")"
listing=$(LC_ALL=C.UTF-8 unzip -Z "$out4/bundle.zip")
for member in "proj3/readme.txt" "proj3/sub/code.c" "proj3/sub/empty/" "proj3/.config/settings" \
    "extra3/deeper/notes.txt"; do
    grep -q " [^ ]*$member\$" <<< "$listing" || fail "the archive lacks $member: $listing"
done
grep -q "^l.* [^ ]*proj3/link-to-readme\$" <<< "$listing" || fail "the link was not stored as a link"
! grep -q "proj3/pipe" <<< "$listing" || fail "the FIFO was stored"
xdotool windowfocus --sync "$box"
xdotool key Return
sleep 0.5
xdotool mousemove --sync $close_button_centre click 1
await_end "$plovane_pid" 20 "Plovane did not end within 20 s of 关闭 (third start)"
[ "$status" -eq 0 ] || fail "Plovane ended with status $status (third start)"

echo "PASS: dropped ${#dragged[@]} files, copied them into their tree, screenshot $size;" \
    "started with a file, pasted one, deleted the first, copied the pasted one;" \
    "started with a folder, added one through the menu, copied both whole, saved both as a .zip"
