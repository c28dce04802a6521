# Starts a virtual X server for a test and exports its DISPLAY once the server answers.
# Sourced by the tests that start the real program; needs fail() and $work, and sets
# $xvfb_pid for the test's cleanup.
start_xvfb() {
    # -noreset: by default the server starts over whenever its last client leaves, and
    # a client connecting in that moment is refused; the tests' probes (xdpyinfo,
    # xdotool) come and go while the program is still starting.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/display")"
    # The number is told when the server listens; a client is let in only once it
    # has answered one, so that a server that went away is told as such.
    for _ in $(seq 100); do
        xdpyinfo >/dev/null 2>&1 && return 0
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb on $DISPLAY ended: $(cat "$work/xvfb.log")"
        sleep 0.1
    done
    fail "Xvfb on $DISPLAY does not answer: $(cat "$work/xvfb.log")"
}
