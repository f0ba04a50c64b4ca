#!/usr/bin/env bash
# Two windowed games, each on an Xvfb display of its own, first each play a quick game against the
# computer and give it up from the pause menu, then find each other on the Internet tab with real X
# clicks and start an internet game over the relay: a game alone before must not leave the internet
# host room for nobody. Pictures of both windows go to the folder given last (kept for a person to
# look at). Every process is started here and stopped on exit.
set -euo pipefail
game="$1"; server_bin="$2"; relay_bin="$3"; pictures="$4"
# shellcheck source=window_script_helpers.sh
source "$(dirname "$0")/window_script_helpers.sh"
mkdir -p "$pictures"
count() { grep -c -- "$2" "$1" 2>/dev/null || true; }  # FILE PATTERN
# A picture of the window as it is now, by the game's own renderer.
picture() {  # SIDE NAME
    local before; before=$(count "$work/$1.log" "sixdice: saved")
    kill -USR1 "${game_pids[$1]}"
    for _ in $(seq 200); do
        [ "$(count "$work/$1.log" "sixdice: saved")" -gt "$before" ] && break
        sleep 0.05
    done
    cp "$work/$1.png" "$pictures/$2-$1.png"
}

start_services "$server_bin" "$relay_bin"

start_windows "$game"

# In the 540x960 reference layout: Quick Game; in the game the pause button, its Concede and the
# question's Concede; on the results Main menu; then the menu's Multiplayer.
for side in a b; do
    d="${displays[$side]}"; log="$work/$side.log"
    wait_for "$log" "sixdice: first frame shown" 60
    click_until "$d" 270 600 "$log" "DoRoll for" 30
    given_up=""
    for _ in $(seq 20); do
        DISPLAY="$d" xdotool mousemove 48 28 click 1; sleep 1
        DISPLAY="$d" xdotool mousemove 270 737 click 1; sleep 1
        DISPLAY="$d" xdotool mousemove 378 600 click 1
        if wait_for "$log" "Results: Defeat" 3 >/dev/null; then given_up=1; break; fi
    done
    [ -n "$given_up" ] || { echo "$side could not give up its quick game"; tail -n 20 "$log"; exit 1; }
    picture "$side" 1-quick-game-results
    shown=$(count "$log" "CheckAdReady")
    for _ in $(seq 30); do
        DISPLAY="$d" xdotool mousemove 270 692 click 1; sleep 1
        DISPLAY="$d" xdotool mousemove 396 708 click 1; sleep 0.5
        [ "$(count "$log" "CheckAdReady")" -gt "$shown" ] && break
    done
    [ "$(count "$log" "CheckAdReady")" -gt "$shown" ] || { echo "$side is not back on the menu"; exit 1; }
done
echo "both windows played and gave up a quick game"

# The Internet tab, Play; then Ready on the found-match page.
for side in a b; do
    DISPLAY="${displays[$side]}" xdotool mousemove 120 276 click 1
    click_until "${displays[$side]}" 270 544 "$work/$side.log" "CheckInPoller run 1" 30
done
for side in a b; do
    wait_for "$work/$side.log" 'The match-maker found an opponent' 60
done
picture a 2-game-found
picture b 2-game-found
for side in a b; do
    click_until "${displays[$side]}" 270 496 "$work/$side.log" "flag-ready" 30
done
host=""
for _ in $(seq 600); do
    host=$(grep -l "Creating a new match" "$work/a.log" "$work/b.log" || true)
    [ -n "$host" ] && break
    sleep 0.05
done
[ -n "$host" ] || { echo "nobody created the relay match"; tail -n 20 "$work/a.log" "$work/b.log"; exit 1; }
joiner=$([ "$host" = "$work/a.log" ] && echo "$work/b.log" || echo "$work/a.log")
wait_for "$host" "All Connections Ready: True" 60
wait_for "$joiner" "Joined the relay match as client" 60
wait_for "$host" "DoRoll" 60
if grep -q "Refused a connection" "$host"; then
    echo "the internet host refused its partner"; grep "Refused" "$host"; exit 1
fi
if grep -q "did not arrive" "$host" "$joiner"; then
    echo "the set-up gave up on the other player"; exit 1
fi
# The first throw waits for both cameras at the table: both windows are in the game.
sleep 3
picture a 3-internet-game
picture b 3-internet-game
echo "after a quick game each, both windows started an internet game; pictures in $pictures"
