#!/usr/bin/env bash
# Plovane as a screen reader meets it: the program in a real X server (Xvfb),
# on a private D-Bus session with the accessibility (at-spi) bus, its window
# read through pyatspi as Orca reads it. In Chinese and in English: started
# with a file, every control named and in the window's order, the file an
# entry of the list; a second start with another file adds a second entry to
# the running window; "关闭" pressed through the bus ends the program. Then the
# progress window of a copy (shown by HELPER, which moves its counts): the
# reader is told of every change of its counts, file and bar, and its cancel
# button ends it.
#   run-a11y.sh PLOVANE HELPER SCRATCH_DIR
# Exits 77 with one line on standard output where no X server, D-Bus session
# or at-spi bus can start.
set -euo pipefail

plovane=$1 helper=$2 scratch=$3
here=$(cd "$(dirname "$0")" && pwd)
# Debian's pyatspi belongs to the system's Python, whatever else PATH offers.
python=/usr/bin/python3

# shellcheck source-path=SCRIPTDIR source=../support/session-script.sh
source "$here/../support/session-script.sh"

# --- Inside the private D-Bus session (the script runs itself there).
if [ "${PLOVANE_A11Y_SESSION:-}" = 1 ]; then
    # The script's own output goes where the test's goes (descriptors 3 and
    # 4); the bus daemons keep theirs in the session's log.
    exec 1>&4 2>&3 3>&- 4>&-
    # The at-spi bus, started by its launcher on the session bus's request.
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        > /dev/null 2>> "$scratch/at-spi.log" ||
        skip "no at-spi bus: org.a11y.Bus could not start (scripts/setup test installs at-spi2-core)"

    reader() { "$python" "$here/read-tree.py" "$@"; }

    # One run of the program in LANGUAGE: started with one file, then a second
    # file from a second start, then ended through its "关闭" button.
    read_in() {
        local language=$1 locale=$2 close=$3
        local home=$scratch/home-$language
        mkdir -p "$home/config" "$home/state" "$home/runtime"
        chmod 700 "$home/runtime"
        local first=$scratch/files/a.txt second=$scratch/files/b.txt
        # Its own settings, its own single-instance socket, the locale's texts,
        # and Qt's accessibility tree exported without waiting for a reader.
        local environment=(HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state"
                           XDG_RUNTIME_DIR="$home/runtime" LC_ALL="$locale" LANG="$locale"
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
        env "${environment[@]}" "$plovane" "$first" > "$scratch/plovane-$language.log" 2>&1 &
        local pid=$!
        pids+=("$pid")
        reader check "$pid" "$language" "$first" > "$scratch/tree-$language.txt" \
            2> "$scratch/faults-$language.log" ||
            fail "in $language the window reads wrong: $(cat "$scratch/faults-$language.log")"
        env "${environment[@]}" "$plovane" "$second" > "$scratch/second-$language.log" 2>&1 ||
            fail "the second start in $language ended with status $?"
        reader check "$pid" "$language" "$first" "$second" > "$scratch/tree-$language.txt" \
            2> "$scratch/faults-$language.log" ||
            fail "in $language after a second start: $(cat "$scratch/faults-$language.log")"
        reader press "$pid" "$close" 2> "$scratch/faults-$language.log" ||
            fail "in $language: $(cat "$scratch/faults-$language.log")"
        await_end "$pid" 20 "Plovane did not end within 20 s of pressing $close ($language)"
        [ "$status" -eq 0 ] || fail "Plovane ended with status $status ($language)"

        env "${environment[@]}" "$helper" > "$scratch/progress-$language.log" 2>&1 &
        pid=$!
        pids+=("$pid")
        reader listen "$pid" "$language" > "$scratch/heard-$language.txt" \
            2> "$scratch/faults-$language.log" ||
            fail "in $language the progress window: $(cat "$scratch/faults-$language.log")"
        await_end "$pid" 20 "the progress window did not end within 20 s of its cancel ($language)"
        [ "$status" -eq 0 ] || fail "the progress window ended with status $status ($language)"

        echo "--- $language"
        cat "$scratch/tree-$language.txt" "$scratch/heard-$language.txt"
    }

    mkdir -p "$scratch/files"
    printf 'a\n' > "$scratch/files/a.txt"
    printf 'b\n' > "$scratch/files/b.txt"
    read_in zh zh_CN.UTF-8 关闭
    read_in en en_US.UTF-8 Close
    echo "PASS: every control named and in the window's order, in Chinese and English;" \
        "entries from the command line and from a second start read as children of the list;" \
        "the progress window's changes heard"
    exit 0
fi

# --- Outside: what the test needs, the X server, then the session.
command -v dbus-run-session > /dev/null ||
    skip "no D-Bus session: dbus-run-session is not installed (scripts/setup test installs dbus)"
[ -x /usr/libexec/at-spi-bus-launcher ] ||
    skip "no at-spi bus: at-spi2-core is not installed (scripts/setup test installs it)"
"$python" -c 'import pyatspi' 2> /dev/null ||
    skip "no at-spi client: $python cannot import pyatspi (scripts/setup test installs python3-pyatspi)"
command -v xauth > /dev/null || fail "xauth is not installed (scripts/setup test installs it)"

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)

start_xvfb 1024 768
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION QT_QPA_PLATFORMTHEME SESSION_MANAGER
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
export QT_QPA_PLATFORM=xcb
# In the sanitizer build the program ends with a leak check; what the system
# libraries keep for the life of the process is known to the suppressions.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../lsan.supp:print_suppressions=0}

# The session bus, and with it the at-spi bus it starts, end with the script
# run inside it.
status=0
PLOVANE_A11Y_SESSION=1 dbus-run-session -- bash "$0" "$plovane" "$helper" "$scratch" \
    3>&2 4>&1 > "$scratch/session.log" 2>&1 || status=$?
exit "$status"
