# Sourced by the scripts that open windows: start_xvfb FIRST starts a virtual X server on the
# first free display number from FIRST when there is no display, and leaves its pid in xvfb_pid
# (empty when none was started). The screen fits a portrait phone's window, and -noreset keeps
# the server up between one window closing and the next opening.
xvfb_pid=""
start_xvfb() {
  [[ -n "${DISPLAY:-}" ]] && return 0
  local n
  for n in $(seq "$1" $(($1 + 30))); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
      Xvfb ":$n" -screen 0 1920x1440x24 -nolisten tcp -noreset >/dev/null 2>&1 &
      xvfb_pid=$!
      export DISPLAY=":$n"
      break
    fi
  done
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${DISPLAY#:} ]] && break; sleep 0.1; done
}
