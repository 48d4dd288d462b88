#!/usr/bin/python3
"""Compares the force field's atom types with Open Babel's SYBYL types, kind by kind of molecule.

Each molecule below is turned by Open Babel into a MOL file with hydrogens and a 3D guess, and into a MOL2 file whose
atom types are the judge. The mechanics tests then type each MOL file twice, from the file's own bonds and formal
charges and from the view's bonds of its atoms alone (the test EverydayMolecules.TypesOfFilesForComparison, with
OSPREY_MM_TYPES set), and the two are compared with the judge's atom by atom. Open Babel serves only as a program
run on its input. Where the two differ the guide (docs/guide/mechanics.md) says which is right and why.

  scripts/mm_typing_judge.py [--build build] [--all] [--kind KIND] [more.sdf ...]

prints a line a kind (molecules, atoms compared, agreements in each path) and every atom that differs; --all prints
the missing parameters of every molecule too. SD files given after the options are judged as they are, each of
their molecules with its own bonds and charges (RDKit's test files, the samples).
"""
import os
import subprocess
import sys
import tempfile
from collections import defaultdict

# (kind, name, SMILES). Open Babel's 3D guess; a zwitterion or ion with its formal charges.
MOLECULES = [
    # The twenty amino acids, neutral.
    ("amino acids", "gly", "NCC(=O)O"), ("amino acids", "ala", "N[C@@H](C)C(=O)O"),
    ("amino acids", "val", "N[C@@H](C(C)C)C(=O)O"), ("amino acids", "leu", "N[C@@H](CC(C)C)C(=O)O"),
    ("amino acids", "ile", "N[C@@H]([C@@H](C)CC)C(=O)O"), ("amino acids", "pro", "OC(=O)[C@@H]1CCCN1"),
    ("amino acids", "phe", "N[C@@H](Cc1ccccc1)C(=O)O"), ("amino acids", "tyr", "N[C@@H](Cc1ccc(O)cc1)C(=O)O"),
    ("amino acids", "trp", "N[C@@H](Cc1c[nH]c2ccccc12)C(=O)O"), ("amino acids", "ser", "N[C@@H](CO)C(=O)O"),
    ("amino acids", "thr", "N[C@@H]([C@H](O)C)C(=O)O"), ("amino acids", "cys", "N[C@@H](CS)C(=O)O"),
    ("amino acids", "met", "N[C@@H](CCSC)C(=O)O"), ("amino acids", "asn", "N[C@@H](CC(N)=O)C(=O)O"),
    ("amino acids", "gln", "N[C@@H](CCC(N)=O)C(=O)O"), ("amino acids", "asp", "N[C@@H](CC(=O)O)C(=O)O"),
    ("amino acids", "glu", "N[C@@H](CCC(=O)O)C(=O)O"), ("amino acids", "lys", "NCCCC[C@H](N)C(=O)O"),
    ("amino acids", "arg", "N[C@@H](CCCNC(N)=N)C(=O)O"), ("amino acids", "his", "N[C@@H](Cc1c[nH]cn1)C(=O)O"),
    # Zwitterions and the charged side chains.
    ("zwitterions", "gly_zw", "[NH3+]CC(=O)[O-]"), ("zwitterions", "ala_zw", "[NH3+][C@@H](C)C(=O)[O-]"),
    ("zwitterions", "pro_zw", "[O-]C(=O)[C@@H]1CCC[NH2+]1"), ("zwitterions", "ser_zw", "[NH3+][C@@H](CO)C(=O)[O-]"),
    ("zwitterions", "asp_zw", "[NH3+][C@@H](CC(=O)[O-])C(=O)[O-]"),
    ("zwitterions", "lys_zw", "[NH3+]CCCC[C@H]([NH3+])C(=O)[O-]"),
    ("zwitterions", "arg_zw", "[NH3+][C@@H](CCCNC(N)=[NH2+])C(=O)[O-]"),
    ("zwitterions", "his_zw", "[NH3+][C@@H](Cc1c[nH+]c[nH]1)C(=O)[O-]"),
    ("zwitterions", "trp_zw", "[NH3+][C@@H](Cc1c[nH]c2ccccc12)C(=O)[O-]"),
    ("zwitterions", "cys_zw", "[NH3+][C@@H](CS)C(=O)[O-]"),
    # Peptides.
    ("peptides", "glygly", "NCC(=O)NCC(=O)O"), ("peptides", "ala_dipeptide", "CC(=O)N[C@@H](C)C(=O)NC"),
    ("peptides", "glyglygly_zw", "[NH3+]CC(=O)NCC(=O)NCC(=O)[O-]"),
    ("peptides", "aspartame", "COC(=O)[C@H](Cc1ccccc1)NC(=O)[C@@H](N)CC(=O)O"),
    ("peptides", "glutathione", "N[C@@H](CCC(=O)N[C@@H](CS)C(=O)NCC(=O)O)C(=O)O"),
    ("peptides", "cyclo_glygly", "O=C1CNC(=O)CN1"),
    # Nucleobases, nucleosides and nucleotides.
    ("nucleobases", "adenine", "Nc1ncnc2[nH]cnc12"), ("nucleobases", "guanine", "Nc1nc2[nH]cnc2c(=O)[nH]1"),
    ("nucleobases", "cytosine", "Nc1cc[nH]c(=O)n1"), ("nucleobases", "thymine", "Cc1c[nH]c(=O)[nH]c1=O"),
    ("nucleobases", "uracil", "O=c1cc[nH]c(=O)[nH]1"),
    ("nucleosides", "adenosine", "Nc1ncnc2n(cnc12)[C@@H]1O[C@H](CO)[C@@H](O)[C@H]1O"),
    ("nucleosides", "guanosine", "Nc1nc2n(cnc2c(=O)[nH]1)[C@@H]1O[C@H](CO)[C@@H](O)[C@H]1O"),
    ("nucleosides", "cytidine", "Nc1ccn([C@@H]2O[C@H](CO)[C@@H](O)[C@H]2O)c(=O)n1"),
    ("nucleosides", "uridine", "O=c1ccn([C@@H]2O[C@H](CO)[C@@H](O)[C@H]2O)c(=O)[nH]1"),
    ("nucleosides", "thymidine", "Cc1cn([C@H]2C[C@H](O)[C@@H](CO)O2)c(=O)[nH]c1=O"),
    ("nucleotides", "amp", "Nc1ncnc2n(cnc12)[C@@H]1O[C@H](COP(=O)(O)O)[C@@H](O)[C@H]1O"),
    ("nucleotides", "amp_dianion", "Nc1ncnc2n(cnc12)[C@@H]1O[C@H](COP(=O)([O-])[O-])[C@@H](O)[C@H]1O"),
    ("nucleotides", "camp", "Nc1ncnc2n(cnc12)[C@@H]1O[C@@H]2COP(=O)(O)O[C@H]2[C@H]1O"),
    ("nucleotides", "dtmp_anion", "Cc1cn([C@H]2C[C@H](O)[C@@H](COP(=O)(O)[O-])O2)c(=O)[nH]c1=O"),
    # Sugars.
    ("sugars", "glyceraldehyde", "OC[C@@H](O)C=O"), ("sugars", "glucose_open", "OC[C@@H](O)[C@@H](O)[C@H](O)[C@@H](O)C=O"),
    ("sugars", "fructose_open", "OC[C@@H](O)[C@@H](O)[C@H](O)C(=O)CO"),
    ("sugars", "alpha_glucopyranose", "OC[C@H]1O[C@H](O)[C@H](O)[C@@H](O)[C@@H]1O"),
    ("sugars", "beta_ribofuranose", "OC[C@H]1O[C@@H](O)[C@H](O)[C@@H]1O"),
    ("sugars", "deoxyribose", "OC[C@H]1OC(O)C[C@@H]1O"),
    ("sugars", "sucrose", "OC[C@H]1O[C@@](CO)(O[C@H]2O[C@H](CO)[C@@H](O)[C@H](O)[C@H]2O)[C@@H](O)[C@@H]1O"),
    ("sugars", "glucuronic_acid", "O[C@@H]1O[C@@H]([C@@H](O)[C@H](O)[C@H]1O)C(=O)O"),
    # Five-membered heteroaromatics with one to four heteroatoms.
    ("five-rings", "pyrrole", "c1cc[nH]c1"), ("five-rings", "furan", "c1ccoc1"), ("five-rings", "thiophene", "c1ccsc1"),
    ("five-rings", "imidazole", "c1c[nH]cn1"), ("five-rings", "pyrazole", "c1cc[nH]n1"),
    ("five-rings", "oxazole", "c1cocn1"), ("five-rings", "isoxazole", "c1cnoc1"), ("five-rings", "thiazole", "c1cscn1"),
    ("five-rings", "isothiazole", "c1ccsn1"), ("five-rings", "triazole_123", "c1c[nH]nn1"),
    ("five-rings", "triazole_124", "c1nc[nH]n1"), ("five-rings", "tetrazole", "c1nn[nH]n1"),
    ("five-rings", "oxadiazole_134", "c1nnco1"), ("five-rings", "oxadiazole_124", "c1ncon1"),
    ("five-rings", "thiadiazole_134", "c1nncs1"), ("five-rings", "furazan", "c1cnon1"),
    ("five-rings", "n_methylimidazole", "Cn1ccnc1"), ("five-rings", "n_methylpyrrole", "Cn1cccc1"),
    ("five-rings", "imidazolium", "C[n+]1cc[nH]c1"), ("five-rings", "tetrazolate", "Cc1nn[n-]n1"),
    ("five-rings", "imidazolide", "c1c[n-]cn1"),
    # Six-membered heteroaromatics.
    ("six-rings", "pyridine", "c1ccncc1"), ("six-rings", "pyrimidine", "c1cncnc1"), ("six-rings", "pyrazine", "c1cnccn1"),
    ("six-rings", "pyridazine", "c1ccnnc1"), ("six-rings", "triazine_135", "c1ncncn1"),
    ("six-rings", "triazine_124", "c1cnnnc1"), ("six-rings", "tetrazine", "c1nncnn1"),
    ("six-rings", "pyridinium", "c1cc[nH+]cc1"), ("six-rings", "n_methylpyridinium", "C[n+]1ccccc1"),
    ("six-rings", "pyridine_n_oxide", "[O-][n+]1ccccc1"), ("six-rings", "pyrylium", "c1cc[o+]cc1"),
    ("six-rings", "thiopyrylium", "c1cc[s+]cc1"), ("six-rings", "flavylium", "c1ccc(cc1)-c1ccc2ccccc2[o+]1"),
    ("six-rings", "pyridone", "O=c1cccc[nH]1"), ("six-rings", "bipyridinium", "c1ccc(nc1)-c1cccc[nH+]1"),
    # Fused rings.
    ("fused rings", "indole", "c1ccc2[nH]ccc2c1"), ("fused rings", "benzofuran", "c1ccc2occc2c1"),
    ("fused rings", "benzothiophene", "c1ccc2sccc2c1"), ("fused rings", "benzimidazole", "c1ccc2[nH]cnc2c1"),
    ("fused rings", "benzoxazole", "c1ccc2ocnc2c1"), ("fused rings", "benzothiazole", "c1ccc2scnc2c1"),
    ("fused rings", "indazole", "c1ccc2[nH]ncc2c1"), ("fused rings", "purine", "c1ncc2[nH]cnc2n1"),
    ("fused rings", "quinoline", "c1ccc2ncccc2c1"), ("fused rings", "isoquinoline", "c1ccc2cnccc2c1"),
    ("fused rings", "quinazoline", "c1ccc2ncncc2c1"), ("fused rings", "quinoxaline", "c1ccc2nccnc2c1"),
    ("fused rings", "naphthyridine", "c1cnc2ncccc2c1"), ("fused rings", "pteridine", "c1cnc2ncncc2n1"),
    ("fused rings", "carbazole", "c1ccc2c(c1)[nH]c1ccccc12"), ("fused rings", "acridine", "c1ccc2nc3ccccc3cc2c1"),
    ("fused rings", "indolizine", "c1ccn2cccc2c1"), ("fused rings", "azulene", "c1ccc2cccc2cc1"),
    ("seven-rings", "tropylium", "c1ccc[cH+]cc1"), ("seven-rings", "tropone", "O=c1cccccc1"),
    ("seven-rings", "cycloheptatriene", "C1C=CC=CC=C1"),
    ("thioamides", "thioacetamide", "CC(N)=S"), ("thioamides", "thiourea", "NC(N)=S"),
    ("thioamides", "thiosemicarbazide", "NNC(N)=S"), ("thioamides", "thioacetanilide", "CC(=S)Nc1ccccc1"),
    ("fused rings", "imidazopyridine", "c1ccn2ccnc2c1"),
    ("fused rings", "zolpidem", "Cc1ccc(cc1)-c1nc2ccc(C)cn2c1CC(=O)N(C)C"),
    ("fused rings", "zaleplon", "CCN(C(C)=O)c1cccc(c1)-c1ccnc2c(cnn12)C#N"),
    ("fused rings", "triazolopyridine", "c1ccn2cnnc2c1"),
    # Functional groups of drug-like molecules.
    ("nitro", "nitromethane", "C[N+](=O)[O-]"), ("nitro", "nitrobenzene", "[O-][N+](=O)c1ccccc1"),
    ("nitro", "methyl_nitrate", "CO[N+](=O)[O-]"),
    ("nitrile", "acetonitrile", "CC#N"), ("nitrile", "benzonitrile", "N#Cc1ccccc1"), ("nitrile", "acrylonitrile", "C=CC#N"),
    ("azide", "methyl_azide", "CN=[N+]=[N-]"), ("azide", "phenyl_azide", "[N-]=[N+]=Nc1ccccc1"),
    ("diazo", "diazomethane", "C=[N+]=[N-]"), ("diazo", "ethyl_diazoacetate", "CCOC(=O)C=[N+]=[N-]"),
    ("diazo", "benzenediazonium", "N#[N+]c1ccccc1"),
    ("sulfoxide", "dmso", "CS(C)=O"), ("sulfoxide", "methyl_phenyl_sulfoxide", "CS(=O)c1ccccc1"),
    ("sulfone", "dimethyl_sulfone", "CS(C)(=O)=O"), ("sulfone", "sulfolane", "O=S1(=O)CCCC1"),
    ("sulfonamide", "methanesulfonamide", "CS(N)(=O)=O"), ("sulfonamide", "sulfanilamide", "Nc1ccc(cc1)S(N)(=O)=O"),
    ("sulfonamide", "saccharin", "O=C1NS(=O)(=O)c2ccccc12"),
    ("sulfonic acids and esters", "methanesulfonic_acid", "CS(=O)(=O)O"),
    ("sulfonic acids and esters", "methanesulfonate", "CS(=O)(=O)[O-]"),
    ("sulfonic acids and esters", "methyl_mesylate", "CS(=O)(=O)OC"),
    ("sulfonic acids and esters", "tosic_acid", "Cc1ccc(cc1)S(=O)(=O)O"),
    ("sulfonic acids and esters", "dimethyl_sulfate", "COS(=O)(=O)OC"),
    ("phosphates", "trimethyl_phosphate", "COP(=O)(OC)OC"), ("phosphates", "phosphoric_acid", "OP(=O)(O)O"),
    ("phosphates", "dimethyl_phosphate", "COP(=O)([O-])OC"), ("phosphates", "methyl_phosphate_dianion", "COP(=O)([O-])[O-]"),
    ("phosphonates", "dimethyl_methylphosphonate", "COP(C)(=O)OC"),
    ("phosphonates", "methylphosphonic_acid", "CP(=O)(O)O"), ("phosphonates", "fosfomycin", "C[C@@H]1O[C@@H]1P(=O)(O)O"),
    ("carbamates", "methyl_carbamate", "COC(N)=O"), ("carbamates", "urethane", "CCOC(N)=O"),
    ("carbamates", "carbaryl", "CNC(=O)Oc1cccc2ccccc12"),
    ("ureas", "urea", "NC(N)=O"), ("ureas", "tetramethylurea", "CN(C)C(=O)N(C)C"), ("ureas", "phenylurea", "NC(=O)Nc1ccccc1"),
    ("imides", "succinimide", "O=C1CCC(=O)N1"), ("imides", "phthalimide", "O=C1NC(=O)c2ccccc12"),
    ("imides", "diacetamide", "CC(=O)NC(C)=O"),
    ("oximes", "acetaldoxime", "C/C=N/O"), ("oximes", "acetone_oxime", "CC(C)=NO"),
    ("oximes", "benzaldoxime", "O/N=C/c1ccccc1"),
    ("hydrazones", "acetone_hydrazone", "CC(C)=NN"), ("hydrazones", "acetone_dmh", "CC(C)=NN(C)C"),
    ("hydrazones", "benzaldehyde_phenylhydrazone", "C(=N/Nc1ccccc1)\\c1ccccc1"),
    ("esters", "methyl_acetate", "CC(=O)OC"), ("esters", "ethyl_benzoate", "CCOC(=O)c1ccccc1"),
    ("esters", "gamma_butyrolactone", "O=C1CCCO1"), ("esters", "vinyl_acetate", "CC(=O)OC=C"),
    ("anhydrides", "acetic_anhydride", "CC(=O)OC(C)=O"), ("anhydrides", "succinic_anhydride", "O=C1CCC(=O)O1"),
    ("anhydrides", "phthalic_anhydride", "O=C1OC(=O)c2ccccc12"),
    ("acyl halides", "acetyl_chloride", "CC(Cl)=O"), ("acyl halides", "acetyl_fluoride", "CC(F)=O"),
    ("acyl halides", "benzoyl_chloride", "ClC(=O)c1ccccc1"), ("acyl halides", "acetyl_bromide", "CC(Br)=O"),
    ("carbonates", "dimethyl_carbonate", "COC(=O)OC"), ("carbonates", "ethylene_carbonate", "O=C1OCCO1"),
    ("enols", "vinyl_alcohol", "C=CO"), ("enols", "acetylacetone_enol", "C/C(O)=C/C(C)=O"),
    ("enols", "methyl_vinyl_ether", "C=COC"),
    ("allenes", "allene", "C=C=C"), ("allenes", "dimethylallene", "CC=C=CC"),
    ("ketenes", "ketene", "C=C=O"), ("ketenes", "dimethylketene", "CC(C)=C=O"),
    ("ketenes", "methyl_isocyanate", "CN=C=O"), ("ketenes", "carbon_dioxide", "O=C=O"),
    ("alkynes", "propyne", "CC#C"), ("alkynes", "but_2_yne", "CC#CC"), ("alkynes", "phenylacetylene", "C#Cc1ccccc1"),
    ("alkynes", "propiolic_acid", "C#CC(=O)O"),
    ("charged amines", "methylammonium", "C[NH3+]"), ("charged amines", "tetramethylammonium", "C[N+](C)(C)C"),
    ("charged amines", "anilinium", "[NH3+]c1ccccc1"), ("charged amines", "choline", "C[N+](C)(C)CCO"),
    ("charged amines", "guanidinium", "NC(N)=[NH2+]"), ("charged amines", "acetamidinium", "CC(N)=[NH2+]"),
    ("charged amines", "iminium", "C[N+](C)=C"),
    ("carboxylates", "acetate", "CC(=O)[O-]"), ("carboxylates", "benzoate", "[O-]C(=O)c1ccccc1"),
    ("carboxylates", "oxalate", "[O-]C(=O)C(=O)[O-]"), ("carboxylates", "formate", "[O-]C=O"),
    ("carboxylates", "succinate", "[O-]C(=O)CCC(=O)[O-]"),
    # Drugs, their groups together.
    ("drugs", "ibuprofen", "CC(C)Cc1ccc(cc1)C(C)C(=O)O"), ("drugs", "diazepam", "CN1C(=O)CN=C(c2ccccc2)c2cc(Cl)ccc12"),
    ("drugs", "omeprazole", "COc1ccc2[nH]c(nc2c1)S(=O)Cc1ncc(C)c(OC)c1C"),
    ("drugs", "losartan", "CCCCc1nc(Cl)c(CO)n1Cc1ccc(cc1)-c1ccccc1-c1nn[nH]n1"),
    ("drugs", "sildenafil", "CCCc1nn(C)c2c1nc([nH]c2=O)-c1cc(ccc1OCC)S(=O)(=O)N1CCN(C)CC1"),
    ("drugs", "penicillin_g", "CC1(C)S[C@@H]2[C@H](NC(=O)Cc3ccccc3)C(=O)N2[C@H]1C(=O)O"),
    ("drugs", "ciprofloxacin", "OC(=O)c1cn(C2CC2)c2cc(N3CCNCC3)c(F)cc2c1=O"),
    ("drugs", "metronidazole", "Cc1ncc([N+](=O)[O-])n1CCO"),
    ("drugs", "furosemide", "NS(=O)(=O)c1cc(C(=O)O)c(NCc2ccco2)cc1Cl"),
    ("drugs", "zidovudine", "Cc1cn([C@H]2C[C@H](N=[N+]=[N-])[C@@H](CO)O2)c(=O)[nH]c1=O"),
    ("drugs", "captopril", "C[C@H](CS)C(=O)N1CCC[C@H]1C(=O)O"),
    ("drugs", "celecoxib", "Cc1ccc(cc1)-c1cc(nn1-c1ccc(cc1)S(N)(=O)=O)C(F)(F)F"),
    ("drugs", "imatinib", "Cc1ccc(NC(=O)c2ccc(CN3CCN(C)CC3)cc2)cc1Nc1nccc(n1)-c1cccnc1"),
    ("drugs", "acyclovir", "Nc1nc2n(COCCO)cnc2c(=O)[nH]1"),
    ("drugs", "fluconazole", "OC(Cn1cncn1)(Cn1cncn1)c1ccc(F)cc1F"),
    ("drugs", "nifedipine", "COC(=O)C1=C(C)NC(C)=C(C1c1ccccc1[N+](=O)[O-])C(=O)OC"),
    ("drugs", "ranitidine", "CNC(=C[N+](=O)[O-])NCCSCc1ccc(CN(C)C)o1"),
    ("drugs", "cimetidine", "CN=C(NCCSCc1nc[nH]c1C)NC#N"),
    ("drugs", "methotrexate", "CN(Cc1cnc2nc(N)nc(N)c2n1)c1ccc(cc1)C(=O)N[C@@H](CCC(=O)O)C(=O)O"),
    ("drugs", "warfarin", "CC(=O)CC(c1ccccc1)c1c(O)c2ccccc2oc1=O"),
    ("drugs", "chloroquine", "CCN(CC)CCCC(C)Nc1ccnc2cc(Cl)ccc12"),
    ("fused rings", "tetrazolo_pyrimidine", "c1cnc2nnnn2c1"), ("fused rings", "triazolo_pyrimidine", "c1cnc2ncnn2c1"),
    ("drugs", "atenolol", "CC(C)NCC(O)COc1ccc(CC(N)=O)cc1"),
    # Lactams, hydroxamic acids, nitroso compounds, isocyanates, carbodiimides, N-oxides, onium ions, boronic acids.
    ("lactams", "pyrrolidone", "O=C1CCCN1"), ("lactams", "caprolactam", "O=C1CCCCCN1"),
    ("lactams", "n_methylpyrrolidone", "CN1CCCC1=O"), ("lactams", "azetidinone", "O=C1CCN1"),
    ("hydroxamic acids", "acetohydroxamic_acid", "CC(=O)NO"), ("hydroxamic acids", "benzohydroxamic_acid", "ONC(=O)c1ccccc1"),
    ("nitroso", "nitrosobenzene", "O=Nc1ccccc1"), ("nitroso", "n_nitrosodimethylamine", "CN(C)N=O"),
    ("isocyanates", "phenyl_isocyanate", "O=C=Nc1ccccc1"), ("isocyanates", "methyl_isothiocyanate", "CN=C=S"),
    ("isocyanates", "phenyl_isothiocyanate", "S=C=Nc1ccccc1"),
    ("carbodiimides", "dimethylcarbodiimide", "CN=C=NC"), ("carbodiimides", "dicyclohexylcarbodiimide", "C1CCC(CC1)N=C=NC1CCCCC1"),
    ("N-oxides", "trimethylamine_n_oxide", "C[N+](C)(C)[O-]"), ("N-oxides", "quinoline_n_oxide", "[O-][n+]1cccc2ccccc12"),
    ("N-oxides", "pyrimidine_n_oxide", "[O-][n+]1cccnc1"),
    ("onium ions", "trimethylsulfonium", "C[S+](C)C"), ("onium ions", "tetramethylphosphonium", "C[P+](C)(C)C"),
    ("onium ions", "tetraphenylphosphonium", "c1ccc(cc1)[P+](c1ccccc1)(c1ccccc1)c1ccccc1"),
    ("boronic acids", "methylboronic_acid", "CB(O)O"), ("boronic acids", "phenylboronic_acid", "OB(O)c1ccccc1"),
    ("boronic acids", "trimethyl_borate", "COB(OC)OC"),
    # Imines, enamines, azo compounds, nitrones, thioesters, disulfides, phosphines and their sulfides, ylides.
    ("imines", "n_methylethanimine", "C/C=N/C"), ("imines", "benzophenone_imine", "N=C(c1ccccc1)c1ccccc1"),
    ("imines", "n_benzylideneaniline", "C(=N/c1ccccc1)\\c1ccccc1"),
    ("enamines", "dimethylvinylamine", "C=CN(C)C"), ("enamines", "pyrrolidinocyclohexene", "C1CCC(=CC1)N1CCCC1"),
    ("azo compounds", "azobenzene", "c1ccc(cc1)/N=N/c1ccccc1"), ("azo compounds", "azomethane", "C/N=N/C"),
    ("azo compounds", "azoxybenzene", "[O-]/[N+](=N/c1ccccc1)c1ccccc1"),
    ("nitrones", "n_methylnitrone", "C=[N+](C)[O-]"), ("nitrones", "phenyl_n_tert_butylnitrone", "CC(C)(C)[N+]([O-])=Cc1ccccc1"),
    ("thiols, thioesters, disulfides", "s_methyl_thioacetate", "CSC(C)=O"), ("thiols, thioesters, disulfides", "dimethyl_disulfide", "CSSC"),
    ("thiols, thioesters, disulfides", "thiophenol", "Sc1ccccc1"),
    ("phosphines", "trimethylphosphine", "CP(C)C"), ("phosphines", "triphenylphosphine", "c1ccc(cc1)P(c1ccccc1)c1ccccc1"),
    ("phosphines", "trimethylphosphine_sulfide", "CP(C)(C)=S"),
    ("phosphines", "methylenetriphenylphosphorane", "C=P(c1ccccc1)(c1ccccc1)c1ccccc1"),
    ("drugs", "benzamidine", "NC(=N)c1ccccc1"), ("drugs", "pentamidine_ion", "[NH2+]=C(N)c1ccc(OCCCCCOc2ccc(cc2)C(N)=[NH2+])cc1"),
]


