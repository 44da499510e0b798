#!/usr/bin/env bash
# `swish curves`: every preset sampled at t = 0, 0.01, ..., 1 as CSV, the keys with the
# header first, and the PNG grid. Usage: curves.sh SWISH SOURCE_DIR
source "$(dirname "$0")/lib/preamble.sh"

"$swish" curves >"$tmp/samples.csv" || fail "swish curves exited with $?"
[ "$(head -1 "$tmp/samples.csv")" = "preset,t,value" ] || fail "samples: header is '$(head -1 "$tmp/samples.csv")'"
awk -F, 'NR > 1 { n[$1]++; if ($2 == "1" && $3 != "1") bad = bad " " $1 ": " $3 }
         END { for (p in n) { c++; if (n[p] != 101) bad = bad " " p " has " n[p] " samples" }
               if (c != 37) bad = bad " " c " presets"; if (bad) { print bad; exit 1 } }' "$tmp/samples.csv" ||
    fail "samples: $(awk -F, 'NR > 1 { n[$1]++ } END { for (p in n) c++; print c " presets" }' "$tmp/samples.csv")"
grep -qx "Linear,0.25,0.25" "$tmp/samples.csv" || fail "samples: Linear at 0.25 is not 0.25"
grep -qx "Square,0.49,0" "$tmp/samples.csv" || fail "samples: Square at 0.49 is not 0"
grep -qx "Square,0.5,0.5" "$tmp/samples.csv" || fail "samples: Square at 0.5 is not 0.5"

"$swish" curves --keys >"$tmp/keys.csv" || fail "swish curves --keys exited with $?"
[ "$(head -1 "$tmp/keys.csv")" = "preset,index,time,value,in,out" ] || fail "keys: header"
[ "$(grep -c '^BounceEaseInOut,' "$tmp/keys.csv")" = 38 ] || fail "keys: BounceEaseInOut has not 38 keys"
grep -qx "Square,1,0.5,0.5,Infinity,Infinity" "$tmp/keys.csv" || fail "keys: Square's middle key"
grep -q "^QuadEaseOut,0,0,0,1.875,1.875$" "$tmp/keys.csv" || fail "keys: QuadEaseOut's first key"

"$swish" curves --png "$tmp/curves.png" || fail "swish curves --png exited with $?"
[ "$(head -c 8 "$tmp/curves.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "png: not a PNG"
[ "$(stat -c %s "$tmp/curves.png")" -gt 20000 ] || fail "png: too small to hold 37 plots"

"$swish" curves --nonsense 2>/dev/null
[ $? = 2 ] || fail "an unknown option does not exit with 2"

[ $fails = 0 ] && echo "curves: all passed"
exit $fails
