#!/usr/bin/env bash
# Plays the arena with the bot, one run per seed (default 1-20, or the seeds given), each on a
# fresh data folder whose intro is already finished, at most 4 at a time, and prints a line per
# seed and the aggregate. Builds the game first (release build in build/, or $WB_BUILD_DIR).
# Exits non-zero when a run fails or prints no summary.
#   scripts/balance.sh [--skill expert|novice] [--tutorial] [SEED ...]
#   --skill     how the bot plays (default expert)
#   --tutorial  start from an empty data folder, so the run begins with the intro; the table
#               then says whether the intro's first fight was won (its goblin dead)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
skill=expert
tutorial=0
seeds=()
while [ $# -gt 0 ]; do
  case "$1" in
    --skill)
      [ $# -ge 2 ] || { echo "--skill needs expert or novice" >&2; exit 2; }
      case "$2" in expert | novice) skill="$2" ;; *) echo "--skill needs expert or novice, got \"$2\"" >&2; exit 2 ;; esac
      shift 2 ;;
    --tutorial) tutorial=1; shift ;;
    --*) echo "unknown option \"$1\"" >&2; exit 2 ;;
    *) [[ "$1" =~ ^[0-9]+$ ]] || { echo "a seed is a whole number, got \"$1\"" >&2; exit 2; }
       seeds+=("$1"); shift ;;
  esac
done
"$root/scripts/build.sh" --target whirlboom >/dev/null
bin="$build/whirlboom"
[ ${#seeds[@]} -gt 0 ] || seeds=($(seq 1 20))
parallel="${WB_BALANCE_JOBS:-4}"
[ "$parallel" -gt 4 ] && parallel=4

work="$(mktemp -d "${TMPDIR:-/tmp}/wb-balance-XXXXXX")"
trap 'rm -rf "$work"' EXIT
wb_headless

play() {  # play SEED: writes $work/SEED.out, .err and .rc
  local seed="$1" data="$work/data-$1" rc=0
  mkdir -p "$data"
  [ "$tutorial" = 1 ] || printf '{"WB_IntroFinished": 1, "WB_IntroPart1Played": 1}' >"$data/settings.json"
  "$bin" --headless --scene Game --bot "$skill" --seed "$seed" --runs 1 --summary --fail-on-error \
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
echo "skill: $skill, $([ "$tutorial" = 1 ] && echo "from the intro" || echo "intro already done")"
printf '%5s %9s %6s %9s %12s %11s %14s %11s\n' seed tutorial kills survival boss_reached boss_killed time_to_boss max_goblins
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
  won="$(field tutorialWon "$summary")"
  most="$(field maxEnemies "$summary")"
  printf '%5s %9s %6s %8.0fs %12s %11s %14s %11s\n' "$seed" "$([ "$won" = null ] && echo - || echo "$won")" \
    "$kills" "$survival" "$reached" "$killed" \
    "$([ "$to_boss" = null ] && echo - || printf '%.0fs' "$to_boss")" "$most"
  echo "$kills $reached $killed $to_boss $won $survival $most" >>"$rows"
done

awk '
  { kills[NR] = $1; sum += $1; if ($2 == "true") reached++; if ($3 == "true") won++
    if ($4 != "null") boss[++nb] = $4
    if ($5 != "null") { met++; if ($5 == "true") tut++ }
    surv[NR] = $6; most[NR] = $7; if ($7 > top) top = $7 }
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j > 0 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  END {
    if (NR == 0) exit
    printf "runs %d, reached the boss %d, killed the boss %d\n", NR, reached, won
    if (met) printf "tutorial fight won %d of %d\n", tut, met
    printf "kills: mean %.1f, median %.1f\n", sum / NR, median(kills, NR)
    printf "survival: median %.0f s\n", median(surv, NR)
    if (nb) printf "time to boss: median %.0f s\n", median(boss, nb); else print "time to boss: -"
    printf "goblins alive at the most: median %.1f, highest %d\n", median(most, NR), top
  }' "$rows"
exit "$failed"
