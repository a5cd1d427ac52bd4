# Starting a private Xvfb, shared by the Wine and X11 end-to-end libraries.

# xvfb_start FIRST LAST LOG [XVFB_ARGS...]: a 1920x1080x24 server (XVFB_SCREEN, when set,
# gives another WxHxD) on the first free display from :FIRST to :LAST; sets XVFB_PID and
# exports DISPLAY. Fails when none would start.
xvfb_start() {
    local first=$1 last=$2 log=$3 n tries
    shift 3
    for n in $(seq "$first" "$last"); do
        { [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; } && continue
        # -noreset: a server that resets when its last client leaves refuses, for a
        # moment, the next program a test starts.
        Xvfb ":$n" -screen 0 "${XVFB_SCREEN:-1920x1080x24}" -nolisten tcp -noreset "$@" >"$log" 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        tries=0
        while kill -0 "$XVFB_PID" 2>/dev/null && ! xwininfo -root >/dev/null 2>&1 && [ $tries -lt 100 ]; do
            tries=$((tries + 1))
            sleep 0.1
        done
        # A display taken by someone else in the meantime makes our Xvfb give up: use only
        # a display whose server is ours.
        sleep 0.3
        if kill -0 "$XVFB_PID" 2>/dev/null && xwininfo -root >/dev/null 2>&1; then return 0; fi
        kill "$XVFB_PID" 2>/dev/null
        XVFB_PID=
    done
    return 1
}
