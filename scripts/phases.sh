# Wall time of the phases of a run, sourced by the test command and the fuzz script.
# Each finished phase adds one line "<name><TAB><seconds><TAB><result>" to $MIRVALE_PHASE_LOG, a
# file that the programs the run starts (the fuzz script, the shells under xvfb-run) inherit and
# add their own phases to; phase_report prints them all as a table.

# phase_begin <name>: starts timing a phase; one that is still open ends first, as passed.
phase_begin() {
  [ -z "${mv_phase_name:-}" ] || phase_end 0
  mv_phase_name="$1"
  mv_phase_start=$(date +%s)
}

# phase_end <status>: ends the open phase, "passed" for status 0, "failed" for any other.
phase_end() {
  [ -n "${mv_phase_name:-}" ] || return 0
  local result=passed
  [ "$1" = 0 ] || result=failed
  if [ -n "${MIRVALE_PHASE_LOG:-}" ]; then
    printf '%s\t%s\t%s\n' "$mv_phase_name" "$(( $(date +%s) - mv_phase_start ))" "$result" \
      >>"$MIRVALE_PHASE_LOG"
  fi
  mv_phase_name=
}

# phase_report <status>: ends a phase left open (by a command that stopped the script, so with
# the script's failing status) and prints every phase of the log with the total.
phase_report() {
  phase_end "$1"
  [ -s "${MIRVALE_PHASE_LOG:-}" ] || return 0
  echo "== phases, wall time =="
  awk -F '\t' '
    { printf "%-26s %6d s  %3d:%02d  %s\n", $1, $2, $2 / 60, $2 % 60, $3; total += $2 }
    END { printf "%-26s %6d s  %3d:%02d\n", "total", total, total / 60, total % 60 }
  ' "$MIRVALE_PHASE_LOG"
}
