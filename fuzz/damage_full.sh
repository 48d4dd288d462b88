#!/usr/bin/env bash
# The full damage run (docs/testing.md): every copy of every file under the roots, one damage_check a file, several at
# a time, each file's output in OUT/NAME.txt; then the figures summed over all files.
#   fuzz/damage_full.sh BUILD_DIR OUT PROCESSES SECONDS ROOT...   # SECONDS bounds one file's run; 0 for no bound
#   fuzz/damage_full.sh --sum OUT                                 # the figures of a run, also of one still going
# DAMAGE_OPTIONS adds options to each damage_check, as DAMAGE_OPTIONS="--contexts 3". The largest files start first,
# so that the run is not left waiting on one of them at its end.
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)

sum() {
  local out=$1
  echo "files: $(ls "$out" | grep -c '\.txt$'), not finished in their time: $(grep -l '^timed out' "$out"/*.txt 2>/dev/null | wc -l)"
  # Each figure is "words N"; they are summed by their words, in the order in which damage_check prints them.
  cat "$out"/*.txt | awk '
    /^(clean files|damaged copies): / {
      line = $0; sub(/^[a-z ]+: /, "", line); head = $1 " " $2; sub(/:$/, "", head); n = split(line, fields, /, /)
      for (i = 1; i <= n; i += 1) {
        word = fields[i]; value = word; sub(/ *[0-9]+$/, "", word); sub(/.* /, "", value)
        key = word == "" ? head : head ", " word
        if (!(key in sums)) order[++count] = key
        sums[key] += value
      }
    }
    END { for (i = 1; i <= count; i += 1) printf "%s: %d\n", order[i], sums[order[i]] }'
  cat "$out"/*.txt | awk '/^passed over as like those kept: / { sum += $NF; seen = 1 } END { if (seen) print "passed over as like those kept: " sum }'
  echo "findings: $(cat "$out"/*.txt | grep -c '^FINDING')"
}

if [ "${1:-}" = --sum ]; then
  sum "$2"
  exit 0
fi
[ $# -ge 5 ] || { sed -n '2,6p' "$0"; exit 2; }
build=$1 out=$2 processes=$3 seconds=$4
shift 4
mkdir -p "$out"
export build out seconds source_dir DAMAGE_OPTIONS
one() {  # one FILE
  local name
  name=$(echo "$1" | sed 's|^/||; s|/|__|g')
  # shellcheck disable=SC2086
  timeout "$seconds" "$build/fuzz/damage_check" ${DAMAGE_OPTIONS:-} --known "$source_dir/fuzz/damage_known.txt" "$1" >"$out/$name.txt" 2>&1
  [ $? = 124 ] && echo "timed out after $seconds s" >>"$out/$name.txt"
  return 0
}
export -f one
find "$@" -type f ! -name '.*' ! -name README.md ! -name expected.json ! -name check -printf '%s\t%p\n' | sort -rn |
  cut -f2 | xargs -d '\n' -P "$processes" -I{} bash -c 'one "$1"' _ {}
sum "$out"
