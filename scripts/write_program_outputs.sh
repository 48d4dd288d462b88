#!/usr/bin/env bash
# Runs small, quick jobs of Debian's ABINIT, pw.x, Elk and MPQC into a folder, one subfolder a job, and leaves there
# everything that each program wrote:
#
#     scripts/write_program_outputs.sh build/program-outputs
#
# These are outputs of the real programs, so fuzz/real_files.txt lists them (root "programs") among the real files that
# must open clean, and damage_check may take them too. The programs are large to install, so CI does not run this (the
# jobs themselves take a minute or two); run it after changing the reader of one of these programs, then
# real_files_check over the folder. The packages: abinit abinit-data quantum-espresso quantum-espresso-data elk-lapw
# mpqc. A program that is not installed is passed over, and a job that fails is named at the end (its output stays, as
# a user would have it).
#
# Each job is a few seconds to a minute on one core: the four programs run side by side, each job in turn. The
# settings are chosen for speed, not for converged numbers.
set -uo pipefail

out=$(realpath -m "${1:-program-outputs}")
mkdir -p "$out"
export OMP_NUM_THREADS=1
# The Debian builds are MPI programs; run alone they start as a single process, which Open MPI refuses to do as root
# unless told.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMPI_MCA_plm=isolated OMPI_MCA_btl=self
failures="$out/.failed"
: >"$failures"
abinit_psp=/usr/share/abinit/psp
espresso_pseudo=/usr/share/espresso/pseudo
elk_species=/usr/share/elk-lapw/species

# job PROGRAM NAME LOG COMMAND...: runs COMMAND in $out/PROGRAM/NAME, where its input was written just before, with
# its standard output to LOG. Elk ends with status 0 when it stops on an error, so its "Error(" line is looked for.
job() {
  local program=$1 name=$2 log=$3
  shift 3
  local folder="$out/$program/$name"
  echo "$program/$name: $*"
  if ! (cd "$folder" && timeout 900 nice "$@" >"$log" 2>stderr.txt) || grep -q '^Error(' "$folder/$log"; then
    echo "$program/$name: $*" >>"$failures"
  fi
  [ -s "$folder/stderr.txt" ] || rm -f "$folder/stderr.txt"
  [ -s "$folder/$log" ] || rm -f "$folder/$log"
}

# input PROGRAM NAME FILE: writes standard input to $out/PROGRAM/NAME/FILE.
input() {
  mkdir -p "$out/$1/$2"
  cat >"$out/$1/$2/$3"
}

