#!/usr/bin/env bash
# Exit codes and messages of the headless runner: 0 done, 2 bad command line, 3 bad data file
# (scene, input script, --set), 4 no display. Usage: exit_codes.sh SWISH SOURCE_DIR
source "$(dirname "$0")/lib/preamble.sh"

fx="$src/tests/fixtures/assets"
lobby="$src/tests/fixtures/e2e"
run=("$swish" --headless --settings "$tmp/settings.json")

# Runs.
expect 0 "" "${run[@]}" --assets "$fx" --scene title --frames 10
expect 0 "" "${run[@]}" --frames 10
expect 0 "" "${run[@]}" --assets "$fx" --scene arena --seconds 0.5 --set 'Score/Text.text="9"'

# A settings path that is not a regular file is left alone (a pipe must not even block the
# start); the run goes on with its settings in memory and exits as usual.
mkfifo "$tmp/pipe.json"
mkdir "$tmp/folder.json"
expect 0 "$tmp/pipe.json is a named pipe" "$swish" --headless --settings "$tmp/pipe.json" --frames 5
expect 0 "$tmp/folder.json is a folder" "$swish" --headless --settings "$tmp/folder.json" --frames 5
[[ -p "$tmp/pipe.json" && -d "$tmp/folder.json" ]] || { echo "FAIL: the settings path was replaced"; fails=$((fails + 1)); }

# Bad command lines name the option.
expect 2 "--bogus" "${run[@]}" --bogus
expect 2 "--frames: expected a whole number" "${run[@]}" --frames ten
expect 2 "--size: expected WxH" "${run[@]}" --size 100
expect 2 "--scene: no scene named 'nowhere'" "${run[@]}" --scene nowhere --frames 1
expect 2 "--set: expected OBJ/COMP.FIELD=JSON" "${run[@]}" --set nonsense --frames 1
expect 2 "--screenshot" "${run[@]}" --screenshot "$tmp/x.png" --frames 1
expect 2 "--frames: expected" "${run[@]}" --frames '' --seconds 1
for opt in --seconds --dt --seed --size; do
    expect 2 "$opt: expected" "${run[@]}" "$opt" '' --frames 1
done
expect 2 "--dt: expected a number of seconds, at least 0.0001" "${run[@]}" --dt 1e-45 --seconds 1
printf '0 dt 1e-40\n' >"$tmp/tiny.txt"
expect 3 "$tmp/tiny.txt:1: dt needs a frame time" "${run[@]}" --input "$tmp/tiny.txt" --seconds 1
# The clock may stop for a frame, but a script that leaves it stopped could never reach --seconds.
printf '0 dt 0\n5 dt 0.02\n9 dt 0\n' >"$tmp/stopped.txt"
expect 3 "$tmp/stopped.txt:3: dt 0 is the script's last frame time" "${run[@]}" --input "$tmp/stopped.txt" --seconds 1
expect 0 "" "${run[@]}" --input "$tmp/stopped.txt" --seconds 1 --frames 20
printf '0 dt 0\n5 dt 0.02\n' >"$tmp/restarted.txt"
expect 0 "" "${run[@]}" --input "$tmp/restarted.txt" --seconds 1

# Bad scene files name the file, the JSON path (or line and column) and the problem.
mkdir -p "$tmp/bad/scenes"
echo '{"scenes": ["menu"]}' >"$tmp/bad/scenes/index.json"
printf '{"objects": [\n  {"name": "A", "components": {"Text": {"text": 1}}}\n]}\n' >"$tmp/bad/scenes/menu.json"
expect 3 "$tmp/bad/scenes/menu.json: /objects/0/components/Text/text: expected a string" \
    "${run[@]}" --assets "$tmp/bad" --frames 1
printf '{"objects": [\n  {"name": "A"\n]}\n' >"$tmp/bad/scenes/menu.json"
expect 3 "$tmp/bad/scenes/menu.json:3:1: syntax error" "${run[@]}" --assets "$tmp/bad" --frames 1
echo '{"scenes": ["menu"' >"$tmp/bad/scenes/index.json"
expect 3 "$tmp/bad/scenes/index.json:2:1: syntax error" "${run[@]}" --assets "$tmp/bad" --frames 1

