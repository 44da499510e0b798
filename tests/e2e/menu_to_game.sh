#!/usr/bin/env bash
# Scene changes through the real buttons, driven by an input script: the menu's play button
# fades into the game (build index 1); after the game is over, the retry button reloads it by
# its build index. Usage: menu_to_game.sh SWISH SOURCE_DIR
source "$(dirname "$0")/lib/preamble.sh"

cat >"$tmp/input.txt" <<'SCRIPT'
# nobody shoots, so the game is over after its 45 seconds and the grace wait
10 click PlayButton
3300 click RetryButton
SCRIPT
if ! "$swish" --headless --settings "$tmp/settings.json" --input "$tmp/input.txt" --frames 3400 \
    --trace "$tmp/trace.jsonl" 2>"$tmp/err"; then
    echo "FAIL: the run exited with an error:"
    cat "$tmp/err"
    exit 1
fi
scenes=$(grep '"ev":"scene"' "$tmp/trace.jsonl" | sed -E 's/.*"f":([0-9]+).*"index":([0-9-]+).*"name":"([^"]*)".*/\1 \2 \3/')
expected_names=$'0 menu\n1 game\n1 game'
got_names=$(echo "$scenes" | cut -d' ' -f2-)
if [[ "$got_names" != "$expected_names" ]]; then
    echo "FAIL: scene loads (frame index name):"
    echo "$scenes"
    exit 1
fi
# The play button fades first, so the game comes some frames after the click; the retry is at once.
read -r play_frame _ < <(echo "$scenes" | sed -n 2p)
read -r retry_frame _ < <(echo "$scenes" | sed -n 3p)
if [[ $play_frame -le 10 || $retry_frame -ne 3300 ]]; then
    echo "FAIL: game loaded at frame $play_frame (wanted after 10, once faded), reloaded at $retry_frame (wanted 3300)"
    exit 1
fi
tail -n 1 "$tmp/trace.jsonl" | grep -q '"ev":"end"' || { echo "FAIL: the trace does not end with end"; exit 1; }
echo "menu to game and retry: ok"
