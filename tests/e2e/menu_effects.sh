#!/usr/bin/env bash
# The effects toolkit where the player sees it: in a headless run of the menu the title types
# itself out and the best score counts up to the stored value; in the game the level-up panel
# counts the level's score up and shows its target. Usage: menu_effects.sh SWISH SOURCE_DIR
source "$(dirname "$0")/lib/preamble.sh"

# texts OBJ FILE: the texts the trace shows OBJ taking, one a line, in order.
texts() {
    python3 -c '
import json, sys
for line in open(sys.argv[2]):
    e = json.loads(line)
    if e["ev"] == "text" and e["obj"] == sys.argv[1]:
        print(e["text"])' "$1" "$2"
}

echo '{"Best": 37}' >"$tmp/settings.json"
"$swish" --headless --frames 150 --settings "$tmp/settings.json" --trace "$tmp/menu.jsonl" 2>"$tmp/menu.err" ||
    { fail "menu run failed"; cat "$tmp/menu.err"; }

title=$(texts Title "$tmp/menu.jsonl" | tr '\n' '|')
[ "$title" = "|S|SW|SWI|SWIS|SWISH|" ] || fail "the title did not type itself out: $title"

best=$(texts BestValue "$tmp/menu.jsonl")
[ "$(echo "$best" | tail -1)" = 37 ] || fail "the best score did not count up to 37: $(echo "$best" | tr '\n' ' ')"
[ "$(echo "$best" | wc -l)" -ge 10 ] || fail "the best score jumped instead of counting: $(echo "$best" | tr '\n' ' ')"
echo "$best" | sort -n -c 2>/dev/null || fail "the best score did not count upwards: $(echo "$best" | tr '\n' ' ')"
grep -q '"BestValue":"37"' <(tail -1 "$tmp/menu.jsonl") || fail "the end labels do not show the best 37"
grep -q '"ev":"warning"' "$tmp/menu.jsonl" && fail "the menu run logged warnings"

# A short first level the built-in player clears: the level-up panel tallies it.
"$swish" --headless --scene game --autoplay --seed 3 --frames 1500 --settings "$tmp/game.json" \
    --set 'GameManager/GameMgr.targettime=[12,45,45,45,40,40,40,40,35,35]' \
    --set 'GameManager/GameMgr.targetscore=[3,14,18,22,26,30,36,42,48,56]' \
    --trace "$tmp/game.jsonl" 2>"$tmp/game.err" || { fail "game run failed"; cat "$tmp/game.err"; }
scored=$(python3 -c '
import json, sys
score = None
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e["ev"] == "active" and e["obj"] == "LevelUpPanel" and e["on"]:
        print(score); break
    if e["ev"] == "text" and e["obj"] == "ScoreText":
        score = e["text"]' "$tmp/game.jsonl")
[ -n "$scored" ] && [ "$scored" != None ] || fail "the level-up panel never showed"
tally=$(texts LevelUpScore "$tmp/game.jsonl")
[ "$(echo "$tally" | tail -1)" = "$scored" ] || fail "the panel counted to '$(echo "$tally" | tail -1)', not $scored"
[ "$(echo "$tally" | wc -l)" -ge 2 ] || fail "the panel's score did not count up: $tally"
[ "$(texts LevelUpTarget "$tmp/game.jsonl" | tail -1)" = "Level target 3" ] || fail "the panel's target is not 3"
# A fresh store: any score is a new best, announced by the blinking notice.


# A level lost without a goal: the game-over panel shows 0 of its target and no new best.
"$swish" --headless --scene game --frames 420 --settings "$tmp/lost.json" \
    --set 'GameManager/GameMgr.targettime=[3,45,45,45,40,40,40,40,35,35]' \
    --set 'GameManager/GameMgr.targetscore=[9,14,18,22,26,30,36,42,48,56]' \
    --trace "$tmp/lost.jsonl" 2>"$tmp/lost.err" || { fail "lost run failed"; cat "$tmp/lost.err"; }
grep -q '"obj":"GameOverPanel","on":true' "$tmp/lost.jsonl" || fail "the game-over panel never showed"
[ "$(texts GameOverTarget "$tmp/lost.jsonl" | tail -1)" = "Level target 9" ] || fail "the game-over target is not 9"
[ -z "$(texts GameOverScore "$tmp/lost.jsonl")" ] || fail "a score was counted on a level without goals"
grep -q '"obj":"GameOverNewBest","on":true' "$tmp/lost.jsonl" && fail "a new best was announced without one"

[ $fails = 0 ] && echo "menu_effects: all passed"
exit $fails
