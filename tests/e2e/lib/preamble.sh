# Sourced first by every end-to-end script, which ctest runs as SCRIPT SWISH SOURCE_DIR:
# $swish and $src from those, a scratch folder $tmp removed on exit (read-only files in it too),
# `fail MESSAGE`, which prints the failure and counts it in $fails (the script exits with that
# count), and `expect CODE TEXT COMMAND...`.
set -u
swish=$1
src=${2:-}
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
fails=0
fail() {
    echo "FAIL: $*"
    fails=$((fails + 1))
}

# expect CODE TEXT COMMAND...: the command, given no input, exits with CODE within 60 s and its
# standard error holds TEXT (an empty TEXT: standard error stays empty).
expect() {
    local code=$1 text=$2
    shift 2
    timeout 60 "$@" >"$tmp/out" 2>"$tmp/err" </dev/null
    local rc=$?
    local said=1
    if [[ -z $text ]]; then [[ -s $tmp/err ]] && said=0; else grep -qF -- "$text" "$tmp/err" || said=0; fi
    if [[ $rc -ne $code || $said -eq 0 ]]; then
        echo "FAIL: $* -> exit $rc, wanted $code with: $text"
        sed 's/^/  stderr: /' "$tmp/err"
        fails=$((fails + 1))
    fi
}
