#!/usr/bin/env bash
# The match-maker behind nginx with TLS, set up as deploy/nginx/sixdice-server.conf says, all on loopback
# with a certificate made here. Usage: tls_proxy_test.sh SIXDICE_SERVER SOURCE_DIR
set -euo pipefail
server_bin=$1
source_dir=$2
work="$(mktemp -d)"
chmod 755 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_for() {  # FILE PATTERN
    for _ in $(seq 400); do
        grep -q -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "no \"$2\" in $1: $(cat "$1")"
}

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "subjectAltName=IP:127.0.0.1" \
    -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=other -keyout "$work/other-key.pem" \
    -out "$work/other.pem" 2>/dev/null

"$server_bin" --config "$source_dir/deploy/sixdice-server.conf" --listen 127.0.0.1:0 --threads 2 \
    >"$work/server.log" 2>&1 &
server_pid=$!
pids+=("$server_pid")
wait_for "$work/server.log" '"event":"listening"'
port="$(grep -o '"address":"127.0.0.1:[0-9]*' "$work/server.log" | head -1 | sed 's/.*://')"

# Our site file as shipped, with this test's ports and certificate.
tls_port="$(free_port)"
sed -e "s/server 127.0.0.1:8080;/server 127.0.0.1:$port;/" \
    -e "s/listen 443 ssl http2;/listen 127.0.0.1:$tls_port ssl http2;/" \
    -e '/listen \[::\]:443/d' \
    -e "s|/etc/letsencrypt/live/matchmaker.example.org/fullchain.pem|$work/cert.pem|" \
    -e "s|/etc/letsencrypt/live/matchmaker.example.org/privkey.pem|$work/key.pem|" \
    "$source_dir/deploy/nginx/sixdice-server.conf" >"$work/site.conf"
grep -q "127.0.0.1:$tls_port" "$work/site.conf" || fail "the shipped site file changed shape"
mkdir -p "$work/temp"
cat >"$work/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 128; }
http {
    access_log $work/access.log;
    client_body_temp_path $work/temp/body;
    proxy_temp_path $work/temp/proxy;
    fastcgi_temp_path $work/temp/fastcgi;
    uwsgi_temp_path $work/temp/uwsgi;
    scgi_temp_path $work/temp/scgi;
    include $work/site.conf;
}
CONF
nginx -t -c "$work/nginx.conf" -p "$work" 2>"$work/nginx-check.log" || fail "nginx refused the site: $(cat "$work/nginx-check.log")"
nginx -c "$work/nginx.conf" -p "$work" &
pids+=($!)
base="https://127.0.0.1:$tls_port"
for _ in $(seq 400); do
    curl -s --cacert "$work/cert.pem" -o /dev/null "$base/healthz" && break
    sleep 0.05
done

# Two check-ins over one TLS connection: pairing works through the proxy.
replies="$(curl -sS --fail --cacert "$work/cert.pem" \
    -d 'playerId=tls-host&netcodeVersion=1' "$base/check-in" \
    --next --cacert "$work/cert.pem" -d 'playerId=tls-client&netcodeVersion=1' "$base/check-in")"
grep -q '"playerSecret"' <<<"$replies" || fail "no secret through the proxy: $replies"
grep -q '"clientPlayer":{"playerId":"tls-client"' <<<"$replies" || fail "not paired: $replies"
status="$(curl -sS --fail --cacert "$work/cert.pem" "$base/")"
grep -q '"activePlayers":2' <<<"$status" || fail "status through the proxy: $status"
[ "$(curl -s -o /dev/null -w '%{http_code}' --cacert "$work/cert.pem" "$base/healthz")" = 200 ] || fail "healthz"

# The operator's endpoints stay inside; the service itself still has them.
[ "$(curl -s -o /dev/null -w '%{http_code}' --cacert "$work/cert.pem" "$base/metrics")" = 404 ] ||
    fail "/metrics is reachable through the proxy"
# A request is counted once its reply is on its way, so the count may trail the reply a little.
counted=""
for _ in $(seq 100); do
    if curl -s "http://127.0.0.1:$port/metrics" |
        grep -q 'sixdice_http_requests_total{route="/check-in",status="200"} 2'; then
        counted=yes
        break
    fi
    sleep 0.05
done
[ -n "$counted" ] || fail "the service did not count the proxied check-ins"

# A client that does not trust the certificate, or speaks plain HTTP, gets nothing.
! curl -s --cacert "$work/other.pem" -o /dev/null "$base/healthz" || fail "an untrusted certificate was accepted"
! curl -s --fail -o /dev/null "http://127.0.0.1:$tls_port/healthz" || fail "plain HTTP was served on the TLS port"

# Bodies over the service's limit stop at the proxy.
big="$(head -c 8000 /dev/zero | tr '\0' 'a')"
[ "$(curl -s -o /dev/null -w '%{http_code}' --cacert "$work/cert.pem" -d "playerId=$big" "$base/check-in")" = 413 ] ||
    fail "an 8 KB body was not refused"

kill -TERM "$server_pid"
wait "$server_pid" || fail "the service did not exit cleanly"
grep -q '"event":"drained"' "$work/server.log" || fail "no drain in the log"
echo "1 passed, 0 failed"