abinit_jobs() {
  command -v abinit >/dev/null || { echo "abinit is not installed, passed over"; return; }
  # Silicon in the two-atom fcc cell, one SCF.
  input abinit si_scf run.abi <<EOF
pp_dirpath "$abinit_psp"
pseudos "14si.pspnc"
acell 3*10.26
rprim 0 0.5 0.5  0.5 0 0.5  0.5 0.5 0
ntypat 1 znucl 14 natom 2 typat 1 1
xred 0 0 0  0.25 0.25 0.25
ecut 8
kptopt 1 ngkpt 4 4 4 nshiftk 4
shiftk 0.5 0.5 0.5  0.5 0 0  0 0.5 0  0 0 0.5
nstep 20 toldfe 1e-8
EOF
  job abinit si_scf log abinit run.abi

  # Silicon with one atom pushed off its site, relaxed with BFGS (ionmov 2) in a cell that relaxes too (optcell 2).
  input abinit si_relax run.abi <<EOF
pp_dirpath "$abinit_psp"
pseudos "14si.pspnc"
acell 3*10.0
rprim 0 0.5 0.5  0.5 0 0.5  0.5 0.5 0
ntypat 1 znucl 14 natom 2 typat 1 1
xred 0 0 0  0.26 0.24 0.25
ecut 10 ecutsm 0.5 dilatmx 1.1
kptopt 1 ngkpt 2 2 2 nshiftk 1 shiftk 0 0 0
ionmov 2 optcell 2 ntime 8 tolmxf 1e-5
# The displaced atom makes a symmetry whose translation fits no FFT grid, which is meant here.
chksymtnons 0
nstep 20 tolvrs 1e-12
EOF
  job abinit si_relax log abinit run.abi

  # Three datasets: SCF, then a band structure along L-Gamma-X, then a tetrahedron DOS on a finer grid.
  input abinit si_datasets run.abi <<EOF
pp_dirpath "$abinit_psp"
pseudos "14si.pspnc"
ndtset 3
acell 3*10.26
rprim 0 0.5 0.5  0.5 0 0.5  0.5 0.5 0
ntypat 1 znucl 14 natom 2 typat 1 1
xred 0 0 0  0.25 0.25 0.25
ecut 8
nband 8
kptopt1 1 ngkpt1 4 4 4 nshiftk1 4
shiftk1 0.5 0.5 0.5  0.5 0 0  0 0.5 0  0 0 0.5
toldfe1 1e-8
iscf2 -2 getden2 1 kptopt2 -2 ndivsm2 5 tolwfr2 1e-12
kptbounds2 0.5 0.5 0.5  0 0 0  0 0.5 0.5
iscf3 -2 getden3 1 kptopt3 1 ngkpt3 6 6 6 nshiftk3 1 shiftk3 0 0 0 tolwfr3 1e-12 prtdos3 2
enunit 1
EOF
  job abinit si_datasets log abinit run.abi

  # A series that numbers its datasets from 1 and changes the cutoff: ecut 6, 8, 10.
  input abinit si_ecut_series run.abi <<EOF
pp_dirpath "$abinit_psp"
pseudos "14si.pspnc"
ndtset 3 ecut: 6 ecut+ 2
acell 3*10.26
rprim 0 0.5 0.5  0.5 0 0.5  0.5 0.5 0
ntypat 1 znucl 14 natom 2 typat 1 1
xred 0 0 0  0.25 0.25 0.25
kptopt 1 ngkpt 2 2 2 nshiftk 1 shiftk 0 0 0
nstep 20 toldfe 1e-8
EOF
  job abinit si_ecut_series log abinit run.abi

  # Water in a box of 8 angstrom, its atoms relaxed (ionmov 2), at Gamma only.
  input abinit h2o_box run.abi <<EOF
pp_dirpath "$abinit_psp"
pseudos "08o_001023.pspfhi, 01H.revPBEx.fhi"
acell 3*8 angstrom
ntypat 2 znucl 8 1 natom 3 typat 1 2 2
xcart 0 0 0.1173  0 0.7572 -0.4692  0 -0.7572 -0.4692 angstrom
ecut 20
kptopt 0 nkpt 1 kpt 0 0 0 istwfk 2
nband 4 occopt 1
ionmov 2 ntime 4 tolmxf 5e-4
nstep 30 tolvrs 1e-10
ixc 1
EOF
  job abinit h2o_box log abinit run.abi

  # Graphene: a hexagonal sheet with vacuum along c, two periodic directions.
  input abinit graphene_slab run.abi <<EOF
pp_dirpath "$abinit_psp"
pseudos "6c.pspnc"
acell 2*4.65 15
angdeg 90 90 120
ntypat 1 znucl 6 natom 2 typat 1 1
xred 1/3 2/3 0.5  2/3 1/3 0.5
ecut 15
kptopt 1 ngkpt 6 6 1 nshiftk 1 shiftk 0 0 0
occopt 4 tsmear 0.02
nstep 30 toldfe 1e-8
EOF
  job abinit graphene_slab log abinit run.abi

  # A few steps of molecular dynamics of silicon (velocity Verlet, ionmov 6) from displaced atoms.
  input abinit si_md run.abi <<EOF
pp_dirpath "$abinit_psp"
pseudos "14si.pspnc"
acell 3*10.26
rprim 0 0.5 0.5  0.5 0 0.5  0.5 0.5 0
ntypat 1 znucl 14 natom 2 typat 1 1
xred 0 0 0  0.27 0.25 0.24
ecut 6
kptopt 1 ngkpt 2 2 2 nshiftk 1 shiftk 0 0 0
ionmov 6 dtion 100 ntime 5
chksymtnons 0
nstep 20 tolvrs 1e-10
EOF
  job abinit si_md log abinit run.abi

  # Aluminium, a metal, in the old way of naming the files: a .files file on standard input, no pseudos in the input.
  input abinit al_files al.in <<EOF
acell 3*7.60
rprim 0 0.5 0.5  0.5 0 0.5  0.5 0.5 0
ntypat 1 znucl 13 natom 1 typat 1
xred 0 0 0
ecut 6
kptopt 1 ngkpt 4 4 4 nshiftk 1 shiftk 0 0 0
occopt 3 tsmear 0.01
nstep 20 toldfe 1e-8
EOF
  input abinit al_files al.files <<EOF
al.in
al.out
ali
alo
tmp
$abinit_psp/13al.pspnc
EOF
  job abinit al_files log sh -c 'abinit < al.files'
  # Silicon in its conventional cubic cell given by its space group (spgroup 227) and the one atom of the asymmetric
  # unit (natrd 1): ABINIT makes the other seven. It takes a cell that is not primitive only with chkprim 0.
  input abinit si_spgroup run.abi <<EOF
pp_dirpath "$abinit_psp"
pseudos "14si.pspnc"
acell 3*10.26
spgroup 227 natrd 1 natom 8
chkprim 0
ntypat 1 znucl 14 typat 8*1
xred 0 0 0
ecut 6
kptopt 1 ngkpt 2 2 2 nshiftk 1 shiftk 0 0 0
nstep 20 toldfe 1e-8
EOF
  job abinit si_spgroup log abinit run.abi

  # A spin-polarised molecule: triplet O2 in a box (nsppol 2, the moment fixed at 2).
  input abinit o2_spin run.abi <<EOF
pp_dirpath "$abinit_psp"
pseudos "08o_001023.pspfhi"
acell 3*7 angstrom
ntypat 1 znucl 8 natom 2 typat 1 1
xcart 0 0 -0.6 0 0 0.6 angstrom
nsppol 2 spinat 0 0 1  0 0 1 spinmagntarget 2
occopt 7 tsmear 0.01
ecut 20
kptopt 0 nkpt 1 kpt 0 0 0
nband 8
nstep 40 toldfe 1e-7
EOF
  job abinit o2_spin log abinit run.abi

  # Two datasets that relax in turn, the second starting from the first's last geometry with a higher cutoff.
  input abinit si_relax_datasets run.abi <<EOF
pp_dirpath "$abinit_psp"
pseudos "14si.pspnc"
ndtset 2
ecut1 6 ecut2 8 getxred2 -1
acell 3*10.26
rprim 0 0.5 0.5  0.5 0 0.5  0.5 0.5 0
ntypat 1 znucl 14 natom 2 typat 1 1
xred 0 0 0  0.26 0.25 0.24
chksymtnons 0
kptopt 1 ngkpt 2 2 2 nshiftk 1 shiftk 0 0 0
ionmov 2 ntime 6 tolmxf 1e-4
nstep 20 tolvrs 1e-10
EOF
  job abinit si_relax_datasets log abinit run.abi
  # Phonons of silicon at Gamma by perturbation theory: an SCF, then the response to atomic displacements.
  input abinit si_phonon run.abi <<EOF
pp_dirpath "$abinit_psp"
pseudos "14si.pspnc"
ndtset 2
acell 3*10.26
rprim 0 0.5 0.5  0.5 0 0.5  0.5 0.5 0
ntypat 1 znucl 14 natom 2 typat 1 1
xred 0 0 0  0.25 0.25 0.25
ecut 6
kptopt 1 ngkpt 2 2 2 nshiftk 1 shiftk 0 0 0
tolvrs1 1e-12
getwfk2 1 rfphon2 1 rfatpol2 1 2 rfdir2 1 1 1 nqpt2 1 qpt2 0 0 0 kptopt2 2 tolvrs2 1e-8
nstep 30
EOF
  job abinit si_phonon log abinit run.abi
}

