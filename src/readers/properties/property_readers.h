// The readers of property files. loader/property_table.cpp says which one a type has.
#pragma once

#include <vector>

#include "readers/property_context.h"

namespace osprey {

using PropertyItems = std::vector<PropertyItem>;

// The total, then one item for every run of atoms with the same orbitals.
PropertyItems ReadDoscar(PropertyContext& context);
PropertyItems ReadDoeFile(PropertyContext& context);

PropertyItems ReadCohpcar(PropertyContext& context);
PropertyItems ReadCoopcar(PropertyContext& context);
PropertyItems ReadCoplFile(PropertyContext& context);

PropertyItems ReadDosFile(PropertyContext& context);
PropertyItems ReadAdosFile(PropertyContext& context);
PropertyItems ReadBndsFile(PropertyContext& context);

PropertyItems ReadVaspEigenvalProcar(PropertyContext& context);

PropertyItems ReadLobsterFatband(PropertyContext& context);
PropertyItems ReadLobsterKspaceCohpBand(PropertyContext& context);
PropertyItems ReadLobsterWavefunctionPlot(PropertyContext& context);

PropertyItems ReadAbinitDos(PropertyContext& context);
PropertyItems ReadAbinitEig(PropertyContext& context);

PropertyItems ReadEhtBandFile(PropertyContext& context);
PropertyItems ReadEhtDosFile(PropertyContext& context);
PropertyItems ReadEhtCoopFile(PropertyContext& context);

PropertyItems ReadCrystalBand(PropertyContext& context);
PropertyItems ReadCrystalDoss(PropertyContext& context);

PropertyItems ReadFploDos(PropertyContext& context);
PropertyItems ReadDosDat(PropertyContext& context);
PropertyItems ReadPdosFile(PropertyContext& context);
PropertyItems ReadOutputtDos(PropertyContext& context);

PropertyItems ReadBandstructDat(PropertyContext& context);
PropertyItems ReadBandOutFile(PropertyContext& context);
PropertyItems ReadBandColumnsFile(PropertyContext& context);
PropertyItems ReadBandBlocksFile(PropertyContext& context);

}  // namespace osprey
