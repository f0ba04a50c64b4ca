#!/usr/bin/env bash
# The systemd units in deploy/ are valid and hardened. Usage: systemd_units_test.sh SERVER RELAY SOURCE_DIR
set -euo pipefail
server_bin=$1
relay_bin=$2
source_dir=$3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for unit in sixdice-server sixdice-relay sixdice-redis; do
    # The units name installed paths; these are the built ones.
    sed -e "s|/usr/local/bin/sixdice-server|$server_bin|" -e "s|/usr/local/bin/sixdice-relay|$relay_bin|" \
        "$source_dir/deploy/systemd/$unit.service" >"$work/$unit.service"
    systemd-analyze verify --man=no "$work/$unit.service"
    for setting in NoNewPrivileges=yes PrivateTmp=yes DynamicUser=yes LimitNOFILE= ProtectSystem=strict; do
        grep -q "^$setting" "$work/$unit.service" || { echo "FAIL: $unit lacks $setting" >&2; exit 1; }
    done
    # An exposure of 2.5 or less of systemd's 10 (its "OK" band).
    systemd-analyze security --offline=true --threshold=25 "$work/$unit.service" >"$work/$unit.security" ||
        { cat "$work/$unit.security" >&2; echo "FAIL: $unit is exposed" >&2; exit 1; }
done
echo "1 passed, 0 failed"
