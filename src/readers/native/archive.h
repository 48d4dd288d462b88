// A document as a tree of named values, which the text format and the XML format only spell differently.
#pragma once

#include <memory>

#include "base/xml.h"
#include "document/osprey_molecule.h"

namespace osprey::native {

// A node has children or a text, never both, and no attributes.
// The document's tree comes without its records: append those to its children.
XmlNode DocumentToTree(const OspreyMolecule& document);
XmlNode RecordToTree(const molData& record);

// Unknown names are passed over. Throws for values that the program could not have written.
std::unique_ptr<OspreyMolecule> DocumentFromTree(const XmlNode& tree, const PreferenceSet& preferences);

}  // namespace osprey::native
