# Drives the real program through a virtual X server with real key and mouse events. Sourced by the
# scenario scripts. Skips (exit 77) only where no X server or driver can be started.
set -euo pipefail

: "${DETALIX_BIN:?DETALIX_BIN names the bin directory of the build}"
scenario=$(basename "$0" .sh)
shots=${DETALIX_SCENARIO_SHOTS:-$PWD/scenario-shots}/$scenario
work=$(mktemp -d)
mkdir -p "$shots" "$work/probe"
xpid= wmpid= apppid= simpid=

x_skip() { echo "SKIP: $*"; exit 77; }

x_cleanup() {
    local rc=$?
    if [ $rc -ne 0 ] && [ $rc -ne 77 ] && [ -n "${DISPLAY:-}" ] && [ -n "$xpid" ]; then
        x_shot failure || true
        [ -f "$work/probe/state" ] && { echo "--- last probe:"; cat "$work/probe/state"; } || true
        [ -f "$work/app.log" ] && { echo "--- program log:"; tail -30 "$work/app.log"; } || true
    fi
    [ -n "$apppid" ] && kill "$apppid" 2>/dev/null || true
    [ -n "$simpid" ] && kill "$simpid" 2>/dev/null || true
    [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null || true
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
    exit $rc
}
trap x_cleanup EXIT

# Starts Xvfb at 1366x768 with a window manager, and makes a demo shop whose users all have password demo.
x_start() {
    for tool in Xvfb xdotool openbox import; do
        command -v "$tool" >/dev/null || x_skip "$tool is not installed (scripts/install-deps installs it)"
    done
    exec 3<> "$work/display"
    Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xpid=$!
    local n
    for n in $(seq 50); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || x_skip "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -1 "$work/display")"
    openbox >"$work/wm.log" 2>&1 &
    wmpid=$!
    sleep 0.5
    export HOME="$work"
    shop="$work/shop"
    DETALIX_DEMO_PASSWORD=demo "$DETALIX_BIN/detalix-cli" demo --home "$shop" >/dev/null
}

cli() { "$DETALIX_BIN/detalix-cli" "$1" --home "$shop" "${@:2}"; }

# Waits until a visible window's title matches the pattern (grep -E).
x_wait_window() {
    local pattern=$1 timeout=${2:-20} n
    for n in $(seq $((timeout * 5))); do
        if xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | grep -Eq "$pattern"; then
            return 0
        fi
        sleep 0.2
    done
    echo "no window matching '$pattern'; windows:"; xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null || true
    return 1
}

x_keys() { xdotool key --delay 80 "$@"; sleep 0.3; }
x_type() { xdotool type --delay 60 "$1"; sleep 0.2; }
x_shot() { import -window root "$shots/$1.png"; }

# Asks the program what its windows show (see WindowProbe) and prints it.
x_probe() {
    rm -f "$work/probe/state"
    touch "$work/probe/request"
    local n
    for n in $(seq 50); do
        [ -f "$work/probe/state" ] && [ ! -f "$work/probe/request" ] && { cat "$work/probe/state"; return 0; }
        sleep 0.1
    done
    echo "the program did not answer the probe" >&2
    return 1
}

# Fails the scenario with a message unless the probe's output has a line matching the pattern (grep -E),
# retrying while the program works: x_expect REGEX [WHAT [SECONDS]], ten seconds unless long work (a load
# of thousands of lines on a busy machine) names a longer wait.
x_expect() {
    local pattern=$1 what=${2:-$1} seconds=${3:-10} n
    for n in $(seq $((seconds * 5))); do
        if x_probe | grep -Eq -- "$pattern"; then
            return 0
        fi
        sleep 0.2
    done
    echo "FAIL: $what (no line matches '$pattern')" >&2
    return 1
}

# Starts the program and logs in as the user with the keyboard, as a person does.
x_login() {
    local user=$1
    DETALIX_PROBE_DIR="$work/probe" "$DETALIX_BIN/detalix" --home "$shop" >"$work/app.log" 2>&1 &
    apppid=$!
    x_wait_window '^Идентификация$'
    x_expect '^focus' >/dev/null
    x_keys shift+Tab
    x_type "$user"
    x_expect '^focus	comboUser' "a typed user name keeps the focus in the user list" >/dev/null
    x_keys Tab
    x_type demo
    x_keys Return
    x_wait_window '^Detalix - '
}

# Clicks, with the mouse, the button (tab, combo box) of the active window whose text is exactly TEXT, or
# whose action or object name is NAME when given (tool bars of two panes often share captions).
x_click() {
    local text=$1 kind=${2:-button} name=${3:-} rect n
    for n in $(seq 25); do
        rect=$(x_probe | awk -F'\t' -v t="$text" -v k="$kind" -v nm="$name" '
            $1 == "window" { inActive = ($5 == "active") }
            inActive && $1 == k && $2 == t && $4 != "disabled" && (nm == "" || $5 == nm) { print $3; exit }')
        [ -n "$rect" ] && break
        sleep 0.2
    done
    if [ -z "$rect" ]; then
        echo "FAIL: no enabled $kind '$text' in the active window" >&2
        return 1
    fi
    local x y w h
    IFS=, read -r x y w h <<<"$rect"
    xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
    sleep 0.4
}

# Starts the register simulator on a free port and points the shop at it; its journal is $work/register.txt.
x_register_sim() {
    "$DETALIX_BIN/detalix-cli" register-sim --port 0 --journal "$work/register.txt" >"$work/register.out" 2>&1 &
    simpid=$!
    local n port=
    for n in $(seq 50); do
        port=$(grep -o '127.0.0.1:[0-9]*' "$work/register.out" 2>/dev/null | head -1 || true)
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || { echo "the register simulator did not start: $(cat "$work/register.out")" >&2; return 1; }
    sed -i "s/^EKKAHost=.*/EKKAHost=$port/" "$shop/detalix.ini"
    grep -q "^EKKAHost=$port" "$shop/detalix.ini" || { echo "no EKKAHost in detalix.ini" >&2; return 1; }
}

# Clicks into the line edit of the active window with this object name and selects its text.
x_click_edit() {
    local rect
    rect=$(x_probe | awk -F'\t' -v t="$1" '
        $1 == "window" { inActive = ($5 == "active") }
        inActive && $1 == "edit" && $2 == t { print $3; exit }')
    [ -n "$rect" ] || { echo "FAIL: no edit '$1' in the active window" >&2; return 1; }
    local x y w h
    IFS=, read -r x y w h <<<"$rect"
    xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
    x_keys ctrl+a
}

# Closes the main window with Alt+F4 and waits for the program to end.
x_quit() {
    x_keys alt+F4
    local n
    for n in $(seq 50); do
        kill -0 "$apppid" 2>/dev/null || { wait "$apppid" || true; apppid=; return 0; }
        sleep 0.2
    done
    echo "FAIL: the program did not end after Alt+F4" >&2
    return 1
}

# Opens a menu of the main window with the mouse and clicks its item.
x_menu() {
    local title=$1 item=$2 rect n
    x_click "$title" menu
    for n in $(seq 25); do
        rect=$(x_probe | awk -F'\t' -v t="$item" '$1 == "menuitem" && $2 == t && $4 == "enabled" { print $3; exit }')
        [ -n "$rect" ] && break
        sleep 0.2
    done
    [ -n "$rect" ] || { echo "FAIL: no enabled item '$item' in the menu '$title'" >&2; return 1; }
    local x y w h
    IFS=, read -r x y w h <<<"$rect"
    xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
    sleep 0.4
}
