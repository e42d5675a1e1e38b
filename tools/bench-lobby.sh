#!/usr/bin/env bash
# The scale-out benchmark: plonkwich-room-load over 1, 2 and 4 room servers sharing one Redis,
# ROOMS_PER_SERVER rooms a server (default 1000), all on loopback. One JSON line a run, with the
# Redis commands the run cost (heartbeats included) and per match.
#   tools/bench-lobby.sh [servers...]     (default: 1 2 4; LOAD_ARGS passes options to the load tool)
# Then a run of STALL_SERVERS servers (default 3; 0: none) and STALL_ROOMS rooms (default 600) in
# which Redis is stopped (SIGSTOP) for STALL_SECONDS (default 3) after as long a stretch of traffic:
# its "redis_stall" object gives p50/p99 of the stretch before, of the stall and after, and
# relisted_s, the seconds from the resume until Redis lists every room of every server for good.
# On a shared machine the servers' p99 follows whatever else runs on their cores (the load tool's
# busy client threads included): SERVER_CPUS="4 5 6 7" gives server i core i of the list, and
# LOAD_CPUS (a taskset list, e.g. 8-14) keeps the load tool and Redis on the others.
set -euo pipefail
build=${BUILD:-build}
per=${ROOMS_PER_SERVER:-1000}
seconds=${SECONDS_OF_TRAFFIC:-10}
redis_port=${REDIS_PORT:-6394}
# Below the kernel's ephemeral range (32768 and up), so no client socket of another program holds one.
first=${FIRST_PORT:-30741}
dir=$(mktemp -d)
counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(1 2 4)
pids=()
read -r -a server_cpus <<<"${SERVER_CPUS:-}"
load_pin=()
[ -n "${LOAD_CPUS:-}" ] && load_pin=(taskset -c "$LOAD_CPUS")
stop() { kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; pids=(); }
trap 'stop; rm -rf "$dir"' EXIT

commands() { redis-cli -p "$redis_port" info stats | tr -d '\r' | awk -F: '/^total_commands_processed/ {print $2}'; }
# Redis's own CPU seconds (user and system).
redis_cpu() { redis-cli -p "$redis_port" info cpu | tr -d '\r' | awk -F: '/^used_cpu_(sys|user):/ {t += $2} END {printf "%.3f", t}'; }
# Round trips: the scripts servers ran (each is one EVALSHA, atomic in Redis).
scripts() { redis-cli -p "$redis_port" info commandstats | tr -d '\r' | sed -n 's/^cmdstat_evalsha:calls=\([0-9]*\),.*/\1/p'; }

stall_servers=${STALL_SERVERS:-3}
stall_rooms=${STALL_ROOMS:-600}
stall_seconds=${STALL_SECONDS:-3}
runs=()
for n in "${counts[@]}"; do runs+=("$n:$((per * n)):0"); done
[ "$stall_servers" -gt 0 ] && runs+=("$stall_servers:$stall_rooms:1")

for run in "${runs[@]}"; do
  IFS=: read -r n rooms stall <<<"$run"
  "${load_pin[@]}" redis-server --port "$redis_port" --bind 127.0.0.1 --dir "$dir" --save "" --appendonly no \
    --loglevel warning >/dev/null 2>&1 &
  pids+=($!)
  redis_pid=$!
  for _ in $(seq 50); do redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break; sleep 0.1; done
  list=()
  for i in $(seq 0 $((n - 1))); do
    port=$((first + i))
    server_pin=()
    [ -n "${server_cpus[i]:-}" ] && server_pin=(taskset -c "${server_cpus[i]}")
    "${server_pin[@]}" "$build/server/plonkwich-server" --port "$port" --redis "127.0.0.1:$redis_port" --quiet \
      --status-interval 0 >"$dir/server-$port.log" 2>&1 &
    pids+=($!)
    list+=("127.0.0.1:$port")
  done
  # Every server up before the load starts: one that could not start would fail a quarter of it.
  for i in $(seq 0 $((n - 1))); do
    log="$dir/server-$((first + i)).log"
    for _ in $(seq 100); do grep -q "listening on" "$log" 2>/dev/null && break; sleep 0.05; done
    grep -q "listening on" "$log" || { echo "bench-lobby: server on port $((first + i)) did not start:" >&2; cat "$log" >&2; exit 1; }
  done
  servers=$(IFS=,; echo "${list[*]}")
  before=$(commands)
  scripts_before=$(scripts); scripts_before=${scripts_before:-0}
  cpu_before=$(redis_cpu)
  stall_args=()
  [ "$stall" = 1 ] && stall_args=(--stall-redis "$redis_pid" --stall-seconds "$stall_seconds" --redis "127.0.0.1:$redis_port")
  result=$("${load_pin[@]}" "$build/server/plonkwich-room-load" --server "$servers" --rooms "$rooms" --seconds "$seconds" \
    "${stall_args[@]}" ${LOAD_ARGS:-} || true)
  after=$(commands)
  scripts_after=$(scripts)
  cpu_after=$(redis_cpu)
  cpu_us_per_match=$(awk -v a="$cpu_after" -v b="$cpu_before" -v r="$rooms" 'BEGIN {printf "%.1f", (a - b) * 1e6 / r}')
  echo "${result%\}},\"redis_commands\":$((after - before)),\"redis_commands_per_match\":$(( (after - before) / rooms )),\"redis_scripts\":$((scripts_after - scripts_before)),\"redis_scripts_per_match\":$(( (scripts_after - scripts_before) / rooms )),\"redis_cpu_us_per_match\":$cpu_us_per_match}"
  stop
done
