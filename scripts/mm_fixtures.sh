#!/bin/sh
# Writes the small molecules of the mechanics tests as XYZ files under tests/fixtures/mm, and the ions as MOL
# files with their formal charges. Open Babel
# (Debian package openbabel) serves only to turn a SMILES string into a first 3D guess; its force fields,
# minimiser and energies are never used as a reference. Run from the repository's top folder.
set -e
# Open Babel's threads spin without end on some machines; one thread is instant. A file that exists is kept, so
# that the tests see the same starting geometries.
export OMP_NUM_THREADS=1
out=tests/fixtures/mm
mkdir -p "$out"
while read -r name smiles; do
  [ -z "$name" ] && continue
  [ -e "$out/$name.xyz" ] && continue
  obabel -:"$smiles" --gen3d -oxyz -O "$out/$name.xyz" 2>/dev/null
  sed -i "2s|.*|$name $smiles|" "$out/$name.xyz"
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
styrene C=Cc1ccccc1
stilbene C(=C/c1ccccc1)\c1ccccc1
benzaldehyde O=Cc1ccccc1
acetophenone CC(=O)c1ccccc1
benzoic_acid OC(=O)c1ccccc1
benzamide NC(=O)c1ccccc1
methyl_benzoate COC(=O)c1ccccc1
cinnamaldehyde O=C/C=C/c1ccccc1
biphenyl c1ccc(cc1)-c1ccccc1
benzophenone O=C(c1ccccc1)c1ccccc1
benzonitrile N#Cc1ccccc1
pyridine c1ccncc1
pyrimidine c1cncnc1
aniline Nc1ccccc1
acetanilide CC(=O)Nc1ccccc1
paracetamol CC(=O)Nc1ccc(O)cc1
nitrobenzene [O-][N+](=O)c1ccccc1
fluorobenzene Fc1ccccc1
chlorobenzene Clc1ccccc1
bromobenzene Brc1ccccc1
vinyl_chloride C=CCl
acetyl_chloride CC(=O)Cl
thiophene c1ccsc1
thioanisole CSc1ccccc1
dimethyl_disulfide CSSC
hydrazine NN
hydroxylamine NO
hydrogen_peroxide OO
nitromethane C[N+](=O)[O-]
methanimine C=N
acetone_oxime CC(=NO)C
thioacetone CC(=S)C
carbon_dioxide O=C=O
ketene C=C=O
dimethyl_sulfoxide CS(=O)C
dimethyl_sulfone CS(=O)(=O)C
trimethylphosphine CP(C)C
furan c1ccoc1
oxazole c1cocn1
imidazole c1c[nH]cn1
pyrrole c1cc[nH]c1
indole c1ccc2[nH]ccc2c1
naphthalene c1ccc2ccccc2c1
quinoline c1ccc2ncccc2c1
caffeine Cn1cnc2c1c(=O)n(C)c(=O)n2C
cyclobutane C1CCC1
cubane C12C3C4C1C5C2C3C45
oxetane C1COC1
azetidine C1CNC1
butadiene C=CC=C
hexatriene C=CC=CC=C
acrolein C=CC=O
crotonaldehyde C/C=C/C=O
anisole COc1ccccc1
phenol Oc1ccccc1
methyl_acetate CC(=O)OC
methyl_formate COC=O
acetic_acid CC(=O)O
formamide NC=O
acetamide CC(=O)N
propyne CC#C
acetonitrile CC#N
benzocaine CCOC(=O)c1ccc(N)cc1
phenyl_acetate CC(=O)Oc1ccccc1
aspirin CC(=O)Oc1ccccc1C(=O)O
methyl_acrylate C=CC(=O)OC
ethyl_benzoate CCOC(=O)c1ccccc1
cinnamic_acid OC(=O)/C=C/c1ccccc1
dimethyl_carbonate COC(=O)OC
benzofuran c1ccc2occc2c1
isoxazole c1cnoc1
nitrotoluene Cc1ccc(cc1)[N+](=O)[O-]
nitroaniline Nc1ccc(cc1)[N+](=O)[O-]
phenacetin CCOc1ccc(NC(C)=O)cc1
dimethylaniline CN(C)c1ccccc1
salicylic_acid OC(=O)c1ccccc1O
sulfanilamide Nc1ccc(cc1)S(N)(=O)=O
glycine NCC(=O)O
alanine_dipeptide CC(=O)N[C@@H](C)C(=O)NC
n_methylacetamide CNC(C)=O
dmf CN(C)C=O
lidocaine CCN(CC)CC(=O)Nc1c(C)cccc1C
trimethyl_phosphate COP(=O)(OC)OC
diphenyl_ether c1ccc(cc1)Oc1ccccc1
pyrazine c1cnccn1
sulfamethoxazole Cc1cc(NS(=O)(=O)c2ccc(N)cc2)no1
acetaldoxime C/C=N/O
benzaldehyde_oxime O/N=C/c1ccccc1
cyclohexanone_oxime ON=C1CCCCC1
benzylidenemethylamine C/N=C/c1ccccc1
azobenzene c1ccc(cc1)/N=N/c1ccccc1
formanilide O=C/N/c1ccccc1
benzanilide O=C(Nc1ccccc1)c1ccccc1
methylaniline CNc1ccccc1
methyl_mesylate CS(=O)(=O)OC
dimethyl_methylphosphonate COP(C)(=O)OC
trimethylphosphine_oxide CP(C)(C)=O
triphenylphosphine_oxide O=P(c1ccccc1)(c1ccccc1)c1ccccc1
acetamidine CC(=N)N
metformin CN(C)C(=N)NC(=N)N
dimethylvinylamine C=CN(C)C
cytosine Nc1cc[nH]c(=O)n1
methyltetrazole Cc1nn[nH]n1
pyridazine c1ccnnc1
pyrazole c1cc[nH]n1
triazole c1nc[nH]n1
trimethyl_thiophosphate COP(=S)(OC)OC
tolbutamide CCCCNC(=O)NS(=O)(=O)c1ccc(C)cc1
methyl_isocyanide C[N+]#[C-]
acetylacetone_enol C/C(O)=C/C(C)=O
oxirane C1CO1
aziridine C1CN1
cyclopropane C1CC1
propylene_oxide CC1CO1
histidine N[C@@H](Cc1c[nH]cn1)C(=O)O
adenosine Nc1ncnc2n(cnc12)[C@@H]1O[C@H](CO)[C@@H](O)[C@H]1O
alpha_glucopyranose OC[C@H]1O[C@H](O)[C@H](O)[C@@H](O)[C@@H]1O
thiazole c1cscn1
purine c1ncc2[nH]cnc2n1
phenyl_azide [N-]=[N+]=Nc1ccccc1
zolpidem Cc1ccc(cc1)-c1nc2ccc(C)cn2c1CC(=O)N(C)C
azulene c1ccc2cccc2cc1
thioacetamide CC(N)=S
triazolopyrimidine c1cnc2ncnn2c1
n_nitrosodimethylamine CN(C)N=O
LIST
while read -r name smiles; do
  [ -z "$name" ] && continue
  [ -e "$out/$name.mol" ] && continue
  obabel -:"$smiles" --gen3d -omol -O "$out/$name.mol" 2>/dev/null
  sed -i "1s|.*|$name $smiles|" "$out/$name.mol"
