// Property files: densities of states, bands, COHP curves and the like. Their items end up in a record's `properties`,
// from where the property window takes its pages. All functions throw, and change nothing, when no item results.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "document/osprey_molecule.h"
#include "readers/property_context.h"
#include "readers/trajectory_selection.h"

namespace osprey {

// Whether File > Open treats the file as a property file. Only its own name counts, not its folder; where the reader
// of the kind it names finds none of that kind's headings (OfAnotherKind), its content decides.
bool IsPropertyFileName(const Path& path);
// From the first line or else the name; Unknown when neither tells.
PropertyType PropertyTypeOfFile(const Path& path);
// "Its name, which holds "_DOS", made it an ABINIT DOS file.": for the refusal of a file that its name alone made a
// property file of that type. Empty when the name does not make it one.
std::string WhatTheNameMade(const Path& path, PropertyType type);

struct PropertyOptions {
  int variant = 0;  // see PropertyContext
  Progress progress;
};

// A new document, which also holds the structure that lies beside the file (POSCAR, INIT, =.in) if that can be read.
std::unique_ptr<OspreyMolecule> LoadPropertyFile(const Path& path, PropertyType type, const PreferenceSet& preferences,
                                                 const PropertyOptions& options = {});
// For a file that its name made a property file but whose reader found none of its kind's headings: the structures
// that its content makes of it, as LoadFile reads them. Where none does, the refusal gives both reasons.
Documents LoadFileOfAnotherKind(const Path& path, const OfAnotherKind& refusal, const PreferenceSet& preferences,
                                const Progress& progress = {}, const TrajectorySelection& selection = {});
// A new document without atoms, for curves that the program computed.
std::unique_ptr<OspreyMolecule> MakePropertyDocument(std::vector<PropertyItem> items, const PreferenceSet& preferences);
std::vector<PropertyItem> ReadPropertyText(const std::vector<std::string>& lines, PropertyType type,
                                           const std::string& name = "Internal Generated",
                                           const molData& structure = {});

// These add to the current record and return the new items.
std::span<const PropertyItem> LoadProperty(OspreyMolecule& document, const Path& path, PropertyType type,
                                           const PropertyOptions& options = {});
std::span<const PropertyItem> LoadPropertyFromText(OspreyMolecule& document, const std::vector<std::string>& lines,
                                                   PropertyType type, const std::string& name);
std::span<const PropertyItem> AddProperties(OspreyMolecule& document, std::vector<PropertyItem> items);

}  // namespace osprey
