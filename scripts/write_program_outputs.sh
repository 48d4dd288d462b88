#!/usr/bin/env bash
# Runs small, quick jobs of Debian's ABINIT, pw.x, Elk, MPQC, CP2K, NWChem, Psi4, xtb, GROMACS and LAMMPS into a folder,
# one subfolder a job, and leaves there everything that each program wrote:
#
#     scripts/write_program_outputs.sh build/program-outputs
#
# These are outputs of the real programs, so fuzz/real_files.txt lists them (root "programs") among the real files that
# must open clean, and damage_check may take them too; scripts/judge_program_outputs.py holds what was read of their
# cube, XYZ, PDB and MDL files to ASE and gemmi. The programs are large to install, so CI does not run this (the jobs
# themselves take a minute or two); run it after changing the reader of one of these programs or formats, then
# real_files_check over the folder. The packages are the group "programs" of scripts/packages.txt
# (scripts/install_packages programs). A program that is not installed, and a job that fails, are named at the end
# and the exit status is 1 (the outputs of the jobs that ran stay, as a user would have them).
#
# Each job is a few seconds to a minute on one core: the programs run side by side, each job in turn. The settings
# are chosen for speed, not for converged numbers.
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
  command -v abinit >/dev/null || { echo "abinit is not installed" | tee -a "$failures"; return; }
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

  # Noncollinear iron with spinors (nspinor 2, nspden 4), its moment along x.
  input abinit fe_noncollinear run.abi <<EOF
pp_dirpath "$abinit_psp"
pseudos "26fe.pspnc"
acell 3*5.42
rprim -0.5 0.5 0.5  0.5 -0.5 0.5  0.5 0.5 -0.5
ntypat 1 znucl 26 natom 1 typat 1
xred 0 0 0
nspinor 2 nspden 4 so_psp 0 spinat 3 0 0
occopt 3 tsmear 0.02
ecut 10
kptopt 4 ngkpt 2 2 2 nshiftk 1 shiftk 0 0 0
nstep 20 toldfe 1e-6
EOF
  job abinit fe_noncollinear log abinit run.abi
}

