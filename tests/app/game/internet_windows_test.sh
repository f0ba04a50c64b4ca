#!/usr/bin/env bash
# Two windowed games, each on an Xvfb display of its own, find each other from the menus with real X
# clicks: Multiplayer, the Internet tab, Play, then Ready on the found-match page; the game starts
# over the relay. Then the relay stops: both windows show the lost connection, and its button takes
# each back to the main menu, whose Multiplayer button works again. Every process is started here and
# stopped on exit.
set -euo pipefail
game="$1"; server_bin="$2"; relay_bin="$3"
# shellcheck source=window_script_helpers.sh
source "$(dirname "$0")/window_script_helpers.sh"

start_services "$server_bin" "$relay_bin"

displays=()
for side in a b; do
    Xvfb -displayfd 3 -screen 0 540x960x24 -nolisten tcp 3>"$work/display.$side" >/dev/null 2>&1 & pids+=($!)
    wait_for "$work/display.$side" "[0-9]" 30
    display=":$(head -1 "$work/display.$side")"
    displays+=("$display")
    mkdir -p "$work/$side"
    # The menu at once: the news page would stand over it on a first start.
    DISPLAY="$display" "$game" --show-page menu --server "$server_url" --relay "$relay_url" --data-dir "$work/$side" \
        >"$work/$side.out" 2>"$work/$side.log" & pids+=($!)
done

# Main menu buttons and the multiplayer page's controls, in the 540x960 reference layout.
for i in 0 1; do
    side=$([ $i -eq 0 ] && echo a || echo b)
    wait_for "$work/$side.log" "ServerStatus returned 200" 60
    click_until "${displays[$i]}" 396 708 "$work/$side.log" "CheckAdReady" 30
    DISPLAY="${displays[$i]}" xdotool mousemove 120 276 click 1
    click_until "${displays[$i]}" 270 544 "$work/$side.log" "CheckInPoller run 1" 30
done
for i in 0 1; do
    side=$([ $i -eq 0 ] && echo a || echo b)
    wait_for "$work/$side.log" 'The match-maker found an opponent' 60
    click_until "${displays[$i]}" 270 496 "$work/$side.log" "flag-ready" 30
done
host=$(grep -l "Creating a new match" "$work/a.log" "$work/b.log" || true)
for _ in $(seq 600); do
    host=$(grep -l "Creating a new match" "$work/a.log" "$work/b.log" || true)
    [ -n "$host" ] && break
    sleep 0.05
done
[ -n "$host" ] || { echo "nobody created the relay match"; tail -n 20 "$work/a.log" "$work/b.log"; exit 1; }
joiner=$([ "$host" = "$work/a.log" ] && echo "$work/b.log" || echo "$work/a.log")
wait_for "$host" "All Connections Ready: True" 60
wait_for "$host" "Server winningScore" 60
wait_for "$joiner" "Joined the relay match as client" 60
# The first throw waits for both cameras at the table: both windows are in the game.
wait_for "$host" "DoRoll" 60
echo "both windows started the internet game"

kill "$relay_pid"
for i in 0 1; do
    side=$([ $i -eq 0 ] && echo a || echo b)
    wait_for "$work/$side.log" "GameDisconnectedUI.DisconnectHandler()" 60
    shown=$(grep -c "CheckAdReady" "$work/$side.log")
    # "Main menu" on the lost-connection card, then Multiplayer on the menu it leads back to.
    DISPLAY="${displays[$i]}" xdotool mousemove 270 592 click 1
    for _ in $(seq 30); do
        DISPLAY="${displays[$i]}" xdotool mousemove 396 708 click 1
        [ "$(grep -c "CheckAdReady" "$work/$side.log")" -gt "$shown" ] && break
        sleep 1
    done
    [ "$(grep -c "CheckAdReady" "$work/$side.log")" -gt "$shown" ] || { echo "$side is not back at the menu"; exit 1; }
done
echo "both windows showed the lost connection and went back to the menu"
