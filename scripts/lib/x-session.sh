# Shell functions for driving the real program in a private X server.
# Source it, call start_x_server, and stop_x_server when done.
#   start_x_server WIDTHxHEIGHT LOG   starts Xvfb on a free display, sets
#                                     server_pid and display, exports DISPLAY;
#                                     returns 1 (log in LOG) if it never starts
#   stop_x_server                     ends the server and waits for it, so
#                                     that a server started next cannot take
#                                     the display while its sockets remain
#   wait_window TITLE                 prints the newest visible window whose
#                                     title is exactly TITLE
#   click WINDOW X Y                  clicks a point given in the window's
#                                     logical pixels, times $x_scale (1)
#   use_private_home                  gives the program a home and settings
#                                     of its own below $work
#   end_x_session                     for trap EXIT: ends the program
#                                     ($program_pid), the server, and $work

x_scale=${x_scale:-1}
server_pid=""
display=""
program_pid=""

start_x_server() {
    local size=$1 log=$2
    # The server picks a free display and writes its number to descriptor 3.
    # Without -noreset it resets whenever its last client leaves, and a
    # program connecting during the reset fails to start.
    exec 3<> <(:)
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset >"$log" 2>&1 &
    server_pid=$!
    display=""
    for _ in $(seq 50); do
        read -r -t 0.2 display <&3 || true
        [ -n "$display" ] && break
    done
    [ -n "$display" ] || return 1
    export DISPLAY=:$display
    # Wait until a client gets through before anything is started on it.
    for _ in $(seq 50); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

stop_x_server() {
    [ -n "$server_pid" ] || return 0
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
}

wait_window() {
    local title=$1 id=""
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | tail -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    echo "no window titled '$title'" >&2
    return 1
}

click() {
    xdotool mousemove --window "$1" "$(($2 * x_scale))" "$(($3 * x_scale))" click 1
    sleep "${x_click_pause:-0.3}"
}

use_private_home() {
    unset QT_QPA_PLATFORM
    export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

end_x_session() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    stop_x_server
    rm -rf "$work"
}
