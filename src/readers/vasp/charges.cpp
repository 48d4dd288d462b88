#include "readers/vasp/charges.h"

#include "base/error.h"
#include "base/line_numbers.h"
#include "base/text.h"
#include "base/text_file_reader.h"
#include "base/tokens.h"

namespace osprey {

void ReadBaderCharges(const Path& path, molData& record) {
  constexpr std::string_view kRule = "--------------------";
  TextFileReader lines{path};
  if (!lines.SkipTo(kRule)) lines.Fail("There is no table of charges");
  // "# X Y Z CHARGE MIN-DIST ATOMIC-VOL" between two rules; the heading itself may end in one.
  std::vector<double> electrons;
  // Every row has the columns of the first: one that lost a number would take the next column for the charge.
  std::size_t columns = 0;
  bool closed = false;
  while (!closed && lines.ReadNextLine()) {
    closed = Contains(lines.Line(), kRule) && !electrons.empty();
    if (closed || IsBlank(lines.Line()) || Contains(lines.Line(), kRule)) continue;
    const std::size_t words = SplitWords(lines.Line()).size();
    if (columns == 0) columns = words;
    if (words != columns)
      lines.Fail(Sprintf("The row of atom %d has %d columns, the first row %d", electrons.size() + 1, words, columns));
    LineNumbers row{lines};
    // A row lost or given twice would give every atom after it its neighbour's charge.
    if (const int number = row.Int("The atom's number"); number != std::ssize(electrons) + 1)
      lines.Fail(Sprintf("The row of atom %d stands where that of atom %d belongs", number, electrons.size() + 1));
    row.Vector("A coordinate");
    electrons.push_back(row.Double("The charge"));
  }
  if (!closed) lines.Fail("The file ends inside the table of charges");
  const auto atomCount = std::ranges::count(record.atoms, false, &AtomRecord::isLatticeImage);
  if (std::ssize(electrons) < atomCount)
    lines.Fail(Sprintf("The table holds the charges of %d of the %d atoms", electrons.size(), atomCount));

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
