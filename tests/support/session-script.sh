# shellcheck shell=bash
# The parts the scripts that start a display server and the program share:
# skipping, failing with the logs, waiting, and ending what they started.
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
