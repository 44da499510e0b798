#!/usr/bin/env bash
# The real binary in a window (Xvfb in CI): it opens, draws the game scene and writes the frame
# as a PNG that is a real picture, not an empty or one-colour image.
# Usage: window_screenshot.sh SWISH SOURCE_DIR
source "$(dirname "$0")/lib/preamble.sh"
if [[ -z "${DISPLAY:-}" ]]; then
    echo "no DISPLAY: the window run is covered where the test command starts Xvfb"
    exit 0
fi
export LIBGL_ALWAYS_SOFTWARE=1
if ! "$swish" --scene game --frames 20 --screenshot "$tmp/frame.png" --settings "$tmp/settings.json" \
    --trace "$tmp/trace.jsonl" 2>"$tmp/err"; then
    echo "FAIL: the window run exited with an error:"
    cat "$tmp/err"
    exit 1
fi
[[ -s "$tmp/frame.png" ]] || { echo "FAIL: no screenshot written"; exit 1; }
magic=$(head -c 8 "$tmp/frame.png" | od -An -tx1 | tr -d ' \n')
[[ "$magic" == "89504e470d0a1a0a" ]] || { echo "FAIL: the screenshot is not a PNG ($magic)"; exit 1; }
# A court, a hoop and the labels compress far worse than a flat colour (a few hundred bytes).
size=$(stat -c %s "$tmp/frame.png")
(( size > 20000 )) || { echo "FAIL: the screenshot is suspiciously small ($size bytes)"; exit 1; }
grep -q '"ev":"end"' "$tmp/trace.jsonl" || { echo "FAIL: the trace has no end line"; exit 1; }
# Without a sound device the game says so once; the sound libraries' own logs stay quiet.
if grep -v "the game runs silent" "$tmp/err" | grep -q .; then
    echo "FAIL: the window run wrote more than its own message:"
    cat "$tmp/err"
    exit 1
fi
echo "window screenshot: ok ($size bytes)"
