#!/usr/bin/env bash
# damage_check and real_files_check on small files: a clean INCAR, which opens as no structure, a two-frame XYZ
# trajectory, whose damaged copies include ones that say something and also hold fewer frames, and (for
# real_files_check alone) an XYZ file of an unknown element, which opens with a message.
#   fuzz/damage_check_test.sh BUILD_FUZZ_DIR SOURCE_DIR
set -uo pipefail
tools=$1 fixtures=$2/tests/fixtures/damage_check said=$2/tests/fixtures/real_files_check
work=$(mktemp -d) && trap 'rm -rf "$work"' EXIT
failed=0
expect() {  # expect NAME STATUS PATTERN COMMAND...: the status and a line of the output
  local name=$1 status=$2 pattern=$3
  shift 3
  "$@" >"$work/out" 2>&1
  local got=$?
  if [ "$got" != "$status" ] || ! grep -qE -- "$pattern" "$work/out"; then
    echo "FAILED $name: status $got (wanted $status), no line /$pattern/ in:"
    tail -5 "$work/out"
    failed=1
  fi
}

# A clean file that is refused is a finding, also in the quiet mode, and a copy that says something while it holds
# fewer frames is counted apart.
expect "refused clean file" 1 "^FINDING .*INCAR: refused clean" "$tools/damage_check" --quiet "$fixtures"
expect "said and changed" 1 "said and changed [1-9]" "$tools/damage_check" --quiet "$fixtures"
# The refused clean file alone, whose copies are not made: its finding is what fails the run.
expect "clean finding alone" 1 "refused or said unlisted 1" "$tools/damage_check" --quiet "$fixtures/INCAR"

# A line without numbers (here the title of an XYZ frame) is removed and repeated too, and the file is cut after it.
mkdir "$work/title" && printf '2\nwater\nH 0 0 0\nH 0 0 0.74\n' >"$work/title/water.xyz"
for damage in "line 2 removed" "line 2 repeated" "cut after line 2"; do
  expect "$damage" 0 "water.xyz, $damage: " "$tools/damage_check" --verbose "$work/title"
done

# A heading that stands at several places is also removed and repeated at all of them at once, and kept at each
# place under --contexts; the file is cut right after a whole row too.
# (A trajectory cut after a frame is a shorter one, listed so.)
mkdir "$work/steps" && for k in 0 1 2 3 4; do printf '1\nstep\nH 0 0 %d\n' "$k"; done >"$work/steps/steps.xyz"
printf '%s\n' '*.xyz | XMol-XYZ | cut inside | a shorter trajectory' >"$work/frames"
for damage in "the 5 lines like line 2 removed" "the 5 lines like line 2 repeated" "cut after line 3"; do
  expect "$damage" 0 "steps.xyz, $damage: " "$tools/damage_check" --verbose --known "$work/frames" "$work/steps"
done
expect "heading inside kept" 0 "steps.xyz, line 8 removed: " "$tools/damage_check" --verbose --contexts 1 \
  --known "$work/frames" "$work/steps"

# With --contexts, the rows deep inside a table are passed over and counted, but the first and last rows are kept:
# ten like atom lines give 17 copies each (the last 16: a cut after it is the file itself), the count line 9 and the
# title 3; the lines kept are the count, the title, the first two atom lines (the first follows the title) and the
# last two (the last ends the file); of each line's three numbers the middle one is passed over, so a kept atom line
# gives 13 copies, the last 12.
mkdir "$work/table" && { printf '10\nten\n'; for k in 0 1 2 3 4 5 6 7 8 9; do printf 'H %d 0 0\n' "$k"; done; } \
  >"$work/table/ten.xyz"
expect "contexts counted" 0 "ten.xyz: 181 copies, 63 of them at the lines of each context" \
  "$tools/damage_check" --count --contexts 1 "$work/table"
expect "contexts passed over" 0 "passed over as like those kept: 118" "$tools/damage_check" --contexts 1 "$work/table"
expect "contexts keep the last row" 0 "ten.xyz, line 12 removed: " "$tools/damage_check" --verbose --contexts 1 \
  "$work/table"
"$tools/damage_check" --verbose --contexts 1 "$work/table" | grep -q "line 7 removed" &&
  echo "FAILED contexts: a row inside the table was damaged" && failed=1

# A grid beside the file that does not load is refused only when it is shown, so the POSCAR beside a broken ELFCAR
# opens clean, and a copy counts as refused only for a grid that the clean file loads.
expect "grid beside" 0 "read clean 1, set aside as listed 0, no reader 0, refused or said unlisted 0" \
  "$tools/damage_check" --quiet "$2/tests/fixtures/damage_check_grid/POSCAR"

# --companion damages the file of that name beside the one given, which is opened clean: a damaged ACF.dat leaves the
# charges out with a message. A companion in a folder beside it is damaged in a copy of that folder, never in place,
# and a file without the companion is a finding, as a root that is not at hand.
mkdir -p "$work/bader/00" && printf 'KBr\n1.0\n4 0 0\n0 4 0\n0 0 5\nK Br\n1 1\nDirect\n0 0 0\n0.5 0.5 0.5\n' \
  | tee "$work/bader/POSCAR" >"$work/bader/00/POSCAR"
