#!/usr/bin/env bash
# Plays the arena with the bot, one run per seed (default 1-20, or the seeds given), each on a
# fresh data folder whose intro is already finished, at most 4 at a time, and prints a line per
# seed and the aggregate. Builds the game first (release build in build/, or $WB_BUILD_DIR).
# Exits non-zero when a run fails or prints no summary.
#   scripts/balance.sh [SEED ...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${WB_BUILD_DIR:-$root/build}"
WB_JOBS="${WB_JOBS:-4}" "$root/scripts/build.sh" --target whirlboom >/dev/null
bin="$build/whirlboom"
if [ $# -gt 0 ]; then seeds=("$@"); else seeds=($(seq 1 20)); fi
parallel="${WB_BALANCE_JOBS:-4}"
[ "$parallel" -gt 4 ] && parallel=4

work="$(mktemp -d "${TMPDIR:-/tmp}/wb-balance-XXXXXX")"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

play() {  # play SEED: writes $work/SEED.out, .err and .rc
  local seed="$1" data="$work/data-$1" rc=0
  mkdir -p "$data"
  printf '{"WB_IntroFinished": 1, "WB_IntroPart1Played": 1}' >"$data/settings.json"
  "$bin" --headless --scene Game --bot --seed "$seed" --runs 1 --summary --fail-on-error \
    --log-level warning --seconds 1800 --data-dir "$data" >"$work/$seed.out" 2>"$work/$seed.err" || rc=$?
  echo "$rc" >"$work/$seed.rc"
}

running=0
for seed in "${seeds[@]}"; do
  play "$seed" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

field() {  # field NAME JSON -> the value as printed (a number, true/false or null)
  sed -n "s/.*\"$1\":\([^,}]*\).*/\1/p" <<<"$2" | head -n1
}

failed=0
printf '%5s %6s %9s %12s %11s %14s %11s\n' seed kills survival boss_reached boss_killed time_to_boss max_goblins
rows="$work/rows.txt"
: >"$rows"
for seed in "${seeds[@]}"; do
  rc="$(cat "$work/$seed.rc")"
  summary="$(grep '^{' "$work/$seed.out" | tail -n1 || true)"
  if [ "$rc" -ne 0 ] || [ -z "$summary" ]; then
    echo "seed $seed failed (exit code $rc):" >&2
    tail -n 20 "$work/$seed.err" >&2
    failed=1
    continue
  fi
  kills="$(field kills "$summary")"
  survival="$(field survivalSeconds "$summary")"
  reached="$(field bossSpawned "$summary")"
  killed="$(field bossKilled "$summary")"
  to_boss="$(field secondsToBoss "$summary")"
  most="$(field maxEnemies "$summary")"
  printf '%5s %6s %8.0fs %12s %11s %14s %11s\n' "$seed" "$kills" "$survival" "$reached" "$killed" \
    "$([ "$to_boss" = null ] && echo - || printf '%.0fs' "$to_boss")" "$most"
  echo "$kills $reached $killed $to_boss $most" >>"$rows"
done

awk '
  { kills[NR] = $1; sum += $1; if ($2 == "true") reached++; if ($3 == "true") won++
    if ($4 != "null") boss[++nb] = $4
    most[NR] = $5; if ($5 > top) top = $5 }
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j > 0 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  END {
    if (NR == 0) exit
    printf "runs %d, reached the boss %d, killed the boss %d\n", NR, reached, won
    printf "kills: mean %.1f, median %.1f\n", sum / NR, median(kills, NR)
    if (nb) printf "time to boss: median %.0f s\n", median(boss, nb); else print "time to boss: -"
    printf "goblins alive at the most: median %.1f, highest %d\n", median(most, NR), top
  }' "$rows"
exit "$failed"
