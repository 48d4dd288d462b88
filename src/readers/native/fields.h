// What the native files hold: for each type the names under which its members are stored. Saving and opening both walk
// these lists, so a member that is added here is stored in both formats. Stored names never change.
#pragma once

#include <type_traits>

#include "document/osprey_molecule.h"

namespace osprey::native {

template <class T>
using Of = std::type_identity<T>;

void Fields(Of<OspreyMolecule>, auto&& field) {
  field("currentRecord", &OspreyMolecule::currentRecord);
  field("initialOrientation", &OspreyMolecule::initialOrientation);
  field("atomKeyPosition", &OspreyMolecule::atomKeyPosition);
  field("renderQuality", &OspreyMolecule::renderQuality);
  field("realAtomSize", &OspreyMolecule::realAtomSize);
  field("originInCellCentre", &OspreyMolecule::originInCellCentre);
  field("originShift", &OspreyMolecule::originShift);
  field("coordSystem", &OspreyMolecule::coordSystem);
  field("colourScaleMin", &OspreyMolecule::colourScaleMin);
  field("colourScaleMax", &OspreyMolecule::colourScaleMax);
}

// The atoms, the cell and the element table are not plain data; native/archive.cpp adds them.
void Fields(Of<molData>, auto&& field) {
  field("source", &molData::source);
  field("display", &molData::display);
  field("view", &molData::view);
  field("values", &molData::values);
  field("stepCount", &molData::stepCount);
  field("bondsFromFile", &molData::bondsFromFile);
  field("bondForce", &molData::bondForce);
  field("dipole", &molData::dipole);
  field("pointGroupName", &molData::pointGroupName);
  field("tensorTemperatures", &molData::tensorTemperatures);
  field("mdTimeStep", &molData::mdTimeStep);
  field("nonPeriodic", &molData::nonPeriodic);
  field("currentZMatrix", &molData::currentZMatrix);
  field("step", &molData::steps);
  field("distanceMark", &molData::distanceMarks);
  field("angleMark", &molData::angleMarks);
  field("dihedralMark", &molData::dihedralMarks);
  field("triangle", &molData::triangles);
  field("quad", &molData::quads);
  field("planeFace", &molData::planeFaces);
  field("textLabel", &molData::textLabels);
  field("zmatrix", &molData::zMatrices);
  field("vibrations", &molData::vibrations);
  field("orbitals", &molData::orbitalSets);
  field("excitedState", &molData::excitedStates);
}

void Fields(Of<SourceInfo>, auto&& field) {
  field("dataKind", &SourceInfo::dataKind);
  field("infoText", &SourceInfo::infoText);
  field("commentLine", &SourceInfo::commentLine);
}

void Fields(Of<ValueInfo>, auto&& field) {
  field("hasCharge1", &ValueInfo::hasCharge1);
  field("hasCharge2", &ValueInfo::hasCharge2);
  field("hasMagmom1", &ValueInfo::hasMagmom1);
  field("hasMagmom2", &ValueInfo::hasMagmom2);
  field("hasEnergy1", &ValueInfo::hasEnergy1);
  field("hasEnergy2", &ValueInfo::hasEnergy2);
  field("hasInfraredIntensities", &ValueInfo::hasInfraredIntensities);
  field("charge1Name", &ValueInfo::charge1Name);
  field("charge2Name", &ValueInfo::charge2Name);
  field("energy1Name", &ValueInfo::energy1Name);
  field("energy2Name", &ValueInfo::energy2Name);
  field("energyUnit", &ValueInfo::energyUnit);
}

void Fields(Of<DisplayState>, auto&& field) {
  field("displayStyle", &DisplayState::displayStyle);
  field("solidFaces", &DisplayState::solidFaces);
  field("fineSpheres", &DisplayState::fineSpheres);
  field("noBonds", &DisplayState::noBonds);
  field("colourBonds", &DisplayState::colourBonds);
  field("bondThickness", &DisplayState::bondThickness);
  field("bondColour", &DisplayState::bondColour);
  field("ghostBondColour", &DisplayState::ghostBondColour);
  field("showCell", &DisplayState::showCell);
  field("cellBoxMode", &DisplayState::cellBoxMode);
  field("showCoordSystem", &DisplayState::showCoordSystem);
  field("coordSysInZero", &DisplayState::coordSysInZero);
  field("coordSystemSize", &DisplayState::coordSystemSize);
  field("showKey", &DisplayState::showKey);
  field("showXAtom", &DisplayState::showXAtom);
  field("showXCube", &DisplayState::showXCube);
  field("showSymbols", &DisplayState::showSymbols);
  field("showCSymbols", &DisplayState::showCSymbols);
  field("showNumbers", &DisplayState::showNumbers);
  field("ignoreH", &DisplayState::ignoreH);
  field("hydrogenSym", &DisplayState::hydrogenSym);
  field("hydrogenNumber", &DisplayState::hydrogenNumber);
  field("firstAtomOrder", &DisplayState::firstAtomOrder);
  field("labelLines", &DisplayState::labelLines);
  field("dontHideLabel", &DisplayState::dontHideLabel);
  field("relocateLabel", &DisplayState::relocateLabel);
  field("staticSize", &DisplayState::staticSize);
  field("labelUnits", &DisplayState::labelUnits);
  field("showCharge1", &DisplayState::showCharge1);
  field("showCharge2", &DisplayState::showCharge2);
  field("showMagmom1", &DisplayState::showMagmom1);
  field("showMagmom2", &DisplayState::showMagmom2);
  field("showEnergy1", &DisplayState::showEnergy1);
  field("showEnergy2", &DisplayState::showEnergy2);
  field("showTemperature", &DisplayState::showTemperature);
  field("showDistance", &DisplayState::showDistance);
  field("showAngle", &DisplayState::showAngle);
  field("showDihedral", &DisplayState::showDihedral);
  field("showDipole", &DisplayState::showDipole);
  field("showQuadrupol", &DisplayState::showQuadrupol);
  field("showArrows", &DisplayState::showArrows);
  field("showVibrationArrows", &DisplayState::showVibrationArrows);
  field("showForces", &DisplayState::showForces);
  field("forceAxisX", &DisplayState::forceAxisX);
  field("forceAxisY", &DisplayState::forceAxisY);
  field("forceAxisZ", &DisplayState::forceAxisZ);
  field("forceMajor", &DisplayState::forceMajor);
  field("showMagmoms", &DisplayState::showMagmoms);
  field("showMomentValues", &DisplayState::showMomentValues);
  field("arrowScale", &DisplayState::arrowScale);
  field("forceScale", &DisplayState::forceScale);
  field("magmomScale", &DisplayState::magmomScale);
  field("trackAtoms", &DisplayState::trackAtoms);
  field("dontFlip", &DisplayState::dontFlip);
  field("ellipsoidPointsOnly", &DisplayState::ellipsoidPointsOnly);
  field("orbitalOpacity", &DisplayState::orbitalOpacity);
}

void Fields(Of<ViewState>, auto&& field) {
  field("rotation", &ViewState::rotation);
  field("zoom", &ViewState::zoom);
  field("panX", &ViewState::panX);
  field("panY", &ViewState::panY);
  field("viewDistance", &ViewState::viewDistance);
  field("perspective", &ViewState::perspective);
  field("positionShift", &ViewState::positionShift);
  field("crystalRotation", &ViewState::crystalRotation);
}

void Fields(Of<ElementData>, auto&& field) {
  field("radius", &ElementData::radius);
  field("colour", &ElementData::colour);
  field("mass", &ElementData::mass);
  field("bondRadius", &ElementData::bondRadius);
}

// Besides its vectors and constants.
void Fields(Of<CellRecord>, auto&& field) {
  field("setting", &CellRecord::setting);
  field("symbolText", &CellRecord::symbolText);
  field("latticeLetters", &CellRecord::latticeLetters);
  field("range", &CellRecord::range);
  field("shift", &CellRecord::shift);
}

void Fields(Of<CellConstants>, auto&& field) {
  field("a", &CellConstants::a);
  field("b", &CellConstants::b);
  field("c", &CellConstants::c);
  field("alpha", &CellConstants::alpha);
  field("beta", &CellConstants::beta);
  field("gamma", &CellConstants::gamma);
}

void Fields(Of<CellRange>, auto&& field) {
  field("min", &CellRange::min);
  field("max", &CellRange::max);
}

void Fields(Of<SpaceGroupSetting>, auto&& field) {
  field("number", &SpaceGroupSetting::number);
  field("originChoice", &SpaceGroupSetting::originChoice);
  field("axisChoice", &SpaceGroupSetting::axisChoice);
  field("axisSetting", &SpaceGroupSetting::axisSetting);
}

void Fields(Of<StepData>, auto&& field) {
  field("lattice", &StepData::lattice);
  field("energy1", &StepData::energy1);
  field("energy2", &StepData::energy2);
  field("temperature", &StepData::temperature);
  field("stepIncrement", &StepData::stepIncrement);
  field("bondsSetByHand", &StepData::bondsSetByHand);
  field("site", &StepData::baseAtoms);
  field("bond", &StepData::bonds);
  field("zoneEdges", &StepData::zoneEdges);
}

// Besides its positions, flags and values.
void Fields(Of<AtomRecord>, auto&& field) {
  field("element", &AtomRecord::element);
  field("number", &AtomRecord::number);
  field("fileIndex", &AtomRecord::fileIndex);
  field("parentNumber", &AtomRecord::parentNumber);
  field("isLatticeImage", &AtomRecord::isLatticeImage);
  field("label", &AtomRecord::label);
  field("siteClass", &AtomRecord::siteClass);
  field("occupancy", &AtomRecord::occupancy);
  field("coreCharge", &AtomRecord::coreCharge);
  field("kind", &AtomRecord::kind);
  field("partner", &AtomRecord::partner);
  field("drawStyle", &AtomRecord::drawStyle);
  field("drawn", &AtomRecord::drawn);
  field("tracked", &AtomRecord::tracked);
  field("colourScaled", &AtomRecord::colourScaled);
  field("forces", &AtomRecord::forces);
  field("moments", &AtomRecord::moments);
}

// Stored among the atom's own names. What a vibration being shown puts here is not stored.
void Fields(Of<AtomExtras>, auto&& field) {
  field("mass", &AtomExtras::mass);
  field("radius", &AtomExtras::radius);
  field("colour", &AtomExtras::colour);
  field("displacement", &AtomExtras::displacement);
  field("tensors", &AtomExtras::tensors);
  field("calculatedTensor", &AtomExtras::calculatedTensor);
  field("bornCharge", &AtomExtras::bornCharge);
  field("efg", &AtomExtras::efg);
  field("samplePoints", &AtomExtras::samplePoints);
  field("lobe", &AtomExtras::orbitals);
}

void Fields(Of<EfgEntry>, auto&& field) {
  field("axes", &EfgEntry::axes);
  field("major", &EfgEntry::major);
}

void Fields(Of<OrbitalShape>, auto&& field) {
  field("type", &OrbitalShape::type);
  field("c1", &OrbitalShape::c1);
  field("c2", &OrbitalShape::c2);
  field("t", &OrbitalShape::t);
  field("u", &OrbitalShape::u);
}

void Fields(Of<BondRecord>, auto&& field) {
  field("atom1", &BondRecord::atom1);
  field("atom2", &BondRecord::atom2);
  field("type", &BondRecord::type);
  field("style", &BondRecord::style);
  field("dynamic", &BondRecord::dynamic);
  field("shown", &BondRecord::shown);
  field("thickness", &BondRecord::thickness);
  field("colour", &BondRecord::colour);
  field("cellShift", &BondRecord::cellShift);
}

void Fields(Of<AngleMarkRecord>, auto&& field) { field("atoms", &AngleMarkRecord::atoms); }
void Fields(Of<DihedralMarkRecord>, auto&& field) { field("atoms", &DihedralMarkRecord::atoms); }

template <int kCorners>
void Fields(Of<FaceRecord<kCorners>>, auto&& field) {
  field("atoms", &FaceRecord<kCorners>::atoms);
  field("vertices", &FaceRecord<kCorners>::vertices);
  field("vertexNormals", &FaceRecord<kCorners>::vertexNormals);
  field("normal", &FaceRecord<kCorners>::normal);
  field("drawKind", &FaceRecord<kCorners>::drawKind);
  field("hiddenEdges", &FaceRecord<kCorners>::hiddenEdges);
  field("planeIndices", &FaceRecord<kCorners>::planeIndices);
  field("planeNumber", &FaceRecord<kCorners>::planeNumber);
  field("opacity", &FaceRecord<kCorners>::opacity);
  field("showNormal", &FaceRecord<kCorners>::showNormal);
  field("colour", &FaceRecord<kCorners>::colour);
}

void Fields(Of<TextLabelRecord>, auto&& field) {
  field("text", &TextLabelRecord::text);
  field("x", &TextLabelRecord::x);
  field("y", &TextLabelRecord::y);
  field("size", &TextLabelRecord::size);
}

void Fields(Of<ZMatrixLine>, auto&& field) {
  field("elementIndex", &ZMatrixLine::elementIndex);
  field("atom", &ZMatrixLine::atom);
  field("atomLabel", &ZMatrixLine::atomLabel);
  field("distance", &ZMatrixLine::distance);
  field("angle", &ZMatrixLine::angle);
  field("dihedral", &ZMatrixLine::dihedral);
}

void Fields(Of<ZMatrixValue>, auto&& field) {
  field("value", &ZMatrixValue::value);
  field("reference", &ZMatrixValue::reference);
  field("variable", &ZMatrixValue::variable);
  field("isStatic", &ZMatrixValue::isStatic);
}

void Fields(Of<VibrationSet>, auto&& field) {
  field("name", &VibrationSet::name);
  field("factors", &VibrationSet::factors);
  field("massWeighted", &VibrationSet::massWeighted);
  field("intensityUnit", &VibrationSet::intensityUnit);
  field("mode", &VibrationSet::modes);
}

void Fields(Of<FrequencyFactors>, auto&& field) {
  field("toWavenumber", &FrequencyFactors::toWavenumber);
  field("toMilliEv", &FrequencyFactors::toMilliEv);
  field("toTerahertz", &FrequencyFactors::toTerahertz);
}

void Fields(Of<VibrationMode>, auto&& field) {
  field("number", &VibrationMode::number);
  field("frequency", &VibrationMode::frequency);
  field("intensity", &VibrationMode::intensity);
  field("name", &VibrationMode::name);
  field("displacements", &VibrationMode::displacements);
}

void Fields(Of<OrbitalSet>, auto&& field) {
  field("homo", &OrbitalSet::homo);
  field("lumo", &OrbitalSet::lumo);
  field("firstNumber", &OrbitalSet::firstNumber);
  field("orbital", &OrbitalSet::orbitals);
}

void Fields(Of<MolecularOrbital>, auto&& field) {
  field("energy", &MolecularOrbital::energy);
  field("label", &MolecularOrbital::label);
  field("terms", &MolecularOrbital::terms);
}

void Fields(Of<ExcitedState>, auto&& field) {
  field("label", &ExcitedState::label);
  field("energy", &ExcitedState::energy);
  field("energyUnit", &ExcitedState::energyUnit);
  field("wavelength", &ExcitedState::wavelength);
  field("wavelengthUnit", &ExcitedState::wavelengthUnit);
  field("oscillatorStrength", &ExcitedState::oscillatorStrength);
}

}  // namespace osprey::native
