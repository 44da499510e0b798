#!/usr/bin/env bash
# The pause screen is modal, and a press the interface takes never reaches the ball; driven by
# input scripts on the real match scene. Usage: pause_screen.sh SWISH SOURCE_DIR
source "$(dirname "$0")/lib/preamble.sh"

# play NAME SCRIPT ARGS...: a headless match with fresh settings, traced to $tmp/NAME.jsonl.
play() {
    local name=$1 script=$2
    shift 2
    printf '%s\n' "$script" >"$tmp/$name.txt"
    if ! "$swish" --headless --scene game --settings "$tmp/$name.settings.json" --input "$tmp/$name.txt" \
        --trace "$tmp/$name.jsonl" "$@" 2>"$tmp/$name.err"; then
        fail "run $name exited with an error:"
        cat "$tmp/$name.err"
    fi
}
# after FRAME FILE: the trace lines of frames after FRAME, poses left out.
after() { grep -v '"ev":"pose"' "$2" | awk -v f="$1" 'match($0, /"f":[0-9]+/) { if (substr($0, RSTART + 4, RLENGTH - 4) + 0 > f) print }'; }

# A level of 2 seconds whose target is met at once: the bonus shot comes at 5 s. The resting ball
# is a child of the camera, so it stands at the same screen point at every shooting point.
short=(--set 'GameManager/GameMgr.targettime=[2,45]' --set 'GameManager/GameMgr.targetscore=[0,14]')
ball_x=640 ball_y=167

# Next under the open pause screen: clicked in the frame after Escape (the panel has only begun
# to grow), and once it has grown pressed on its left end (its middle then lies under Resume).
# The level, its clock and the time scale stay as they are.
play next "330 down $ball_x $ball_y
331 move $ball_x 200
340 up $ball_x 420
700 key escape
701 click NextButton
760 down 407 180
760 up 407 180
800 quit" "${short[@]}"
t="$tmp/next.jsonl"
grep -q '"ev":"active".*"obj":"LevelUpPanel","on":true' "$t" || fail "next: the level-up panel never came"
after 699 "$t" | grep -q '"ev":"timescale".*"v":0' || fail "next: Escape did not pause"
after 700 "$t" | grep '"ev":"timescale"\|"obj":"LevelText"\|"obj":"TimeText"\|"obj":"LevelUpPanel"' >"$tmp/next.changed"
[[ -s "$tmp/next.changed" ]] && fail "next: a click under the pause screen reached Next:" && cat "$tmp/next.changed"

# Retry under the pause screen over the game-over panel (nobody shoots in 45 + 2.5 s).
play retry "3000 key escape
3001 click RetryButton
3060 click RetryButton
3100 quit"
[[ $(grep -c '"ev":"scene"' "$tmp/retry.jsonl") -eq 1 ]] || fail "retry: a click under the pause screen reloaded the match"

# Resume lies over the resting ball: its click closes the pause screen and is no press on the
# ball, so the swipe that follows, started beside the ball, throws nothing.
play resume "60 key escape
90 click CloseButton
120 down 200 600
121 move 220 600
130 up 300 650
200 quit"
grep -q '"ev":"active".*"obj":"OptionsPanel","on":false' "$tmp/resume.jsonl" || fail "resume: the pause screen did not close"
grep -q '"ev":"spawn"' "$tmp/resume.jsonl" && fail "resume: the click on Resume was taken as a press on the ball"

# A pause drops the swipe under way: the release after it throws nothing, whether it comes while
# paused or after Resume, and whether Escape or the window losing the focus paused the game.
# The same swipe without a pause throws (the check can fail).
swipe="30 down $ball_x 160
31 move $ball_x 200"
play swipe_plain "$swipe
60 up 100 700
120 quit"
grep -q '"ev":"spawn".*"tag":"BasketBall"' "$tmp/swipe_plain.jsonl" || fail "swipe: the swipe without a pause threw nothing"
for case in "escape|35 key escape|60 up 100 700" \
    "escape_resume|35 key escape|50 click CloseButton|60 up 100 700" \
    "focus|35 pause|60 up 100 700|70 resume" \
    "focus_resume|35 pause|40 resume|45 click CloseButton|60 up 100 700"; do
    IFS='|' read -r name rest <<<"$case"
    play "swipe_$name" "$swipe
${rest//|/$'\n'}
200 quit"
    grep '"ev":"spawn".*"tag":"BasketBall"' "$tmp/swipe_$name.jsonl" >"$tmp/swipe_$name.spawned" &&
        fail "swipe $name: a ball was thrown by a swipe the pause had cancelled:" && cat "$tmp/swipe_$name.spawned"
done
# After the pause the next swipe throws as usual.
play swipe_again "$swipe
35 key escape
50 click CloseButton
90 down $ball_x 160
91 move $ball_x 200
100 up $ball_x 420
160 quit"
grep -q '"ev":"spawn".*"tag":"BasketBall"' "$tmp/swipe_again.jsonl" || fail "swipe: no throw after the pause was closed"

if [[ $fails -ne 0 ]]; then
    echo "$fails check(s) failed"
    exit 1
fi
echo "pause screen checks passed"