espresso_jobs() {
  command -v pw.x >/dev/null || { echo "pw.x is not installed, passed over"; return; }
  local common="pseudo_dir='$espresso_pseudo', outdir='./tmp'"
  # Silicon, SCF, fcc lattice given by ibrav and celldm, positions in alat.
  input espresso si_scf si.scf.in <<EOF
&control calculation='scf', prefix='si', $common /
&system ibrav=2, celldm(1)=10.26, nat=2, ntyp=1, ecutwfc=15.0 /
&electrons conv_thr=1e-8 /
ATOMIC_SPECIES
Si 28.086 Si.pz-vbc.UPF
ATOMIC_POSITIONS alat
Si 0.00 0.00 0.00
Si 0.25 0.25 0.25
K_POINTS automatic
4 4 4 1 1 1
EOF
  job espresso si_scf si.scf.out pw.x -in si.scf.in

  # The bands after that SCF along L-Gamma-X, in the same folder so that it finds the charge density.
  input espresso si_scf si.bands.in <<EOF
&control calculation='bands', prefix='si', $common /
&system ibrav=2, celldm(1)=10.26, nat=2, ntyp=1, ecutwfc=15.0, nbnd=8 /
&electrons /
ATOMIC_SPECIES
Si 28.086 Si.pz-vbc.UPF
ATOMIC_POSITIONS alat
Si 0.00 0.00 0.00
Si 0.25 0.25 0.25
K_POINTS crystal_b
3
0.5 0.5 0.5 10
0.0 0.0 0.0 10
0.0 0.5 0.5 1
EOF
  job espresso si_scf si.bands.out pw.x -in si.bands.in
  # Then a non-SCF run on a finer grid and its DOS from dos.x.
  input espresso si_scf si.nscf.in <<EOF
&control calculation='nscf', prefix='si', $common /
&system ibrav=2, celldm(1)=10.26, nat=2, ntyp=1, ecutwfc=15.0, nbnd=8, occupations='tetrahedra' /
&electrons /
ATOMIC_SPECIES
Si 28.086 Si.pz-vbc.UPF
ATOMIC_POSITIONS alat
Si 0.00 0.00 0.00
Si 0.25 0.25 0.25
K_POINTS automatic
6 6 6 0 0 0
EOF
  job espresso si_scf si.nscf.out pw.x -in si.nscf.in
  input espresso si_scf si.dos.in <<EOF
&dos prefix='si', outdir='./tmp', fildos='si.dos', DeltaE=0.05 /
EOF
  if command -v dos.x >/dev/null; then
    job espresso si_scf si.dos.out dos.x -in si.dos.in
  fi

  # Silicon with one atom off its site, relaxed; cell given as CELL_PARAMETERS in angstrom, positions in crystal.
  input espresso si_relax si.relax.in <<EOF
&control calculation='relax', prefix='si', $common, forc_conv_thr=1e-4 /
&system ibrav=0, nat=2, ntyp=1, ecutwfc=15.0 /
&electrons conv_thr=1e-9 /
&ions /
ATOMIC_SPECIES
Si 28.086 Si.pz-vbc.UPF
CELL_PARAMETERS angstrom
0.0    2.715  2.715
2.715  0.0    2.715
2.715  2.715  0.0
ATOMIC_POSITIONS crystal
Si 0.00 0.00 0.00
Si 0.27 0.24 0.25
K_POINTS automatic
2 2 2 0 0 0
EOF
  job espresso si_relax si.relax.out pw.x -in si.relax.in

  # Silicon in a squeezed cell, cell and atoms relaxed (vc-relax); lattice by ibrav and A, positions in angstrom.
  input espresso si_vcrelax si.vcrelax.in <<EOF
&control calculation='vc-relax', prefix='si', $common /
&system ibrav=2, A=5.20, nat=2, ntyp=1, ecutwfc=15.0 /
&electrons conv_thr=1e-9 /
&ions /
&cell press=0.0 /
ATOMIC_SPECIES
Si 28.086 Si.pz-vbc.UPF
ATOMIC_POSITIONS angstrom
Si 0.00 0.00 0.00
Si 1.35 1.30 1.30
K_POINTS automatic
2 2 2 0 0 0
EOF
  job espresso si_vcrelax si.vcrelax.out pw.x -in si.vcrelax.in

  # Spin-polarised bcc iron with smearing, a magnetic metal.
  input espresso fe_spin fe.scf.in <<EOF
&control calculation='scf', prefix='fe', $common /
&system ibrav=3, celldm(1)=5.42, nat=1, ntyp=1, ecutwfc=25.0, ecutrho=200.0,
  occupations='smearing', smearing='mv', degauss=0.02, nspin=2, starting_magnetization(1)=0.6 /
&electrons conv_thr=1e-7, mixing_beta=0.3 /
ATOMIC_SPECIES
Fe 55.845 Fe.pz-nd-rrkjus.UPF
ATOMIC_POSITIONS alat
Fe 0.0 0.0 0.0
K_POINTS automatic
4 4 4 1 1 1
EOF
  job espresso fe_spin fe.scf.out pw.x -in fe.scf.in

  # Water in a cubic box, isolated (Martyna-Tuckerman), relaxed at Gamma; positions in bohr.
  input espresso h2o_box h2o.relax.in <<EOF
&control calculation='relax', prefix='h2o', $common, nstep=6 /
&system ibrav=1, celldm(1)=14.0, nat=3, ntyp=2, ecutwfc=25.0, assume_isolated='mt' /
&electrons conv_thr=1e-7 /
&ions /
ATOMIC_SPECIES
O 15.999 O.pz-rrkjus.UPF
H 1.008 H.pz-vbc.UPF
ATOMIC_POSITIONS bohr
O 0.0  0.0   0.22
H 0.0  1.43 -0.89
H 0.0 -1.43 -0.89
K_POINTS gamma
EOF
  job espresso h2o_box h2o.relax.out pw.x -in h2o.relax.in

  # A slab of three layers of Al(001) with vacuum, two periodic directions; the outer layers relax.
  input espresso al_slab al.slab.in <<EOF
&control calculation='relax', prefix='al', $common, nstep=20 /
&system ibrav=6, celldm(1)=5.40, celldm(3)=5.0, nat=3, ntyp=1, ecutwfc=12.0,
  occupations='smearing', smearing='mv', degauss=0.03 /
&electrons conv_thr=1e-7, mixing_beta=0.3 /
&ions /
ATOMIC_SPECIES
Al 26.98 Al.pz-vbc.UPF
ATOMIC_POSITIONS alat
Al 0.0 0.0 0.0   1 1 1
Al 0.5 0.5 0.5   0 0 0
Al 0.0 0.0 1.0   1 1 1
K_POINTS automatic
4 4 1 0 0 0
EOF
  job espresso al_slab al.slab.out pw.x -in al.slab.in

  # A chain of carbon atoms along z in a tetragonal box, one periodic direction.
  input espresso c_chain c.chain.in <<EOF
&control calculation='scf', prefix='c', $common /
&system ibrav=6, celldm(1)=12.0, celldm(3)=0.4, nat=2, ntyp=1, ecutwfc=20.0,
  occupations='smearing', degauss=0.02 /
&electrons conv_thr=1e-7 /
ATOMIC_SPECIES
C 12.011 C.pz-rrkjus.UPF
ATOMIC_POSITIONS crystal
C 0.0 0.0 0.0
C 0.0 0.0 0.5
K_POINTS automatic
1 1 8 0 0 0
EOF
  job espresso c_chain c.chain.out pw.x -in c.chain.in

  # A few steps of molecular dynamics of silicon from displaced atoms.
  input espresso si_md si.md.in <<EOF
&control calculation='md', prefix='si', $common, dt=20, nstep=5 /
&system ibrav=2, celldm(1)=10.26, nat=2, ntyp=1, ecutwfc=12.0 /
&electrons conv_thr=1e-8 /
&ions /
ATOMIC_SPECIES
Si 28.086 Si.pz-vbc.UPF
ATOMIC_POSITIONS alat
Si 0.00 0.00 0.00
Si 0.27 0.25 0.24
K_POINTS automatic
2 2 2 0 0 0
EOF
  job espresso si_md si.md.out pw.x -in si.md.in
  # Silicon from its space group and the one atom of the asymmetric unit (crystal_sg): pw.x makes the second.
  input espresso si_space_group si.sg.in <<EOF
&control calculation='scf', prefix='si', $common /
&system space_group=227, A=5.43, nat=1, ntyp=1, ecutwfc=12.0 /
&electrons conv_thr=1e-8 /
ATOMIC_SPECIES
Si 28.086 Si.pz-vbc.UPF
ATOMIC_POSITIONS crystal_sg
Si 0.00 0.00 0.00
K_POINTS automatic
2 2 2 0 0 0
EOF
  job espresso si_space_group si.sg.out pw.x -in si.sg.in

  # A relaxation stopped after two steps, then restarted in the same folder, whose steps are numbered anew.
  input espresso si_restart si.relax1.in <<EOF
&control calculation='relax', prefix='si', $common, nstep=2 /
&system ibrav=2, celldm(1)=10.26, nat=2, ntyp=1, ecutwfc=12.0 /
&electrons conv_thr=1e-9 /
&ions /
ATOMIC_SPECIES
Si 28.086 Si.pz-vbc.UPF
ATOMIC_POSITIONS crystal
Si 0.00 0.00 0.00
Si 0.28 0.25 0.25
K_POINTS automatic
2 2 2 0 0 0
EOF
  sed "s/nstep=2 /nstep=20, restart_mode='restart' /" "$out/espresso/si_restart/si.relax1.in" \
    >"$out/espresso/si_restart/si.relax2.in"
  # pw.x ends with status 3 when it stops at nstep, as meant here.
  job espresso si_restart si.relax1.out sh -c 'pw.x -in si.relax1.in; [ $? = 3 ]'
  job espresso si_restart si.relax2.out pw.x -in si.relax2.in

  # Hexagonal close-packed magnesium (ibrav 4), a metal.
  input espresso mg_hcp mg.scf.in <<EOF
&control calculation='scf', prefix='mg', $common /
&system ibrav=4, A=3.21, C=5.21, nat=2, ntyp=1, ecutwfc=15.0, occupations='smearing', degauss=0.02 /
&electrons conv_thr=1e-8 /
ATOMIC_SPECIES
Mg 24.305 Mg.pz-n-vbc.UPF
ATOMIC_POSITIONS crystal
Mg 0.3333333333 0.6666666667 0.25
Mg 0.6666666667 0.3333333333 0.75
K_POINTS automatic
4 4 2 0 0 0
EOF
  job espresso mg_hcp mg.scf.out pw.x -in mg.scf.in
  # Antiferromagnetic iron in a simple cubic cell of two atoms, the two spins as two species named Fe1 and Fe2.
  input espresso fe_afm fe.afm.in <<EOF
&control calculation='scf', prefix='fe', $common /
&system ibrav=1, celldm(1)=5.42, nat=2, ntyp=2, ecutwfc=25.0, ecutrho=200.0,
  occupations='smearing', smearing='mv', degauss=0.02, nspin=2,
  starting_magnetization(1)=0.5, starting_magnetization(2)=-0.5 /
&electrons conv_thr=1e-7, mixing_beta=0.3 /
ATOMIC_SPECIES
Fe1 55.845 Fe.pz-nd-rrkjus.UPF
Fe2 55.845 Fe.pz-nd-rrkjus.UPF
ATOMIC_POSITIONS crystal
Fe1 0.0 0.0 0.0
Fe2 0.5 0.5 0.5
K_POINTS automatic
3 3 3 1 1 1
EOF
  job espresso fe_afm fe.afm.out pw.x -in fe.afm.in

  # Phonons of silicon at Gamma with ph.x after an SCF, and dynmat.x's frequencies with the acoustic sum rule.
  input espresso si_phonon si.scf.in <<EOF
&control calculation='scf', prefix='si', $common /
&system ibrav=2, celldm(1)=10.26, nat=2, ntyp=1, ecutwfc=12.0 /
&electrons conv_thr=1e-10 /
ATOMIC_SPECIES
Si 28.086 Si.pz-vbc.UPF
ATOMIC_POSITIONS alat
Si 0.00 0.00 0.00
Si 0.25 0.25 0.25
K_POINTS automatic
2 2 2 0 0 0
EOF
  input espresso si_phonon si.ph.in <<EOF
phonons of silicon at Gamma
&inputph prefix='si', outdir='./tmp', fildyn='si.dyn', tr2_ph=1e-14 /
0.0 0.0 0.0
EOF
  input espresso si_phonon si.dynmat.in <<EOF
&input fildyn='si.dyn', asr='crystal' /
EOF
  job espresso si_phonon si.scf.out pw.x -in si.scf.in
  if command -v ph.x >/dev/null; then
    job espresso si_phonon si.ph.out ph.x -in si.ph.in
    job espresso si_phonon si.dynmat.out dynmat.x -in si.dynmat.in
  fi
}