rule=$(printf '%080d' 0 | tr 0 -)
printf '# X Y Z CHARGE\n%s\n1 0 0 0 8.2 1 1\n2 2 2 2.5 7.8 1 1\n%s\n' "$rule" "$rule" >"$work/bader/ACF.dat"
cp -r "$work/bader" "$work/bader.orig"
expect "companion damaged" 0 "said and changed [1-9].* other 0" "$tools/damage_check" --companion ACF.dat --quiet \
  "$work/bader/POSCAR"
expect "companion in a folder" 0 "damaged copies: [1-9]" "$tools/damage_check" --companion 00/POSCAR --quiet \
  "$work/bader/POSCAR"
diff -r "$work/bader" "$work/bader.orig" >/dev/null || { echo "FAILED companion: the real files were changed"; failed=1; }
expect "no companion" 1 "FINDING .*POSCAR: no CHARGE.lobster beside it" "$tools/damage_check" --companion CHARGE.lobster \
  "$work/bader/POSCAR"

# A file of no format that the program reads is no finding.
mkdir "$work/foreign" && printf '{"energy": -1.5}\n' >"$work/foreign/data.json"
expect "no reader" 0 "no reader 1, refused or said unlisted 0" "$tools/damage_check" --quiet "$work/foreign"

# Listed with the format it is read as, the INCAR is set aside and the trajectory's end cannot be told.
printf '%s\n' 'INCAR | - | refused clean | settings alone' '*.xyz | XMol-XYZ | cut inside | a shorter trajectory' \
  >"$work/known"
expect "listed" 0 "set aside as listed 1" "$tools/damage_check" --quiet --known "$work/known" "$fixtures"
# An entry for another format does not hold.
printf '%s\n' 'INCAR | - | refused clean | settings alone' '*.xyz | GULP | cut inside | not this one' >"$work/other"
expect "another format" 1 "^FINDING .*two.xyz, cut inside" "$tools/damage_check" --quiet --known "$work/other" "$fixtures"

# An entry that names a layout holds only there: a trajectory cut where the next frame's count stands is a shorter
# one, and cut elsewhere it is a finding.
printf '%s\n' '*.xyz | XMol-XYZ | cut inside before /^1$/ | a shorter trajectory' >"$work/layout"
expect "layout holds" 0 "steps.xyz, cut after line 3: .*" "$tools/damage_check" --verbose --known "$work/layout" \
  "$work/steps/steps.xyz"
printf '%s\n' '*.xyz | XMol-XYZ | cut inside at /^step$/ | not this one' >"$work/elsewhere"
expect "layout elsewhere" 1 "^FINDING .*steps.xyz, cut after line 3" "$tools/damage_check" --quiet \
  --known "$work/elsewhere" "$work/steps/steps.xyz"

# real_files_check holds files to their listed outcomes.
printf '%s\n' 't:two.xyz | clean | read as XMol-XYZ' 't:INCAR | refused | settings alone' >"$work/list"
expect "as listed" 0 "clean 1, said 0, refused 1" "$tools/real_files_check" --list "$work/list" "t=$fixtures"
printf '%s\n' 't:two.xyz | clean' 't:INCAR | clean' >"$work/wrong"
expect "no longer clean" 1 "^FAILS t:INCAR: listed clean, now refused" "$tools/real_files_check" --list "$work/wrong" \
  "t=$fixtures"
# A clean file is held to the format it is read as, and a said file to what it says and to opening at all.
printf '%s\n' 't:two.xyz | clean | read as XMol-XYZ' 't:INCAR | refused | settings alone' \
  's:said.xyz | said | "is no known element": the file names the element Qq' >"$work/said"
expect "said as listed" 0 "said 1, refused 1" "$tools/real_files_check" --list "$work/said" "t=$fixtures" "s=$said"
printf '%s\n' 't:two.xyz | clean | read as GULP' >"$work/format"
expect "another format" 1 "^FAILS t:two.xyz: listed clean, now clean \(read as XMol-XYZ, not as GULP\)" \
  "$tools/real_files_check" --list "$work/format" "t=$fixtures"
printf '%s\n' 's:said.xyz | said | "cut off": the file ends early' >"$work/message"
expect "another message" 1 "^FAILS s:said.xyz: listed said, now said \(no message says \"cut off\"\)" \
  "$tools/real_files_check" --list "$work/message" "s=$said"
printf '%s\n' 't:INCAR | said | "ICHAIN": settings alone' >"$work/refused"
expect "said no longer opens" 1 "^FAILS t:INCAR: listed said, now refused \(it no longer opens\)" \
  "$tools/real_files_check" --list "$work/refused" "t=$fixtures"
printf '%s\n' 's:said.xyz | said | an unknown element' >"$work/unquoted"
expect "said without its message" 2 "begins with a part of its message in double quotes" \
  "$tools/real_files_check" --list "$work/unquoted" "s=$said"
exit $failed