espresso_jobs() {
  command -v pw.x >/dev/null || { echo "pw.x is not installed" | tee -a "$failures"; return; }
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
  # Its charge density as pp.x writes a cube: the FFT grid of the skew cell, each column of points begun on a new line.
  input espresso si_scf si.pp.in <<EOF
&inputpp prefix='si', outdir='./tmp', filplot='si.rho', plot_num=0 /
&plot iflag=3, output_format=6, fileout='si.rho.cube' /
EOF
  if command -v pp.x >/dev/null; then
    job espresso si_scf si.pp.out pp.x -in si.pp.in
  fi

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

  # Noncollinear bcc iron, its moment tilted off z (angle1, angle2): each atom's magnetisation a vector.
  input espresso fe_noncolin fe.ncl.in <<EOF
&control calculation='scf', prefix='fe', $common /
&system ibrav=3, celldm(1)=5.42, nat=1, ntyp=1, ecutwfc=20.0, ecutrho=160.0,
  occupations='smearing', smearing='mv', degauss=0.03, noncolin=.true.,
  starting_magnetization(1)=0.5, angle1(1)=45.0, angle2(1)=30.0 /
&electrons conv_thr=1e-6, mixing_beta=0.3 /
ATOMIC_SPECIES
Fe 55.845 Fe.pz-nd-rrkjus.UPF
ATOMIC_POSITIONS crystal
Fe 0.0 0.0 0.0
K_POINTS automatic
3 3 3 0 0 0
EOF
  job espresso fe_noncolin fe.ncl.out pw.x -in fe.ncl.in

  # Triplet O2 in a box, spin-polarised, relaxed from a stretched bond: each step its magnetisation.
  input espresso o2_spin_relax o2.relax.in <<EOF
&control calculation='relax', prefix='o2', $common, nstep=8 /
&system ibrav=1, celldm(1)=10.0, nat=2, ntyp=1, ecutwfc=20.0, ecutrho=160.0, nspin=2,
  occupations='smearing', degauss=0.01, starting_magnetization(1)=0.5 /
&electrons conv_thr=1e-7, mixing_beta=0.4 /
&ions /
ATOMIC_SPECIES
O 15.999 O.pz-rrkjus.UPF
ATOMIC_POSITIONS angstrom
O 0.0 0.0  0.65
O 0.0 0.0 -0.65
K_POINTS gamma
EOF
  job espresso o2_spin_relax o2.relax.out pw.x -in o2.relax.in

  # Variable-cell dynamics of squeezed silicon (vc-md, Parrinello-Rahman): each step its own cell. Without symmetry
  # (nosym), as the moving cell soon loses the lattice's, which pw.x stops on.
  input espresso si_vcmd si.vcmd.in <<EOF
&control calculation='vc-md', prefix='si', $common, nstep=4, dt=20 /
&system ibrav=2, A=5.25, nat=2, ntyp=1, ecutwfc=12.0, nosym=.true. /
&electrons conv_thr=1e-8 /
&ions ion_dynamics='beeman' /
&cell cell_dynamics='pr', press=0.0 /
ATOMIC_SPECIES
Si 28.086 Si.pz-vbc.UPF
ATOMIC_POSITIONS crystal
Si 0.00 0.00 0.00
Si 0.26 0.24 0.25
K_POINTS automatic
2 2 2 0 0 0
EOF
  job espresso si_vcmd si.vcmd.out pw.x -in si.vcmd.in

  # Platinum with spin-orbit coupling (lspinorb, a fully relativistic pseudopotential): its bands come in spinors.
  input espresso pt_spinorbit pt.so.in <<EOF
&control calculation='scf', prefix='pt', $common /
&system ibrav=2, celldm(1)=7.42, nat=1, ntyp=1, ecutwfc=20.0, ecutrho=160.0,
  occupations='smearing', smearing='mv', degauss=0.03, noncolin=.true., lspinorb=.true. /
&electrons conv_thr=1e-6, mixing_beta=0.3 /
ATOMIC_SPECIES
Pt 195.08 Pt.rel-pz-n-rrkjus.UPF
ATOMIC_POSITIONS crystal
Pt 0.0 0.0 0.0
K_POINTS automatic
2 2 2 0 0 0
EOF
  job espresso pt_spinorbit pt.so.out pw.x -in pt.so.in

  # A relaxation cut short by its time limit (max_seconds), as a queue's wall time stops a run: pw.x ends the step
  # it is in and writes what it has for a restart.
  input espresso si_timeout si.relax.in <<EOF
&control calculation='relax', prefix='si', $common, max_seconds=3, forc_conv_thr=1e-6 /
&system ibrav=2, celldm(1)=10.26, nat=2, ntyp=1, ecutwfc=30.0 /
&electrons conv_thr=1e-10 /
&ions /
ATOMIC_SPECIES
Si 28.086 Si.pz-vbc.UPF
ATOMIC_POSITIONS alat
Si 0.00 0.00 0.00
Si 0.29 0.24 0.25
K_POINTS automatic
6 6 6 0 0 0
EOF
  job espresso si_timeout si.relax.out sh -c 'pw.x -in si.relax.in; true'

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
  command -v elk-lapw >/dev/null || { echo "elk-lapw is not installed" | tee -a "$failures"; return; }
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

  # Silicon's density, Coulomb and exchange-correlation potentials and ELF as "plot3d" grids over the cell, of
  # unlike counts along the three axes (RHO3D.OUT, VCL3D.OUT, VXC3D.OUT, ELF3D.OUT).
  input elk si_plot3d elk.in <<EOF
tasks
  0
  33
  43
  53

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
  2 2 2

rgkmax
  5.0

plot3d
  0.0 0.0 0.0
  1.0 0.0 0.0
  0.0 1.0 0.0
  0.0 0.0 1.0
  6 5 4
EOF
  job elk si_plot3d elk.log elk-lapw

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
  command -v mpqc >/dev/null || { echo "mpqc is not installed" | tee -a "$failures"; return; }
  local water="molecule:
    O    0.172   0.000   0.000
    H    0.745   0.000   0.754
    H    0.745   0.000  -0.754"
  # One water job: mpqc_water NAME TITLE METHOD BASIS [LINES], LINES the input's lines after the molecule.
  mpqc_water() {
    printf '%% water, %s\nmethod: %s\nbasis: %s\n%s\n%s' "$2" "$3" "$4" "$water" "${5:+$5
}" | input mpqc "$1" h2o.in
    job mpqc "$1" mpqc.log mpqc -o h2o.out h2o.in
  }
  # Water, one HF energy in a small basis.
  mpqc_water h2o_hf "HF/STO-3G energy" HF STO-3G
  # Water, HF/6-31G* optimisation then frequencies.
  mpqc_water h2o_opt_freq "HF/6-31G* optimisation and frequencies" HF "6-31G*" "optimize: yes
