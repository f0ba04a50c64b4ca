#!/usr/bin/env bash
# Real X clicks (xdotool) on every die of a settled throw of the person's, in the game's window on a
# virtual display: a click, a slow press, a press that slips a few pixels, another click. Every
# tap must select or release its die; the game reports its dice and selection as JSON lines.
set -u
game=$1
for tool in xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (scripts/install-deps installs it)"
        exit 77
    fi
done
if [ -z "${SIXDICE_TAPS_ON_DISPLAY:-}" ]; then
    export SIXDICE_TAPS_ON_DISPLAY=1
    exec xvfb-run -a -s '-screen 0 1080x1920x24' "$0" "$@"
fi

dir=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
mkfifo "$dir/lines"
ASAN_OPTIONS=detect_leaks=0 "$game" --start quick --seed "${SIXDICE_TAPS_SEED:-5}" --report-dice \
    --data-dir "$dir/data" --seconds 600 >"$dir/lines" 2>"$dir/log" &
pid=$!
exec 3<"$dir/lines"

window=$(xdotool search --sync --name "Six Dice" | head -n 1)
if [ -z "$window" ]; then
    echo "FAIL: the game's window never showed"
    exit 1
fi

# The first settled throw of the person's that scores (the opponent may move first, a throw may bust).
dice=
while IFS= read -r -t 300 -u 3 line; do
    case "$line" in
        '{"dice":'*)
            dice=$line
            break
            ;;
    esac
done
if [ -z "$dice" ]; then
    echo "FAIL: the person never had a throw to pick from"
    cat "$dir/log"
    exit 1
fi
echo "$dice"

selected=" "
# Waits for the selection line that shows die $1 toggled; the game prints one per change.
wait_for_toggle() {
    local die=$1 was=$2 line now
    while IFS= read -r -t 10 -u 3 line; do
        case "$line" in
            '{"selected":'*)
                selected=" $(echo "$line" | tr -dc '0-9,' | tr ',' ' ') "
                now=no
                case "$selected" in *" $die "*) now=yes ;; esac
                [ "$now" != "$was" ] && return 0
                ;;
        esac
    done
    return 1
}

sent=0
registered=0
for entry in $(echo "$dice" | grep -o '"die":[0-9]*,"scoring":[a-z]*,"selected":[a-z]*,"x":[0-9-]*,"y":[0-9-]*'); do
    die=$(echo "$entry" | sed 's/.*"die":\([0-9]*\).*/\1/')
    x=$(echo "$entry" | sed 's/.*"x":\([0-9-]*\).*/\1/')
    y=$(echo "$entry" | sed 's/.*"y":\([0-9-]*\).*/\1/')
    for kind in click slow slip click; do
        was=no
        case "$selected" in *" $die "*) was=yes ;; esac
        xdotool mousemove --window "$window" "$x" "$y"
        case $kind in
            click) xdotool click 1 ;;
            slow) xdotool mousedown 1 sleep 0.3 mouseup 1 ;;
            slip) xdotool mousedown 1 mousemove_relative -- 3 -2 mouseup 1 ;;
        esac
        sent=$((sent + 1))
        if wait_for_toggle "$die" "$was"; then
            registered=$((registered + 1))
        else
            echo "lost: $kind on die $die at $x,$y"
        fi
    done
done
echo "taps registered: $registered of $sent"
[ "$sent" -ge 4 ] && [ "$registered" -eq "$sent" ]