elk_jobs() {
  command -v elk-lapw >/dev/null || { echo "elk-lapw is not installed, passed over"; return; }
  # Silicon, ground state (task 0).
  input elk si_ground elk.in <<EOF
tasks
  0

sppath
  '$elk_species/'

avec
  0.0 0.5 0.5
  0.5 0.0 0.5
  0.5 0.5 0.0

scale
  10.26

atoms
  1
  'Si.in'
  2
  0.00 0.00 0.00  0.0 0.0 0.0
  0.25 0.25 0.25  0.0 0.0 0.0

ngridk
  4 4 4

rgkmax
  6.0
EOF
  job elk si_ground elk.log elk-lapw

  # Spin-polarised bcc iron, a ferromagnet started by a small field.
  input elk fe_spin elk.in <<EOF
tasks
  0

sppath
  '$elk_species/'

spinpol
  .true.

bfieldc
  0.0 0.0 -0.01

avec
  -0.5  0.5  0.5
   0.5 -0.5  0.5
   0.5  0.5 -0.5

scale
  5.42

atoms
  1
  'Fe.in'
  1
  0.0 0.0 0.0  0.0 0.0 0.0

ngridk
  4 4 4

rgkmax
  6.0

swidth
  0.01
EOF
  job elk fe_spin elk.log elk-lapw

  # Silicon: ground state, then the DOS (task 10) and the bands along L-Gamma-X (task 20).
  input elk si_dos_bands elk.in <<EOF
tasks
  0
  10
  20

sppath
  '$elk_species/'

avec
  0.0 0.5 0.5
  0.5 0.0 0.5
  0.5 0.5 0.0

scale
  10.26

atoms
  1
  'Si.in'
  2
  0.00 0.00 0.00  0.0 0.0 0.0
  0.25 0.25 0.25  0.0 0.0 0.0

ngridk
  4 4 4

rgkmax
  6.0

plot1d
  3 40
  0.5 0.5 0.5
  0.0 0.0 0.0
  0.0 0.5 0.5
EOF
  job elk si_dos_bands elk.log elk-lapw

  # Rock salt in its two-atom cell, the chlorine pushed off its site and the atoms relaxed (task 2): two species.
  input elk nacl_relax elk.in <<EOF
tasks
  2

sppath
  '$elk_species/'

avec
  0.0 0.5 0.5
  0.5 0.0 0.5
  0.5 0.5 0.0

scale
  10.66

atoms
  2
  'Na.in'
  1
  0.00 0.00 0.00  0.0 0.0 0.0
  'Cl.in'
  1
  0.52 0.50 0.50  0.0 0.0 0.0

ngridk
  2 2 2

rgkmax
  5.0

maxscl
  30

maxatpstp
  3
EOF
  job elk nacl_relax elk.log elk-lapw
  # Hexagonal close-packed magnesium, the c axis scaled apart by c/a (scale3, on top of scale).
  input elk mg_hcp elk.in <<EOF
tasks
  0

sppath
  '$elk_species/'

avec
  1.0  0.0        0.0
 -0.5  0.8660254  0.0
  0.0  0.0        1.0

scale
  6.066

scale3
  1.6231

atoms
  1
  'Mg.in'
  2
  0.3333333333 0.6666666667 0.25  0.0 0.0 0.0
  0.6666666667 0.3333333333 0.75  0.0 0.0 0.0

ngridk
  4 4 2

rgkmax
  5.0
EOF
  job elk mg_hcp elk.log elk-lapw

  # N2 as a molecule in a box: positions Cartesian, in bohr (molecule .true.).
  input elk n2_molecule elk.in <<EOF
tasks
  0

sppath
  '$elk_species/'

molecule
  .true.

avec
  8.0 0.0 0.0
  0.0 8.0 0.0
  0.0 0.0 8.0

atoms
  1
  'N.in'
  2
  0.0 0.0 -1.037  0.0 0.0 0.0
  0.0 0.0  1.037  0.0 0.0 0.0

ngridk
  1 1 1

rgkmax
  4.5
EOF
  job elk n2_molecule elk.log elk-lapw
}

