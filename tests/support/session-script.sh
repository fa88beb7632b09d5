# shellcheck shell=bash
# The parts the scripts that start a display server and the program share:
# skipping, failing with the logs, waiting, starting an X server, and ending
# what they started.
# Sourced after the script has set scratch, its folder, where its *.log files
# are.

# The exit status CTest counts as a skipped test.
skip_status=77

fail() {
    echo "FAIL: $*" >&2
    for log in "${scratch:?}"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")" >&2; tail -n 40 "$log" >&2; }
    done
    exit 1
}

skip() {
    echo "SKIP: $*"
    exit "$skip_status"
}

# Waits up to SECONDS for COMMAND to succeed.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# The X server has told its display number, or has ended.
xvfb_display_known() { [ -s "$scratch/display" ] || ! kill -0 "$xvfb_pid" 2> /dev/null; }

# Starts an X server (Xvfb) of WIDTH x HEIGHT pixels on a display number of its
# own choosing, with a private cookie, and exports DISPLAY and XAUTHORITY for
# it; skips the test where none can start. Needs xauth.
start_xvfb() {
    local pixels_wide=$1 pixels_high=$2
    command -v Xvfb > /dev/null || skip "no X server: Xvfb is not installed (scripts/setup test installs it)"
    local cookie
    cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
    export XAUTHORITY=${scratch:?}/Xauthority
    : > "$scratch/server-auth"
    : > "$XAUTHORITY"
    xauth -q -f "$scratch/server-auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
    # Its core fonts are the built-in ones: Qt draws text with the client's
    # fonts, and the X font packages are only recommended by the server's package.
    Xvfb -displayfd 3 -auth "$scratch/server-auth" -nolisten tcp -noreset -fp built-ins \
        -screen 0 "${pixels_wide}x${pixels_high}x24" \
        3> "$scratch/display" > "$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    pids+=("$xvfb_pid")
    wait_for 20 xvfb_display_known || skip "no X server: Xvfb did not start within 20 s"
    kill -0 "$xvfb_pid" 2> /dev/null ||
        skip "no X server: Xvfb could not start ($(tail -n 1 "$scratch/xvfb.log"))"
    local display
    display=:$(head -n 1 "$scratch/display")
    xauth -q -f "$XAUTHORITY" add "$display" MIT-MAGIC-COOKIE-1 "$cookie"
    export DISPLAY=$display
}

# The programs the script started and has not yet seen end; whatever the
# outcome, they end with it.
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2> /dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2> /dev/null || true
    done
}
trap cleanup EXIT
trap "exit 130" INT TERM HUP

# Waits up to SECONDS for the started program PID to end and sets status to its
# exit status; fails with WHAT when it does not end in time.
# shellcheck disable=SC2034 # status is read by the scripts that source this one
status=0
# shellcheck disable=SC2034
await_end() {
    local pid=$1 seconds=$2 what=$3
    timeout "$seconds" tail --pid="$pid" -f /dev/null || fail "$what"
    status=0
    wait "$pid" || status=$?
    local kept=() other
    for other in "${pids[@]}"; do
        [ "$other" = "$pid" ] || kept+=("$other")
    done
    pids=("${kept[@]}")
}
