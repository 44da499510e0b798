#!/usr/bin/env bash
# The folders' includes point one way: nothing in a lower layer includes a higher one, but for
# the few tools/include_graph.py names with their reasons. Usage: layers.sh SWISH SOURCE_DIR
source "$(dirname "$0")/lib/preamble.sh"

python3 "$src/tools/include_graph.py" --src "$src/src" --check >"$tmp/check" || fail "$(cat "$tmp/check")"
# The check itself must see an upward include: a core header reaching the app.
mkdir -p "$tmp/src/platform/core" "$tmp/src/app"
echo '#include "app/Top.h"' >"$tmp/src/platform/core/Low.h"
touch "$tmp/src/app/Top.h"
python3 "$src/tools/include_graph.py" --src "$tmp/src" --check >/dev/null && fail "an include from core up to app passed the check"

[ $fails = 0 ] && echo "layers: all passed"
exit $fails