frequencies: yes
checkpoint: no"
  # Water, MP2 energy.
  mpqc_water h2o_mp2 "MP2/6-31G* energy" MP2 "6-31G*" "checkpoint: no"
  # Water, MP2 optimisation: each step's energy is the MP2 one.
  mpqc_water h2o_mp2_opt "MP2/6-31G* optimisation" MP2 "6-31G*" "optimize: yes
checkpoint: no"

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

# A CP2K job: Gaussian and plane waves with PBE in a minimal basis, on the atoms and cell of SUBSYS (water in a box of
# 6 angstrom unless given), with the print keys of PRINT and the motion of MOTION:
#   cp2k_deck PROJECT RUN_TYPE [SUBSYS [PRINT [MOTION [DFT [FORCE_EVAL]]]]]
# DFT and FORCE_EVAL are further keywords of those sections.
cp2k_deck() {
  cat <<EOF
&GLOBAL
  PROJECT $1
  RUN_TYPE $2
  PRINT_LEVEL LOW
&END GLOBAL
${5:-}
&FORCE_EVAL
${7:-}
  &DFT
    BASIS_SET_FILE_NAME BASIS_MOLOPT
    POTENTIAL_FILE_NAME GTH_POTENTIALS
${6:-}
    &MGRID
      CUTOFF 200
    &END MGRID
    &SCF
      MAX_SCF 50
      EPS_SCF 1e-5
      ADDED_MOS 2
    &END SCF
    &XC
      &XC_FUNCTIONAL PBE
      &END XC_FUNCTIONAL
    &END XC
    &PRINT
${4:-}
    &END PRINT
  &END DFT
  &SUBSYS
${3:-$cp2k_water}
  &END SUBSYS
&END FORCE_EVAL
EOF
}

cp2k_water="    &CELL
      ABC 6.0 6.0 6.0
    &END CELL
    &COORD
      O 3.000000 3.000000 3.117300
      H 3.000000 3.857200 2.480800
      H 3.000000 2.242800 2.530800
    &END COORD
    &KIND H
      BASIS_SET SZV-MOLOPT-GTH
      POTENTIAL GTH-PBE-q1
    &END KIND
    &KIND O
      BASIS_SET SZV-MOLOPT-GTH
      POTENTIAL GTH-PBE-q6
    &END KIND"

# The motion section of a run whose frames are written in FORMAT, with the lines MD (of &MD or &GEO_OPT, as the run
# type wants) and further print keys PRINT:   cp2k_motion SECTION FORMAT MD [PRINT]
cp2k_motion() {
  cat <<EOF
&MOTION
  &$1
$3
  &END $1
  &PRINT
    &TRAJECTORY
      FORMAT $2
    &END TRAJECTORY
${4:-}
  &END PRINT
&END MOTION
EOF
}