done <<'LIST'
ammonium [NH4+]
methylammonium C[NH3+]
acetate CC(=O)[O-]
glycine_zwitterion [NH3+]CC(=O)[O-]
guanidinium NC(=[NH2+])N
propanoate CCC(=O)[O-]
methanesulfonate CS(=O)(=O)[O-]
anilinium [NH3+]c1ccccc1
pyridinium c1cc[nH+]cc1
dimethyl_phosphate COP(=O)([O-])OC
methylguanidinium CNC(=[NH2+])N
arginine_zwitterion [NH3+][C@@H](CCCNC(N)=[NH2+])C(=O)[O-]
amp_dianion Nc1ncnc2n(cnc12)[C@@H]1O[C@H](COP(=O)([O-])[O-])[C@@H](O)[C@H]1O
methyltetrazolate Cc1nn[n-]n1
pyrylium c1cc[o+]cc1
acetamidinium CC(N)=[NH2+]
methylimidazolium Cc1c[nH]c[nH+]1
tropylium c1ccc[cH+]cc1
benzamidinium NC(=[NH2+])c1ccccc1
dimethylmethaniminium C=[N+](C)C
dimethyl_sulfone_dative C[S+2]([O-])([O-])C
trimethylphosphine_oxide_dative C[P+](C)(C)[O-]
flavylium c1ccc(cc1)-c1ccc2ccccc2[o+]1
bipyridinium c1ccc(nc1)-c1cccc[nH+]1
ethyl_diazoacetate CCOC(=O)C=[N+]=[N-]
benzenediazonium N#[N+]c1ccccc1
tetraphenylphosphonium c1ccc(cc1)[P+](c1ccccc1)(c1ccccc1)c1ccccc1
phenyl_tert_butylnitrone CC(C)(C)[N+]([O-])=Cc1ccccc1
LIST
# A carboxylic acid's O-H stands cis to its C=O (the Z or syn form, measured for formic and acetic acid and the
# form of benzoic acid's crystal dimers); the 3D guess above may give the E form, which the force field's barrier
# of 13 kcal/mol then keeps. ASE turns the hydrogen about the C-O bond into the Z form; the rest stays as it is.
/usr/bin/python3 - "$out" <<'PY'
import sys
from ase.io import read, write
from ase.neighborlist import NeighborList, natural_cutoffs

for name in ("acetic_acid", "benzoic_acid", "aspirin", "cinnamic_acid", "salicylic_acid", "glycine"):
    path = f"{sys.argv[1]}/{name}.xyz"
    atoms = read(path)
    with open(path) as f:
        title = f.read().split("\n")[1]
    neighbours = NeighborList(natural_cutoffs(atoms), self_interaction=False, bothways=True)
    neighbours.update(atoms)
    symbol = atoms.get_chemical_symbols()
    near = lambda i: list(neighbours.get_neighbors(i)[0])
    for o in range(len(atoms)):
        h = [i for i in near(o) if symbol[i] == "H"]
        c = [i for i in near(o) if symbol[i] == "C"]
        if symbol[o] != "O" or len(h) != 1 or len(c) != 1:
            continue
        carbonyl = [x for x in near(c[0]) if symbol[x] == "O" and x != o and len(near(x)) == 1]
        if carbonyl:
            atoms.set_dihedral(carbonyl[0], c[0], o, h[0], 0.0, indices=[h[0]])
    write(path, atoms, format="xyz", comment=title)
PY
