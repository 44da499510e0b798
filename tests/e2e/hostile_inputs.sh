#!/usr/bin/env bash
# What a hostile or careless command line gets: a bound named instead of a run that takes all
# the memory, files that are not ours left alone, inputs that would block or never end
# refused, failed writes reported. Usage: hostile_inputs.sh SWISH SOURCE_DIR
source "$(dirname "$0")/lib/preamble.sh"

run=("$swish" --headless --settings "$tmp/settings.json")
game=("${run[@]}" --scene game --frames 2)

# Counts and sizes from a scene value have bounds, named with the field.
expect 3 "--set StarFx/ParticleSystem.count=2147483647: count must be in 0..1000, got 2147483647" \
    "${game[@]}" --set 'StarFx/ParticleSystem.count=2147483647'
expect 3 "--set BigStarFx/ParticleSystem.count=-1: count must be in 0..1000, got -1" \
    "${game[@]}" --set 'BigStarFx/ParticleSystem.count=-1'
expect 0 "" "${game[@]}" --set 'StarFx/ParticleSystem.count=1000'
expect 3 "--set GameManager/GameMgr.targetscore=[1,2147483647]: [1]: targetscore must be in 0..1000000, got 2147483647" \
    "${game[@]}" --set 'GameManager/GameMgr.targetscore=[1,2147483647]' --set 'GameManager/GameMgr.targettime=[20,20]'
expect 3 "--set GameManager/GameMgr.targettime=[20,-5]: [1]: targettime must be in 0..86400, got -5" \
    "${game[@]}" --set 'GameManager/GameMgr.targettime=[20,-5]' --set 'GameManager/GameMgr.targetscore=[1,2]'

# Numbers a float cannot hold, duplicate keys.
expect 3 "--set ShooterCam/Camera.fieldOfView=1e39: number out of range for a 32-bit float" \
    "${game[@]}" --set 'ShooterCam/Camera.fieldOfView=1e39'
expect 3 "--set GameManager/GameMgr.targetscore=[1,{\"a\":1,\"a\":2}]: malformed JSON value: duplicate key 'a'" \
    "${game[@]}" --set 'GameManager/GameMgr.targetscore=[1,{"a":1,"a":2}]'

# --settings pointed at a file that is not ours: left byte for byte, one warning, run goes on.
mkdir -p "$tmp/assets"
cp -r "$src/assets/scenes" "$tmp/assets/"
# The menu is small enough to be read and told apart by its shape; the game scene is larger
# than any settings file, so it is left alone unread.
for scene in menu:"is not a settings file" game:"left as it is"; do
    file=$tmp/assets/scenes/${scene%%:*}.json
    before=$(sha1sum <"$file")
    expect 0 "${scene#*:}" "$swish" --headless --assets "$tmp/assets" --scene menu --frames 2 --settings "$file"
    [[ $(sha1sum <"$file") == "$before" && ! -e $file.bad ]] ||
        fail "--settings moved or changed the scene it was pointed at ($file)"
done
printf 'call the plumber\n' >"$tmp/notes.txt"
ln -s "$tmp/notes.txt" "$tmp/link.json"
expect 0 "$tmp/notes.txt is not a settings file" "$swish" --headless --frames 2 --settings "$tmp/link.json"
[[ $(cat "$tmp/notes.txt") == "call the plumber" && -L $tmp/link.json && ! -e $tmp/notes.txt.bad ]] ||
    fail "--settings through a link changed the notes"
printf '{"Best": 12}' >"$tmp/ro.json"
chmod a-w "$tmp/ro.json"
expect 0 "$tmp/ro.json is read-only" "$swish" --headless --frames 2 --settings "$tmp/ro.json"
[[ $(cat "$tmp/ro.json") == '{"Best": 12}' ]] || fail "a read-only settings file was replaced"

# Inputs that would block or never end: refused before the run starts.
mkfifo "$tmp/script.fifo"
expect 3 "$tmp/script.fifo: is a named pipe, not a file" "${run[@]}" --frames 2 --input "$tmp/script.fifo"
expect 3 "/dev/zero: is a device, not a file" "${run[@]}" --frames 2 --input /dev/zero
rm "$tmp/assets/scenes/menu.json"
mkfifo "$tmp/assets/scenes/menu.json"
expect 3 "$tmp/assets/scenes/menu.json: is a named pipe, not a file" "${run[@]}" --assets "$tmp/assets" --frames 2
rm "$tmp/assets/scenes/menu.json"
mkdir "$tmp/assets/scenes/menu.json"
expect 3 "$tmp/assets/scenes/menu.json: is a folder, not a file" "${run[@]}" --assets "$tmp/assets" --frames 2
rmdir "$tmp/assets/scenes/menu.json"
printf '{"objects": []}\0{"junk"' >"$tmp/assets/scenes/menu.json"
expect 3 "$tmp/assets/scenes/menu.json:1:16: NUL byte" "${run[@]}" --assets "$tmp/assets" --frames 2
printf '0 quit # \0junk\n' >"$tmp/nul.txt"
expect 3 "$tmp/nul.txt:1: NUL byte at column 10" "${run[@]}" --input "$tmp/nul.txt"

# Writes that fail are one message each and exit 5; a run that wrote everything exits 0.
expect 5 "--trace: cannot write '/dev/full': No space left on device" "${run[@]}" --frames 30 --trace /dev/full
expect 5 "--record: cannot write '/dev/full': No space left on device" "${run[@]}" --frames 30 --autoplay --record /dev/full
timeout 60 "${run[@]}" --frames 30 --trace - >/dev/full 2>"$tmp/err"
rc=$?
[[ $rc -eq 5 ]] && grep -qF -- "--trace: cannot write standard output: No space left on device" "$tmp/err" ||
    fail "--trace - to a full device: exit $rc, $(cat "$tmp/err")"
timeout 60 "${run[@]}" --frames 30 --trace - >&- 2>"$tmp/err"
rc=$?
[[ $rc -eq 5 ]] && grep -qF -- "--trace: cannot write standard output: Bad file descriptor" "$tmp/err" ||
    fail "--trace - with standard output closed: exit $rc, $(cat "$tmp/err")"
[[ $(grep -c 'cannot write' "$tmp/err") -eq 1 ]] || fail "a failed trace said so more than once"
expect 0 "" "${run[@]}" --frames 30 --trace "$tmp/trace.jsonl" --record "$tmp/rec.txt"

# Recording onto the script being played would empty it first: refused, the script kept.
printf '0 dt 0.02\n5 quit\n' >"$tmp/play.txt"
ln -s "$tmp/play.txt" "$tmp/play-link.txt"
ln "$tmp/play.txt" "$tmp/play-hard.txt"
for rec in "$tmp/play.txt" "$tmp/play-link.txt" "$tmp/play-hard.txt" "$tmp/./play.txt"; do
    expect 2 "--record: '$rec' is the script given to --input" "${run[@]}" --input "$tmp/play.txt" --record "$rec"
done
[[ $(cat "$tmp/play.txt") == $'0 dt 0.02\n5 quit' ]] || fail "the played script was overwritten"
expect 0 "" "${run[@]}" --input "$tmp/play.txt" --record "$tmp/other.txt"

if [[ $fails -ne 0 ]]; then
    echo "$fails check(s) failed"
    exit 1
fi
echo "all hostile-input checks passed"
