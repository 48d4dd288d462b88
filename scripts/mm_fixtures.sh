#!/bin/sh
# Writes the small molecules of the mechanics tests as XYZ files under tests/fixtures/mm. Open Babel
# (Debian package openbabel) serves only to turn a SMILES string into a first 3D guess; its force fields,
# minimiser and energies are never used as a reference. Run from the repository's top folder.
set -e
out=tests/fixtures/mm
mkdir -p "$out"
while read -r name smiles; do
  [ -z "$name" ] && continue
  obabel -:"$smiles" --gen3d -oxyz -O "$out/$name.xyz" 2>/dev/null
  sed -i "2s/.*/$name $smiles/" "$out/$name.xyz"
done <<'LIST'
methane C
ethane CC
propane CCC
butane CCCC
isobutane CC(C)C
cyclohexane C1CCCCC1
ethene C=C
propene CC=C
ethyne C#C
benzene c1ccccc1
toluene Cc1ccccc1
methanol CO
ethanol CCO
dimethyl_ether COC
acetaldehyde CC=O
acetone CC(=O)C
methylamine CN
dimethylamine CNC
trimethylamine CN(C)C
fluoromethane CF
chloromethane CCl
methanethiol CS
dimethyl_sulfide CSC
water O
LIST
