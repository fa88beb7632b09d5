#!/usr/bin/env bash
# Every text the sources pass through Tr (or mark PLOVANE_TR_NOOP) has its
# English in the .ts: lupdate brings a copy of the .ts up to date with the
# sources, and no message of the copy may be left unfinished.
#   check-ts.sh LUPDATE TS_FILE WORK_FOLDER LUPDATE_ARGUMENTS...
set -euo pipefail
lupdate=$1 ts=$2 work=$3
shift 3

rm -rf "$work"
mkdir -p "$work"
copy="$work/$(basename "$ts")"
cp "$ts" "$copy"
"$lupdate" "$@" -ts "$copy" > "$work/lupdate.log" 2>&1 || { cat "$work/lupdate.log"; exit 1; }

unfinished=$(grep -c 'type="unfinished"' "$copy" || true)
if [ "$unfinished" -ne 0 ]; then
    echo "texts without English in $(basename "$ts") (run the plovane_lupdate target and translate):"
    grep -B1 'type="unfinished"' "$copy" | grep '<source>' | sed 's/^ */  /'
    exit 1
fi
echo "$(grep -c '<source>' "$copy") texts, all translated"