cp2k_jobs() {
  command -v cp2k >/dev/null || { echo "cp2k is not installed, passed over"; return; }
  # Water: the electron density, two occupied orbitals and the lowest empty one, and the Hartree potential, each its
  # own cube (every second point, CP2K's default stride).
  cp2k_deck h2o ENERGY "" "      &E_DENSITY_CUBE
      &END E_DENSITY_CUBE
      &MO_CUBES
        NHOMO 2
        NLUMO 1
      &END MO_CUBES
      &V_HARTREE_CUBE
      &END V_HARTREE_CUBE" | input cp2k h2o_cubes h2o.inp
  job cp2k h2o_cubes h2o.out cp2k -i h2o.inp

  # A few steps of dynamics of water: the positions as XYZ, whose comment lines give step, time and energy.
  local nve="    ENSEMBLE NVE
    STEPS 5
    TIMESTEP 0.5
    TEMPERATURE 300"
  cp2k_deck h2o MD "" "" "$(cp2k_motion MD XYZ "$nve")" | input cp2k h2o_md md.inp
  job cp2k h2o_md md.out cp2k -i md.inp

  # The same with the atoms of kinds of their own (O1, H_w) and the kinds' names in place of the elements
  # (PRINT_ATOM_KIND); and the velocities, also as XYZ frames.
  local kinds=$(sed -e 's/^      O 3/      O1 3/' -e 's/^      H 3/      H_w 3/' -e 's/&KIND H$/&_w\n      ELEMENT H/' \
    -e 's/&KIND O$/&1\n      ELEMENT O/' <<<"$cp2k_water")
  cp2k_deck h2o MD "$kinds" "" "$(cp2k_motion MD "XYZ
      PRINT_ATOM_KIND" "$nve" "    &VELOCITIES
    &END VELOCITIES")" | input cp2k h2o_kinds md.inp
  job cp2k h2o_kinds md.out cp2k -i md.inp

  # The same in the layout ATOMIC, which CP2K also names .xyz: the coordinates alone, three numbers a row, without
  # count, comment or element.
  cp2k_deck h2o MD "" "" "$(cp2k_motion MD ATOMIC "${nve/STEPS 5/STEPS 2}")" | input cp2k h2o_atomic md.inp
  job cp2k h2o_atomic md.out cp2k -i md.inp

  # A few steps of an optimisation of water, the positions as PDB: each frame a REMARK with its energy, a CRYST1 and
  # the atoms, ended by END (no MODEL records).
  cp2k_deck h2o GEO_OPT "" "" "$(cp2k_motion GEO_OPT PDB "    MAX_ITER 4")" | input cp2k h2o_opt opt.inp
  job cp2k h2o_opt opt.out cp2k -i opt.inp

  # A few steps of dynamics at constant pressure in a skew cell, the frames as PDB, each with its own CRYST1.
  cp2k_deck h2o MD "$(sed 's/^      ABC 6.0 6.0 6.0$/&\n      ALPHA_BETA_GAMMA 90 80 100/' <<<"$cp2k_water")" "" \
    "$(cp2k_motion MD PDB "    ENSEMBLE NPT_I
    STEPS 3
    TIMESTEP 0.5
    TEMPERATURE 300
    &THERMOSTAT
      TYPE CSVR
    &END THERMOSTAT
    &BAROSTAT
      PRESSURE 10000
      TIMECON 10
    &END BAROSTAT")" "" "  STRESS_TENSOR ANALYTICAL" | input cp2k h2o_npt npt.inp
  job cp2k h2o_npt npt.out cp2k -i npt.inp

  # Triplet O2 (UKS): the density and spin density, and the highest occupied orbital of each spin, every third point.
  cp2k_deck o2 ENERGY "    &CELL
      ABC 5.0 5.0 6.0
    &END CELL
    &COORD
      O 2.5 2.5 2.4
      O 2.5 2.5 3.6
    &END COORD
    &KIND O
      BASIS_SET SZV-MOLOPT-GTH
      POTENTIAL GTH-PBE-q6
    &END KIND" "      &E_DENSITY_CUBE
        STRIDE 3
      &END E_DENSITY_CUBE
      &MO_CUBES
        NHOMO 1
        NLUMO 0
        STRIDE 3
      &END MO_CUBES" "" "    UKS
    MULTIPLICITY 3" | input cp2k o2_spin o2.inp
  job cp2k o2_spin o2.out cp2k -i o2.inp

  # Silicon in the fcc primitive cell, k points: the density on every point of the skew grid, and the structure as
  # PDB (TOPOLOGY DUMP_PDB) with its CRYST1 of 60 degree angles.
  cp2k_deck si ENERGY "    &CELL
      A 0.0 2.715 2.715
      B 2.715 0.0 2.715
      C 2.715 2.715 0.0
    &END CELL
    &COORD
      SCALED
      Si 0.00 0.00 0.00
      Si 0.25 0.25 0.25
    &END COORD
    &KIND Si
      BASIS_SET SZV-MOLOPT-GTH
      POTENTIAL GTH-PBE-q4
    &END KIND
    &TOPOLOGY
      &DUMP_PDB
      &END DUMP_PDB
    &END TOPOLOGY" "      &E_DENSITY_CUBE
        STRIDE 1
      &END E_DENSITY_CUBE" "" "    &KPOINTS
      SCHEME MONKHORST-PACK 2 2 2
    &END KPOINTS" | input cp2k si si.inp
  job cp2k si si.out cp2k -i si.inp

  # Silicon in a squeezed fcc cell, the cell and atoms optimised (CELL_OPT): the frames as XYZ, the cells in .cell.
  cp2k_deck si CELL_OPT "    &CELL
      A 0.0 2.60 2.60
      B 2.60 0.0 2.60
      C 2.60 2.60 0.0
    &END CELL
    &COORD
      SCALED
      Si 0.00 0.00 0.00
      Si 0.26 0.24 0.25
    &END COORD
    &KIND Si
      BASIS_SET SZV-MOLOPT-GTH
      POTENTIAL GTH-PBE-q4
    &END KIND" "" "$(cp2k_motion CELL_OPT XYZ "    MAX_ITER 3
    TYPE DIRECT_CELL_OPT")" "    &KPOINTS
      SCHEME MONKHORST-PACK 2 2 2
    &END KPOINTS" "  STRESS_TENSOR ANALYTICAL" | input cp2k si_cellopt si.inp
  job cp2k si_cellopt si.out cp2k -i si.inp
}

# A dplot task of NWChem, a grid of the run's orbitals VECTORS written as a cube OUTPUT: from -XY to XY angstrom along
# x and y in POINTS intervals, from -Z to Z in ZPOINTS, of the density unless WHAT says otherwise:
#   nwchem_dplot TITLE VECTORS OUTPUT XY POINTS Z ZPOINTS [WHAT]
nwchem_dplot() {
  cat <<EOF
dplot
  title $1
  vectors $2
  limitxyz
   -$4 $4 $5
   -$4 $4 $5
   -$6 $6 $7
${8:-}
  gaussian
  output $3
end
task dplot
EOF
}

nwchem_jobs() {
  command -v nwchem >/dev/null || { echo "nwchem is not installed" | tee -a "$failures"; return; }
  # The atoms of water, which end the geometry, and the basis.
  local water="  O 0.0 0.0 0.1173
  H 0.0 0.7572 -0.4692
  H 0.0 -0.7572 -0.4692
end
basis
  * library sto-3g
end"
  # Water, SCF, then dplot's density and the highest occupied orbital as cubes (NWChem turns the molecule first).
  {
    cat <<EOF
start h2o
title "water, density and an orbital on a grid"
geometry units angstrom
$water
task scf energy
EOF
    nwchem_dplot density h2o.movecs density.cube 3.0 20 3.0 24
    nwchem_dplot homo h2o.movecs homo.cube 3.0 20 3.0 24 "  orbitals view; 1; 5"
  } | input nwchem h2o_dplot h2o.nw
  job nwchem h2o_dplot h2o.out nwchem h2o.nw

  # Triplet O2 optimised (the driver writes each step's geometry as o2-NNN.xyz), then its spin density as a cube.
  {
    cat <<EOF
start o2
title "triplet O2, optimised, then its spin density on a grid"
geometry units angstrom
  O 0.0 0.0 -0.65
  O 0.0 0.0  0.65
end
basis
  * library sto-3g
end
dft
  mult 3
  xc b3lyp
end
driver
  xyz o2
  maxiter 5
end
task dft optimize
EOF
    nwchem_dplot "spin density" o2.movecs spin.cube 2.5 16 3.0 20 "  spin spindens"
  } | input nwchem o2_spin o2.nw
  job nwchem o2_spin o2.out nwchem o2.nw

  # Five steps of Born-Oppenheimer dynamics of water (qmd): the frames in h2o_md.xyz, each comment line the step, the
  # energy and the dipole, each row the velocity after the position.
  input nwchem h2o_qmd h2o.nw <<EOF
start h2o_md
geometry units angstrom noautosym noautoz
$water
qmd
  nstep_nucl 5
  dt_nucl 10
  targ_temp 300
  thermostat svr 100
end
task scf qmd
EOF
  job nwchem h2o_qmd h2o.out nwchem h2o.nw

  # Silicon in the fcc primitive cell with plane waves (pspw), then nwpw's own cube writer: the density, two
  # orbitals (cubes of a negative atom count and a list of one orbital), the potential and the ELF on the skew grid of
  # the cell, whose origin is its centre.
  input nwchem si_pspw si.nw <<EOF
start si
geometry units angstrom noautosym nocenter noautoz
  system crystal
    lat_a 3.84
    lat_b 3.84
    lat_c 3.84
    alpha 60
    beta 60
    gamma 60
  end
  Si 0.00 0.00 0.00
  Si 0.25 0.25 0.25
end
nwpw
  cutoff 10.0
  ewald_ncut 8
  lmbfgs
end
task pspw energy
nwpw
  dplot
    density total density.cube
    orbital 1 orbital1.cube
    orbital 4 orbital4.cube
    density potential potential.cube
    elf elf.cube
  end
end
task pspw pspw_dplot
EOF
  job nwchem si_pspw si.out nwchem si.nw
}

psi4_jobs() {
  command -v psi4 >/dev/null || { echo "psi4 is not installed, passed over"; return; }
  # Water, RHF: cubeprop's densities (alpha, beta, total, spin), two orbitals and the electrostatic potential.
  input psi4 h2o_cubes input.dat <<EOF
memory 500 mb
molecule h2o {
0 1
O 0.0 0.0 0.1173
H 0.0 0.7572 -0.4692
H 0.0 -0.7572 -0.4692
symmetry c1
}
set basis sto-3g
set cubeprop_tasks ['density', 'orbitals', 'esp']
set cubeprop_orbitals [5, 6]
set cubic_grid_spacing [0.3, 0.3, 0.3]
set cubic_grid_overage [3.0, 3.0, 3.0]
E, wfn = energy('scf', return_wfn=True)
cubeprop(wfn)
EOF
  job psi4 h2o_cubes stdout.txt psi4 -n 1 input.dat output.dat

  # Triplet methylene, UHF, in its own symmetry: the densities, the frontier orbitals of both spins and a basis
  # function, on a coarser grid.
  input psi4 ch2_uhf input.dat <<EOF
memory 500 mb
molecule ch2 {
0 3
C 0.0 0.0 -0.10
H 0.0 1.00 0.50
H 0.0 -1.00 0.50
}
set reference uhf
set basis 6-31g
set cubeprop_tasks ['density', 'frontier_orbitals', 'basis_functions']
set cubeprop_basis_functions [1]
set cubic_grid_spacing [0.4, 0.4, 0.4]
E, wfn = energy('scf', return_wfn=True)
cubeprop(wfn)
EOF
  job psi4 ch2_uhf stdout.txt psi4 -n 1 input.dat output.dat
}

xtb_jobs() {
  command -v xtb >/dev/null || { echo "xtb is not installed" | tee -a "$failures"; return; }
  # Water optimised with GFN2-xTB: xtbopt.xyz (the energy and gradient in its comment line), the steps in xtbopt.log
  # (XYZ frames under another name), the topology as an MDL molfile, and a Molden file.
  input xtb h2o_opt h2o.xyz <<EOF
3
water
O 0.0 0.0 0.1173
H 0.0 0.8572 -0.4692
H 0.0 -0.7572 -0.4692
EOF
  job xtb h2o_opt xtb.out xtb h2o.xyz --opt --molden

  # Water optimised, then its frequencies from the hessian (--ohess): the modes as a Gaussian 98 log (g98.out), the
  # spectrum in Turbomole's layout (vibspectrum) and the hessian itself.
  input xtb h2o_hess h2o.xyz <"$out/xtb/h2o_opt/h2o.xyz"
  job xtb h2o_hess xtb.out xtb h2o.xyz --ohess

  # Benzene given as an SD file, optimised: xtbopt.sdf.
  input xtb benzene_opt benzene.sdf <<EOF
benzene
  written by hand

 12 12  0  0  0  0  0  0  0  0999 V2000
    0.0000    1.3970    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2098    0.6985    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2098   -0.6985    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000   -1.3970    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2098   -0.6985    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2098    0.6985    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    2.4810    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0
    2.1486    1.2405    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0
    2.1486   -1.2405    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000   -2.4810    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0
   -2.1486   -1.2405    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0
   -2.1486    1.2405    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0  0  0  0
  2  3  1  0  0  0  0
  3  4  2  0  0  0  0
  4  5  1  0  0  0  0
  5  6  2  0  0  0  0
  6  1  1  0  0  0  0
  1  7  1  0  0  0  0
  2  8  1  0  0  0  0
  3  9  1  0  0  0  0
  4 10  1  0  0  0  0
  5 11  1  0  0  0  0
  6 12  1  0  0  0  0
M  END
\$\$\$\$
EOF
  job xtb benzene_opt xtb.out xtb benzene.sdf --opt

  # A short dynamics of benzene: the frames in xtb.trj, every ten femtoseconds.
  input xtb benzene_md md.inp <<EOF
\$md
   time=0.1
   step=1.0
   dump=10.0
   temp=300
   hmass=2
   shake=0
\$end
EOF
  sed -n '5,16p' "$out/xtb/benzene_opt/benzene.sdf" | awk 'BEGIN { print 12; print "benzene" } { print $4, $1, $2, $3 }' \
    >"$out/xtb/benzene_md/benzene.xyz"
  job xtb benzene_md xtb.out xtb benzene.xyz --input md.inp --md
}

gromacs_jobs() {
  command -v gmx >/dev/null || { echo "gmx is not installed" | tee -a "$failures"; return; }
  export GMX_MAXBACKUP=-1
  # SPC/E water in a cube of 1.2 nm, 20 steps of dynamics: the box by editconf as PDB (no element column), the frames
  # by trjconv as PDB models (with and without CONECT records), and the box in a rhombic dodecahedron (a skew CRYST1).
  mkdir -p "$out/gromacs/water_box"
  job gromacs water_box solvate.log gmx -quiet solvate -cs spc216.gro -box 1.2 1.2 1.2 -o box.gro
  local waters=$(( ($(wc -l <"$out/gromacs/water_box/box.gro") - 3) / 3 ))
  input gromacs water_box topol.top <<EOF
#include "oplsaa.ff/forcefield.itp"
#include "oplsaa.ff/spce.itp"
[ system ]
water
[ molecules ]
SOL $waters
EOF
  input gromacs water_box md.mdp <<EOF
integrator = md
nsteps = 20
dt = 0.001
nstxout = 5
cutoff-scheme = Verlet
coulombtype = PME
rcoulomb = 0.55
rvdw = 0.55
tcoupl = no
constraints = h-bonds
EOF
  job gromacs water_box grompp.log gmx -quiet grompp -f md.mdp -c box.gro -p topol.top -o md.tpr -maxwarn 2
  job gromacs water_box mdrun.log gmx -quiet mdrun -nt 1 -deffnm md
  job gromacs water_box editconf.log gmx -quiet editconf -f box.gro -o box.pdb
  job gromacs water_box dodecahedron.log gmx -quiet editconf -f box.gro -bt dodecahedron -d 0.3 -o dodecahedron.pdb
  job gromacs water_box trjconv.log sh -c 'echo 0 | gmx -quiet trjconv -f md.trr -s md.tpr -o traj.pdb'
  job gromacs water_box trjconv_conect.log sh -c 'echo 0 | gmx -quiet trjconv -f md.trr -s md.tpr -o conect.pdb -conect'

  # The same box under pressure coupling, whose frames as PDB models have each its own CRYST1.
  input gromacs water_npt npt.mdp <<EOF
integrator = md
nsteps = 100
dt = 0.001
nstxout = 25
cutoff-scheme = Verlet
coulombtype = PME
rcoulomb = 0.55
rvdw = 0.55
tcoupl = berendsen
tc-grps = System
tau-t = 0.1
ref-t = 300
pcoupl = berendsen
tau-p = 1.0
compressibility = 4.5e-5
ref-p = 1
constraints = h-bonds
EOF
  cp "$out/gromacs/water_box/box.gro" "$out/gromacs/water_box/topol.top" "$out/gromacs/water_npt/"
  job gromacs water_npt grompp.log gmx -quiet grompp -f npt.mdp -c box.gro -p topol.top -o npt.tpr -maxwarn 2
  job gromacs water_npt mdrun.log gmx -quiet mdrun -nt 1 -deffnm npt
  job gromacs water_npt trjconv.log sh -c 'echo 0 | gmx -quiet trjconv -f npt.trr -s npt.tpr -o npt.pdb'

  # A cube of 10.2 nm of water, 104,000 atoms in 35,000 residues, whose serial numbers GROMACS writes modulo 100,000
  # and residue numbers modulo 10,000.
  mkdir -p "$out/gromacs/large_box"
  job gromacs large_box solvate.log gmx -quiet solvate -cs spc216.gro -box 10.2 10.2 10.2 -o box.gro
  job gromacs large_box editconf.log gmx -quiet editconf -f box.gro -o box.pdb
  rm -f "$out/gromacs/large_box/box.gro"
}

lammps_jobs() {
  command -v lmp >/dev/null || { echo "lmp is not installed" | tee -a "$failures"; return; }
  # 64 atoms of silicon with Stillinger-Weber, 30 steps of dynamics: XYZ dumps every ten steps, one with the element
  # named, one with the atom type (1) in its place as LAMMPS writes it unless told; and the last frame by write_dump.
  input lammps si_md in.si <<EOF
units metal
atom_style atomic
lattice diamond 5.431
region box block 0 2 0 2 0 2
create_box 1 box
create_atoms 1 box
mass 1 28.0855
pair_style sw
pair_coeff * * /usr/share/lammps/potentials/Si.sw Si
velocity all create 600.0 4928459 loop geom
fix 1 all nve
thermo 10
dump symbols all xyz 10 si.xyz
dump_modify symbols element Si
dump types all xyz 10 si_types.xyz
run 30
write_dump all xyz last.xyz modify element Si
EOF
  job lammps si_md stdout.txt lmp -in in.si -log log.lammps
}

abinit_jobs &
espresso_jobs &
elk_jobs &
mpqc_jobs &
cp2k_jobs &
nwchem_jobs &
psi4_jobs &
xtb_jobs &
gromacs_jobs &
lammps_jobs &
wait
if [ -s "$failures" ]; then
  echo "These programs are missing or their jobs failed; the outputs of those that ran stay:"
  cat "$failures"
  rm -f "$failures"
  exit 1
fi
rm -f "$failures"
