#!/usr/bin/env bash
# The event trace of a headless match: `scene` first and `end` last, every line stamped; the
# same seed gives the same trace, a recorded run replays to the same trace, and the seed is
# really used (the built-in player at skill 0.5 aims by it). Usage: trace.sh SWISH SOURCE_DIR
source "$(dirname "$0")/lib/preamble.sh"

# play NAME ARGS...: a headless match with fresh settings, traced to $tmp/NAME.jsonl.
play() {
    local name=$1
    shift
    if ! "$swish" --headless --scene game --settings "$tmp/$name.settings.json" --trace "$tmp/$name.jsonl" \
        --trace-pose Shooter,Hoop "$@" 2>"$tmp/$name.err"; then
        fail "run $name exited with an error:"
        cat "$tmp/$name.err"
    fi
}

frames=1200
play first --autoplay=0.5 --seed 7 --frames $frames --record "$tmp/input.txt"
play again --autoplay=0.5 --seed 7 --frames $frames
play replay --seed 7 --input "$tmp/input.txt"
play other --autoplay=0.5 --seed 8 --frames $frames

t="$tmp/first.jsonl"
head -n 1 "$t" | grep -q '"ev":"scene"' || fail "the first line is not the scene event: $(head -n 1 "$t")"
head -n 1 "$t" | grep -q '"index":1' || fail "the game scene does not carry build index 1"
head -n 1 "$t" | grep -q '"name":"game"' || fail "the scene event does not name the game"
tail -n 1 "$t" | grep -q "\"ev\":\"end\".*\"frames\":$frames" || fail "the last line is not the end event: $(tail -n 1 "$t")"
[[ $(grep -c '"ev":"end"' "$t") -eq 1 ]] || fail "more than one end event"
unstamped=$(grep -v '"f":' "$t" | grep -v '"t":' | grep -v '"rt":' | grep -vc '"ev":')
[[ $unstamped -eq 0 ]] || fail "$unstamped lines lack f, t, rt or ev"
for obj in Shooter Hoop; do
    n=$(grep -c "\"ev\":\"pose\".*\"obj\":\"$obj\"" "$t")
    [[ $n -eq $frames ]] || fail "$n pose lines for $obj, wanted $frames"
done
grep -q '"ev":"spawn"' "$t" || fail "the built-in player never shot"

cmp -s "$t" "$tmp/again.jsonl" || fail "the same seed gave another trace"
cmp -s "$t" "$tmp/replay.jsonl" || fail "replaying the recorded input gave another trace"
cmp -s "$t" "$tmp/other.jsonl" && fail "another seed gave the same trace"

# Standard output carries the same lines as a file.
"$swish" --headless --scene game --settings "$tmp/stdout.settings.json" --trace - --trace-pose Shooter,Hoop \
    --autoplay=0.5 --seed 7 --frames $frames >"$tmp/stdout.jsonl" 2>/dev/null
cmp -s "$t" "$tmp/stdout.jsonl" || fail "--trace - differs from --trace FILE"

if [[ $fails -ne 0 ]]; then
    echo "$fails check(s) failed"
    exit 1
fi
echo "all trace checks passed"