# Bad input scripts name the file and line.
printf '0 down 1 2\n# ok\n3 jump\n' >"$tmp/bad.txt"
expect 3 "$tmp/bad.txt:3: unknown verb 'jump'" "${run[@]}" --assets "$fx" --scene title --input "$tmp/bad.txt"
printf '2 click Nothing\n' >"$tmp/click.txt"
expect 3 "$tmp/click.txt:1: no UI object named 'Nothing' to click" \
    "${run[@]}" --assets "$fx" --scene title --input "$tmp/click.txt" --frames 5

# Bad --set values name the --set.
expect 3 "--set Title/Text.txt=1: unknown field 'txt' of Text" \
    "${run[@]}" --assets "$fx" --scene title --set 'Title/Text.txt=1' --frames 1
expect 3 "--set Title/Text.text=1: expected a string" \
    "${run[@]}" --assets "$fx" --scene title --set 'Title/Text.text=1' --frames 1
expect 3 "--set Title/Txt.text=1: unknown component 'Txt'" \
    "${run[@]}" --assets "$fx" --scene title --set 'Title/Txt.text=1' --frames 1
expect 3 "--set Nobody/Text.text=\"x\": no scene of the build list holds an object named 'Nobody'" \
    "${run[@]}" --assets "$fx" --scene title --set 'Nobody/Text.text="x"' --frames 1

# What the game relies on is checked before the scene runs: level tables of one length, enough
# shooting points, the objects components find by name. The documented example runs.
expect 0 "" "${run[@]}" --scene game --frames 30 --set 'GameManager/GameMgr.targetscore=[1,2,3,4,5,6,7,8,9,10]'
expect 3 "game.json: --set GameManager/GameMgr.targetscore=[1,2,3]: targetscore and targettime" \
    "${run[@]}" --scene game --frames 1 --set 'GameManager/GameMgr.targetscore=[1,2,3]'
expect 3 "game.json: --set GameManager/GameMgr.points=[\"GameManager\"]: points needs at least 2 entries" \
    "${run[@]}" --scene game --frames 1 --set 'GameManager/GameMgr.points=["GameManager"]'
expect 3 "game.json: --set GameManager/GameMgr.points=[\"GameManager\",null]: [1]: a point is missing" \
    "${run[@]}" --scene game --frames 1 --set 'GameManager/GameMgr.points=["GameManager",null]'
expect 3 "--set GameManager/GameMgr.lerpTime=1e400: malformed JSON value: number overflow" \
    "${run[@]}" --scene game --frames 1 --set 'GameManager/GameMgr.lerpTime=1e400'
mkdir -p "$tmp/nogm/scenes"
echo '{"scenes": ["game"]}' >"$tmp/nogm/scenes/index.json"
sed 's/"name": "GameManager"/"name": "GameBoss"/' "$src/assets/scenes/game.json" >"$tmp/nogm/scenes/game.json"
expect 3 "needs an object named 'GameManager' in the scene" "${run[@]}" --assets "$tmp/nogm" --scene game --frames 1

# A bad scene reached at run time (the play button fades into it) stops the run with exit 3,
# and the running scene is never replaced by a half-built one.
printf '5 click PlayButton\n' >"$tmp/play.txt"
expect 3 "$lobby/scenes/game.json: /objects/1/components/Text/fontSize: expected a number" \
    "${run[@]}" --assets "$lobby" --scene lobby --input "$tmp/play.txt" --frames 600 --trace "$tmp/trace.jsonl"
if [[ $(grep -c '"ev":"scene"' "$tmp/trace.jsonl") -ne 1 ]] || grep -q '"name":"game"' "$tmp/trace.jsonl"; then
    echo "FAIL: the trace of the refused load shows another scene"
    fails=$((fails + 1))
fi

# No display: exit 4, pointing at --headless.
expect 4 "--headless" env -u DISPLAY -u WAYLAND_DISPLAY "$swish" --settings "$tmp/settings.json" --frames 1

if [[ $fails -ne 0 ]]; then
    echo "$fails check(s) failed"
    exit 1
fi
echo "all exit-code checks passed"