def run(arguments, **keywords):
    done = subprocess.run(arguments, capture_output=True, text=True, **keywords)
    if done.returncode != 0:
        sys.exit(" ".join(arguments) + " failed:\n" + done.stdout[-3000:] + done.stderr[-3000:])
    return done.stdout


def mol2_types(text):
    """The SYBYL type of each atom of a MOL2 text, in its order."""
    types, inside = [], False
    for line in text.splitlines():
        if line.startswith("@<TRIPOS>"):
            inside = line.strip() == "@<TRIPOS>ATOM"
            continue
        if inside and line.split():
            types.append(line.split()[5])
    return types


def split_sd(text):
    """The MOL blocks of an SD file."""
    blocks = text.split("$$$$\n")
    return [block if block.endswith("\n") else block + "\n" for block in blocks if "V2000" in block]


def main():
    import argparse
    parser = argparse.ArgumentParser(description="Compares the force field's atom types with Open Babel's.")
    parser.add_argument("--build", default="build", help="the build folder (build)")
    parser.add_argument("--all", action="store_true", help="print the missing parameters of every molecule")
    parser.add_argument("--kind", help="only the molecules of this kind of the list (none: only the SD files)")
    parser.add_argument("files", nargs="*", help="SD or MOL files whose molecules are judged too")
    options = parser.parse_args()
    build, files, every, only = options.build, options.files, options.all, options.kind
    env = dict(os.environ, OMP_NUM_THREADS="1")  # Open Babel's threads may spin on one machine
    molecules = [(k, n, s) for k, n, s in MOLECULES if only in (None, k)]
    with tempfile.TemporaryDirectory() as folder:
        judged = []
        for kind, name, smiles in molecules:
            path = os.path.join(folder, name + ".mol")
            # Open Babel's 3D guess fails on some stereocentres (the open-chain sugars) and leaves every atom at the
            # origin, from which no bonds can be seen; the types do not hang on the stereocentres, so they go.
            for form in (smiles, smiles.replace("@", "")):
                run(["obabel", "-:" + form, "-h", "--gen3d", "-omol", "-O", path], env=env)
                with open(path) as f:
                    lines = f.read().splitlines()
                count = int(lines[3][:3])
                if any(float(x) != 0 for line in lines[4:4 + count] for x in line.split()[:3]):
                    break
            else:
                sys.exit(f"Open Babel's 3D guess of {name} left every atom at the origin")
            judged.append((kind, name, mol2_types(run(["obabel", path, "-omol2"], env=env))))
        for number, file in enumerate(files):
            with open(file, errors="replace") as f:
                for i, block in enumerate(split_sd(f.read())):
                    if " V3000" in block:
                        continue
                    name = f"{os.path.basename(file)}#{i + 1}" + (f"-{number}" if number else "")
                    path = os.path.join(folder, name + ".mol")
                    with open(path, "w") as out:
                        out.write(block + "M  END\n" if "M  END" not in block else block)
                    # The force field needs every hydrogen: a molecule to which Open Babel would add some is left out.
                    done = subprocess.run(["obabel", "-imol", path, "-omol2"], capture_output=True, text=True, env=env)
                    more = subprocess.run(["obabel", "-imol", path, "-h", "-omol2"], capture_output=True, text=True,
                                          env=env)
                    types = mol2_types(done.stdout)
                    if done.returncode != 0 or not types or len(mol2_types(more.stdout)) != len(types):
                        os.remove(path)
                        continue
                    judged.append((os.path.basename(file), name, types))
        run([os.path.join(build, "tests", "mm_test"), "--gtest_filter=EverydayMolecules.TypesOfFilesForComparison"],
            env=dict(env, OSPREY_MM_TYPES=folder))
        totals = defaultdict(lambda: [0, 0, 0, 0])
        for kind, name, theirs in judged:
            with open(os.path.join(folder, name + ".types")) as f:
                text = f.read().split("missing\n")
            ours = [line.split() for line in text[0].splitlines()]
            missing = text[1].strip()
            total = totals[kind]
            total[0] += 1
            if len(ours) != len(theirs):
                print(f"{kind}: {name}: {len(ours)} atoms against the judge's {len(theirs)}")
                continue
            elements = [line.split()[3] for line in open(os.path.join(folder, name + ".mol")).read().splitlines()[4:4 + len(ours)]]
            for i, ((file_type, view_type), judge) in enumerate(zip(ours, theirs)):
                total[1] += 1
                total[2] += file_type == judge
                total[3] += view_type == judge
                if file_type != judge or view_type != judge:
                    print(f"{kind}: {name} atom {i + 1} {elements[i]}: judge {judge}, from the file {file_type}, "
                          f"from the view's bonds {view_type}")
            if every and missing:
                print(f"{kind}: {name} missing: " + missing.replace("\n", "; "))
        print()
        print("| kind | molecules | atoms | agree (file) | agree (view's bonds) |")
        print("|---|---|---|---|---|")
        for kind, (count, atoms, agree_file, agree_view) in totals.items():
            print(f"| {kind} | {count} | {atoms} | {agree_file} | {agree_view} |")


if __name__ == "__main__":
    main()
