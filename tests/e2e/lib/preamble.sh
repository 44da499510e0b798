# Sourced first by every end-to-end script, which ctest runs as SCRIPT SWISH SOURCE_DIR:
# $swish and $src from those, a scratch folder $tmp removed on exit, and `fail MESSAGE`, which
# prints the failure and counts it in $fails (the script exits with that count).
set -u
swish=$1
src=${2:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() {
    echo "FAIL: $*"
    fails=$((fails + 1))
}