mpqc_jobs() {
  command -v mpqc >/dev/null || { echo "mpqc is not installed, passed over"; return; }
  local water="molecule:
    O    0.172   0.000   0.000
    H    0.745   0.000   0.754
    H    0.745   0.000  -0.754"
  # Water, one HF energy in a small basis.
  input mpqc h2o_hf h2o.in <<EOF
% water, HF/STO-3G energy
method: HF
basis: STO-3G
$water
EOF
  job mpqc h2o_hf mpqc.log mpqc -o h2o.out h2o.in

  # Water, HF/6-31G* optimisation then frequencies.
  input mpqc h2o_opt_freq h2o.in <<EOF
% water, HF/6-31G* optimisation and frequencies
method: HF
basis: 6-31G*
$water
optimize: yes
frequencies: yes
checkpoint: no
EOF
  job mpqc h2o_opt_freq mpqc.log mpqc -o h2o.out h2o.in

  # Water, MP2 energy.
  input mpqc h2o_mp2 h2o.in <<EOF
% water, MP2/6-31G* energy
method: MP2
basis: 6-31G*
$water
checkpoint: no
EOF
  job mpqc h2o_mp2 mpqc.log mpqc -o h2o.out h2o.in

  # Water, MP2 optimisation: each step's energy is the MP2 one.
  input mpqc h2o_mp2_opt h2o.in <<EOF
% water, MP2/6-31G* optimisation
method: MP2
basis: 6-31G*
$water
optimize: yes
checkpoint: no
EOF
  job mpqc h2o_mp2_opt mpqc.log mpqc -o h2o.out h2o.in

  # Triplet methylene, UHF optimisation.
  input mpqc ch2_uhf ch2.in <<EOF
% triplet methylene, UHF/6-31G* optimisation
method: UHF
basis: 6-31G*
multiplicity: 3
molecule:
    C    0.000   0.000  -0.100
    H    0.000   1.000   0.500
    H    0.000  -1.000   0.500
optimize: yes
checkpoint: no
EOF
  job mpqc ch2_uhf mpqc.log mpqc -o ch2.out ch2.in

  # Ammonia, a density functional (B3LYP) optimisation with no symmetry used.
  input mpqc nh3_b3lyp nh3.in <<EOF
% ammonia, B3LYP/6-31G* optimisation in C1
method: KS (xc = B3LYP)
basis: 6-31G*
symmetry: C1
molecule:
    N    0.000   0.000   0.000
    H    0.000   0.940   0.390
    H    0.814  -0.470   0.390
    H   -0.814  -0.470   0.390
optimize: yes
checkpoint: no
EOF
  job mpqc nh3_b3lyp mpqc.log mpqc -o nh3.out nh3.in
  # Water in the object-oriented input, in bohr, a closed-shell HF optimisation.
  input mpqc h2o_object_input h2o.in <<EOF
% water, CLHF/STO-3G optimisation, object-oriented input with the geometry in bohr
molecule<Molecule>: (
  symmetry = C2V
  unit = bohr
  { atoms geometry } = {
    O [  0.000  0.000  0.697 ]
    H [  1.480  0.000 -0.348 ]
    H [ -1.480  0.000 -0.348 ]
  }
)
basis<GaussianBasisSet>: (
  name = "STO-3G"
  molecule = \$:molecule
)
mpqc: (
  checkpoint = no
  savestate = no
  mole<CLHF>: (
    molecule = \$:molecule
    basis = \$:basis
  )
  do_gradient = yes
  optimize = yes
  opt<QNewtonOpt>: (
    function = \$..:mole
    update<BFGSUpdate>: ()
    convergence<MolEnergyConvergence>: (
      cartesian = yes
      energy = \$..:..:mole
    )
  )
)
EOF
  job mpqc h2o_object_input mpqc.log mpqc -o h2o.out h2o.in
}

abinit_jobs &
espresso_jobs &
elk_jobs &
mpqc_jobs &
wait
if [ -s "$failures" ]; then
  echo "These jobs failed; their outputs stay:"
  cat "$failures"
fi
rm -f "$failures"
