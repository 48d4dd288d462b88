// Commands that make a structure, or join several into one.
#pragma once

#include <string>

#include "document/osprey_molecule.h"
#include "workspace/workspace.h"

namespace osprey {

// An empty molecule or crystal, which becomes the current structure.
OspreyMolecule& AddEmptyStructure(Workspace& workspace, Kind kind);

// Whether a builder's command (NewZMatrix, NewModel, NewMolecule) offers to go on with the record shown.
bool BuilderCanUse(const molData& record, Command builder, bool hasZMatrixWindow);

// Registers a copy, without showing it.
OspreyMolecule& NewStructureFrom(Workspace& workspace, const OspreyMolecule& source, std::string label,
                                 const CopyOptions& options);

// The first step of merging: the target gets a copy of the source's first record. Its current record stays.
void AppendFirstRecord(OspreyMolecule& target, const OspreyMolecule& source);

// The second: a new, current structure "MergedMolecule", with the atoms of all records where they are shown.
OspreyMolecule& MergeCoordSys(Workspace& workspace, const OspreyMolecule& document);

// The record's info text, where a line that names an energy or a charge set gets its value: the energy of the step
// shown, the range and sum of the charges.
std::string MoleculeInfoText(const molData& record);

}  // namespace osprey
