#include "readers/vasp/charges.h"

#include "base/error.h"
#include "base/text.h"
#include "base/text_file_reader.h"
#include "base/tokens.h"

namespace osprey {

void ReadBaderCharges(const Path& path, molData& record) {
  constexpr std::string_view kRule = "--------------------";
  TextFileReader lines{path};
  if (!lines.SkipTo(kRule)) lines.Fail("There is no table of charges");
  std::vector<double> electrons;
  while (lines.ReadNextLine() && !Contains(lines.Line(), kRule) && !IsBlank(lines.Line())) {
    electrons.push_back(Tokens{lines.Line()}.Skip(4).NextDouble());
  }

  bool guessedValence = false;
  for (int i = 0; i < std::min<int>(record.atoms.size(), std::ssize(electrons)); ++i) {
    AtomRecord& atom = record.atoms[i];
    guessedValence |= atom.coreCharge == 0;
    const double valence = atom.coreCharge != 0 ? atom.coreCharge : ValenceElectronsOfZ(atom.element, false);
    atom.SetCharge(record.Frame(), valence - electrons[i]);
    record.values.hasCharge1 = true;
    record.values.charge1Name = "VASP Charge";
  }
  if (guessedValence) record.source.infoText += "No POTCAR: the Bader charges assume the usual valence electrons\n";
}

}  // namespace osprey
