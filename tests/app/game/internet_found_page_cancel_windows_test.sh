#!/usr/bin/env bash
# Two windowed games under Xvfb find each other on the Internet tab with real X clicks while a third
# player, a headless game, searches alone. One window cancels on the found-match page: the other is
# paired with the third player, and their game starts over the relay once it presses Ready.
set -euo pipefail
game="$1"; server_bin="$2"; relay_bin="$3"; pictures="$4"
# shellcheck source=window_script_helpers.sh
source "$(dirname "$0")/window_script_helpers.sh"
mkdir -p "$pictures"

start_services "$server_bin" "$relay_bin"

start_windows "$game"

# Main menu's Multiplayer, the Internet tab and Play, in the 540x960 reference layout.
for side in a b; do
    wait_for "$work/$side.log" "ServerStatus returned 200" 60
    click_until "${displays[$side]}" 396 708 "$work/$side.log" "CheckAdReady" 30
    DISPLAY="${displays[$side]}" xdotool mousemove 120 276 click 1
    click_until "${displays[$side]}" 270 544 "$work/$side.log" "CheckInPoller run 1" 30
done
for side in a b; do
    wait_for "$work/$side.log" 'The match-maker found an opponent' 60
done

# The third player searches alone while the two windows hold their match.
mkdir -p "$work/c"
"$game" --headless --autoplay --internet --server "$server_url" --relay "$relay_url" --data-dir "$work/c" \
    >"$work/c.out" 2>"$work/c.log" & pids+=($!)
wait_for "$work/c.log" "CheckInPoller run 2" 60
if grep -q "The match-maker found an opponent" "$work/c.log"; then
    echo "the third player was paired before anyone left"; exit 1
fi

# Cancel on window a's found-match page: window b is left alone, and pairs with the third player.
kill -USR1 "${game_pids[a]}"; wait_for "$work/a.log" "sixdice: saved" 10; cp "$work/a.png" "$pictures/1-found-a.png"
click_until "${displays[a]}" 270 602 "$work/a.log" "leave-match" 30
wait_for "$work/c.log" 'The match-maker found an opponent' 60
for _ in $(seq 1200); do
    [ "$(grep -c 'The match-maker found an opponent' "$work/b.log")" -ge 2 ] && break
    sleep 0.05
done
[ "$(grep -c 'The match-maker found an opponent' "$work/b.log")" -ge 2 ] || { echo "window b found nobody new"; exit 1; }
click_until "${displays[b]}" 270 496 "$work/b.log" "flag-ready" 30
started=""
for _ in $(seq 1200); do
    if grep -q "All Connections Ready: True" "$work/b.log" "$work/c.log"; then started=1; break; fi
    sleep 0.05
done
[ -n "$started" ] || { echo "window b and the third player never started their game"; tail -n 20 "$work/b.log" "$work/c.log"; exit 1; }
wait_for "$work/b.log" "Server winningScore\|Joined the relay match as client" 60
kill -USR1 "${game_pids[b]}"; sleep 1; cp "$work/b.png" "$pictures/2-game-b.png"
echo "after a cancel on the found page, the one left was paired with the third player and their game started"
