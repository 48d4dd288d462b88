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

void ReadVaspLobsterCharges(const Path& path, molData& record) {
  TextFileReader lines{path};
  if (!lines.ReadNextLine() || !Contains(lines.Line(), "POPULATION ANALYSIS") || !lines.SkipTo("atom#")) {
    throw Error{Sprintf("File %s is no CHARGE.lobster file?", ToUtf8(path.string()))};
  }
  if (Contains(lines.Line(), "Mulliken")) {
    record.values.hasCharge1 = true;
    record.values.charge1Name = "Mulliken";
  }
  if (Contains(lines.Line(), "Loewdin")) {
    record.values.hasCharge2 = true;
    record.values.charge2Name = "Loewdin";
  }
  while (lines.ReadNextLine() && !IsBlank(lines.Line())) {
    Tokens tokens{lines.Line()};
    const int number = tokens.TryInt().value_or(0);
    if (number < 1 || number > record.atoms.size()) continue;
    tokens.Skip();
    for (const AtomValue kind : {AtomValue::Charge1, AtomValue::Charge2}) {
      record.atoms[number - 1].SetValue(kind, record.Frame(), tokens.TryDouble().value_or(0));
    }
  }
}

}  // namespace osprey
