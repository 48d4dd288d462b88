// The job language: a title line, then keyword lines, some of them followed by a block. A keyword is recognised when
// the upper-cased line contains it anywhere; the keywords are tried in a fixed order and the first found decides.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/numbers.h"
#include "base/text.h"
#include "base/typed_numbers.h"
#include "eht/engine.h"

namespace osprey {

namespace {

// The value is the first word of its field; what follows it on the line is the user's own note.
std::string_view FirstWord(std::string_view field) {
  const auto words = SplitWords(field);
  return words.empty() ? std::string_view{} : words[0];
}

[[noreturn]] void RefuseNumber(std::string_view word, std::string_view line, const char* kind) {
  if (word.empty())
    throw Error(Sprintf("The job line \"%s\" has no number where its value belongs.", std::string{Trim(line)}));
  throw Error(
      Sprintf("The job line \"%s\" has \"%s\" where a %s belongs.", std::string{Trim(line)}, std::string{word}, kind));
}

}  // namespace

double JobNumber(std::string_view field, std::string_view line, bool required) {
  const std::string_view word = FirstWord(field);
  if (word.empty() && !required) return 0;
  if (const std::optional<double> value = ReadTypedNumber(word)) return *value;
  RefuseNumber(word, line, "number");
}

int JobInteger(std::string_view field, std::string_view line, bool required) {
  const std::string_view word = FirstWord(field);
  if (word.empty() && !required) return 0;
  if (const std::optional<int> value = ReadTypedInteger(word)) return *value;
  // A count may be typed as "2.0", but one typed as "1e9" or "2.5" is no count.
  const std::optional<double> number = ReadTypedNumber(word);
  if (number && *number == std::trunc(*number) && std::abs(*number) <= std::numeric_limits<int>::max())
    return int(*number);
  RefuseNumber(word, line, number ? "whole number" : "number");
}

namespace {

// The job text with its cursor.
struct JobReader {
  std::span<const std::string> lines;
  std::size_t cursor = 0;

  bool AtEnd() const {
    for (std::size_t i = cursor; i < lines.size(); ++i) {
      const std::string_view line = Trim(lines[i]);
      if (!line.empty() && line.front() != ';') return false;
    }
    return true;
  }
  // A block line that must be there.
  std::string Next(std::string_view block) {
    if (AtEnd()) throw Error(Sprintf("The job ends inside its %s block.", std::string{block}));
    std::string line;
    GetNextInputLine(lines, line, cursor);
    return line;
  }
};

// A number counted from 1 as an index from 0; the most negative number stays out of range.
int FromOne(std::string_view text, std::string_view line) {
  return std::max(JobInteger(text, line), std::numeric_limits<int>::min() + 1) - 1;
}

// The rest of the line after its n-th blank (single blanks count).
std::string_view AfterBlank(std::string_view line, int n) {
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = line.find(' ', at);
    if (at == line.npos) return {};
    ++at;
  }
  return line.substr(at);
}

std::string_view Word(std::string_view line, std::size_t n) {
  const auto words = SplitWords(line);
  return n < words.size() ? words[n] : std::string_view{};
}

// Split at single blanks, as the k-point and zeroed-overlap lines are.
std::string_view Part(std::string_view line, std::size_t n) {
  const auto parts = Split(line, ' ');
  return n < parts.size() ? parts[n] : std::string_view{};
}

std::string AtomSymbol(std::string_view word) {
  std::string symbol{word.substr(0, 10)};
  // Custom types keep their whole name, so that they match their parameter line by whole symbol.
  if (!symbol.empty() && symbol.front() != '*') symbol = symbol.substr(0, 2);
  return symbol;
}

EhtAtom ReadAtomLine(std::string_view line, int position, bool zmatrix) {
  const auto words = SplitWords(line);
  auto word = [&](std::size_t i) { return i < words.size() ? words[i] : std::string_view{}; };
  EhtAtom atom;
  atom.whichAtom = position;
  atom.symbol = AtomSymbol(word(1));
  if (zmatrix) {
    atom.zmat.ref = {FromOne(word(2), line), FromOne(word(4), line), FromOne(word(6), line)};
    atom.zmat.bondLength = JobNumber(word(3), line);
    atom.zmat.alpha = JobNumber(word(5), line);
    atom.zmat.beta = JobNumber(word(7), line);
  } else {
    atom.loc = {JobNumber(word(2), line), JobNumber(word(3), line), JobNumber(word(4), line)};
  }
  return atom;
}

int ReadCount(JobReader& reader, std::string_view block) {
  const std::string line = reader.Next(block);
  const int count = JobInteger(line, line, true);
  if (count < 0 || count > 1000000)
    throw Error(Sprintf("The %s block announces %d entries (\"%s\").", std::string{block}, count, line));
  return count;
}

void ReadGeometry(EhtRun& run, JobReader& reader, const std::string& keywordLine) {
  EhtCell& cell = run.cell;
  cell.usingZmat = Contains(keywordLine, "Z MATRIX") || Contains(keywordLine, "Z-MATRIX");
  cell.usingXtalCoords = !cell.usingZmat && Contains(keywordLine, "CRYSTALLO");
  // The lattice names its end atoms among the atoms of the geometry before it.
  if (cell.dim > 0) throw Error("A GEOMETRY block follows the LATTICE block; give the lattice after the geometry.");
  const int count = ReadCount(reader, "GEOMETRY");
  cell.atoms.clear();
  for (int i = 0; i < count; ++i) {
    const std::string line = reader.Next("GEOMETRY");
    // More atoms announced than given would take the next keyword lines for atoms.
    const auto words = SplitWords(line);
    if (words.size() < 2 || !ParseInt(words[0]))
      throw Error(Sprintf("The GEOMETRY block announces %d atoms, but line %d of it is no atom line: \"%s\".", count,
                          i + 1, line));
    cell.atoms.push_back(ReadAtomLine(line, i, cell.usingZmat));
  }
  cell.numAtoms = cell.numRawAtoms = count;
}

void ReadLattice(EhtRun& run, JobReader& reader, bool geometryRead) {
  if (run.details.executionMode == ExecutionMode::Molecular) {
    run.Warn("Lattice parameters should not be included in molecular calculations.");
    return;
  }
  if (!geometryRead) run.Warn("the Lattice keyword must come after Geometry");
  EhtCell& cell = run.cell;
  // The block takes its end atoms from the geometry's atoms; a second one would take them again.
  if (cell.dim > 0) throw Error("The job has a second LATTICE block.");
  const std::string dimLine = reader.Next("LATTICE");
  cell.dim = JobInteger(dimLine, dimLine, true);
  const std::string countLine = reader.Next("LATTICE");
  const auto counts = SplitWords(countLine);
  if (cell.dim < 1 || cell.dim > 3) throw Error("Silly dimensionality given in the lattice parameter section.");
  for (int i = 0; i < 3; ++i) cell.overlaps[i] = i < cell.dim && i < int(counts.size()) ? JobInteger(counts[i], countLine) : 0;
  for (int i = 0; i < cell.dim; ++i) {
    const std::string line = reader.Next("LATTICE");
    int begin = JobInteger(Before(line, " "), line);
    int end = JobInteger(After(line, " "), line);
    if (end <= cell.numAtoms - cell.dim || end > cell.numAtoms || begin < 1 || begin > cell.numAtoms)
      throw Error(Sprintf("Please make the ends of the lattice vectors the HIGHEST numbered atoms. (%d)", i + 1));
    if (end < begin) std::swap(begin, end);
    if (begin < 1) throw Error(Sprintf("Please make the ends of the lattice vectors the HIGHEST numbered atoms. (%d)", i + 1));
    if (begin == end) throw Error("Begin and end of a translation vector are the same.");
    cell.tvects[i] = {begin - 1, end - 1};
  }
  if (cell.numAtoms <= cell.dim)
    throw Error("The lattice needs at least one atom of the cell besides the end atoms of its vectors.");
  cell.numAtoms = cell.numRawAtoms = cell.numAtoms - cell.dim;
}

// Far more steps than any Walsh diagram draws.
constexpr int kMostWalshSteps = 1000;
// Far more than any analysis of a density of states uses.
constexpr int kMostMoments = 100;
constexpr int kMostAlternateOccupations = 1000;

void ReadWalsh(EhtRun& run, JobReader& reader) {
  EhtJob& job = run.details;
  const std::string head = reader.Next("WALSH");
  job.numWalshVars = JobInteger(Before(head, " "), head, true);
  job.numWalshSteps = JobInteger(After(head, " "), head, true);
  if (job.numWalshVars < 0 || job.numWalshSteps < 0 || job.numWalshVars > 1000)
    throw Error(Sprintf("Bad Walsh counts: \"%s\".", head));
  // Every step is a whole calculation with its own report; a range line makes any number of steps in a few bytes.
  if (job.numWalshSteps > kMostWalshSteps)
    throw Error(Sprintf("The WALSH block asks for %d steps; a Walsh diagram takes at most %d.", job.numWalshSteps,
                        kMostWalshSteps));
  job.walshValues.assign(std::size_t(job.numWalshVars) * job.numWalshSteps, 0.0);
  for (int v = 0; v < job.numWalshVars; ++v) {
    const std::string line = reader.Next("WALSH");
    double* values = job.walshValues.data() + std::size_t(v) * job.numWalshSteps;
    if (line.find('!') < 2) {
      // The text before the comma without its first character; a line that begins with its comma has none.
      const std::string_view before = Before(line, ",");
      const double first = JobNumber(before.empty() ? before : before.substr(1), line);
      const double last = JobNumber(After(line, ","), line);
      FillWalshValues(std::span(values, std::size_t(job.numWalshSteps)), first, last);
    } else {
      const auto pieces = Split(line, ',');
      for (int s = 0; s < job.numWalshSteps && s < int(pieces.size()); ++s) values[s] = JobNumber(pieces[s], line);
    }
  }
  run.Append("\n");
  run.Append("# Walsh Information:\n");
  run.Append(Sprintf("%d Variables will be changed with\n", job.numWalshVars));
  run.Append(Sprintf("%d steps each.\n", job.numWalshSteps));
  run.Append("\n");
  job.useSymmetry = true;
}

void ReadKPoints(EhtRun& run, JobReader& reader) {
  const int count = ReadCount(reader, "K POINTS");
  run.details.kpoints.assign(count, {});
  for (KPoint& point : run.details.kpoints) {
    const std::string line = reader.Next("K POINTS");
    // Words rather than parts between single blanks: a doubled blank would shift the weight out of the line.
    point.loc = {JobNumber(Word(line, 0), line), JobNumber(Word(line, 1), line), JobNumber(Word(line, 2), line)};
    point.weight = JobNumber(Word(line, 3), line);
    // A negative weight takes states out of the zone's averages; the sum of the weights may still look sound.
    if (point.weight < 0) throw Error(Sprintf("The K POINTS line \"%s\" gives a negative weight.", line));
  }
}

void ReadZeroOverlaps(EhtRun& run, JobReader& reader) {
  const int count = ReadCount(reader, "ZERO OVERLAPS");
  run.details.overlapsOff.assign(count, {});
  for (OverlapOff& entry : run.details.overlapsOff) {
    const std::string line = ToUpper(reader.Next("ZERO OVERLAPS"));
    const std::string_view kind = Part(line, 0);
    entry.type = Contains(kind, "ATOM")  ? ContributionKind::Atom
                 : Contains(kind, "ORB") ? ContributionKind::Orbital
                                         : ContributionKind::None;
    entry.interCell = Contains(line, "INTER");
    entry.which1 = FromOne(Part(line, 1), line);
    entry.which2 = FromOne(Part(line, 2), line);
  }
}

void ReadProjectedDos(EhtRun& run, JobReader& reader) {
  const int count = ReadCount(reader, "PROJECTED DOS");
  run.details.projDos.assign(count, {});
  for (ProjectedDos& dos : run.details.projDos) {
    const std::string line = reader.Next("PROJECTED DOS");
    const std::string kind = ToUpper(Before(line, " "));
    for (std::string_view item : Split(After(line, " "), ',')) {
      if (item.empty()) continue;
      const auto words = SplitWords(item);
      dos.contributions.push_back(FromOne(words.empty() ? item : words[0], line));
      dos.weights.push_back(words.size() > 1 ? JobNumber(words[1], line) : 0.0);
      dos.weightSum += dos.weights.back();
    }
    if (kind == "ORB") dos.type = ContributionKind::Orbital;
    else if (kind == "ATOM") dos.type = ContributionKind::Atom;
    else if (kind == "FMO") dos.type = ContributionKind::Fmo;
    else throw Error("Invalid projected DOS type in input file.");
  }
}

void ReadCoops(EhtRun& run, JobReader& reader) {
  static constexpr std::array<std::pair<std::string_view, ContributionKind>, 3> kKinds{
      {{"ATOM", ContributionKind::Atom}, {"ORB", ContributionKind::Orbital}, {"FMO", ContributionKind::Fmo}}};
  const int count = ReadCount(reader, "COOP");
  for (int i = 0; i < count; ++i) {
    const std::string line = reader.Next("COOP");
    std::string kind = ToUpper(Word(line, 0));
    CoopTerm term;
    term.hamilWeighted = kind.starts_with("H-");
    if (term.hamilWeighted) kind.erase(0, 2);
    const auto found = std::find_if(kKinds.begin(), kKinds.end(), [&](const auto& k) { return k.first == kind; });
    if (found == kKinds.end()) throw Error("Invalid COOP type in input file.");
    term.type = found->second;
    term.which = JobInteger(Word(line, 1), line);
    term.contrib1 = FromOne(Word(line, 2), line);
    term.contrib2 = FromOne(Word(line, 3), line);
    term.cellVect = {JobNumber(Word(line, 4), line), JobNumber(Word(line, 5), line), JobNumber(Word(line, 6), line)};
    auto& coops = run.details.coops;
    const auto curve = std::find_if(coops.begin(), coops.end(), [&](const Coop& c) { return c.terms[0].which == term.which; });
    if (curve == coops.end()) coops.push_back({{term}, 0});
    else curve->terms.insert(curve->terms.begin() + 1, term);
  }
}

void ReadMoPrint(EhtRun& run, JobReader& reader) {
  const int count = ReadCount(reader, "MO PRINT");
  run.details.mosToPrint.clear();
  for (int i = 0; i < count; ++i) {
    const std::string line = reader.Next("MO PRINT");
    run.details.mosToPrint.push_back(FromOne(line, line));
  }
}

void ReadBand(EhtRun& run, JobReader& reader) {
  BandInfo band;
  const std::string pointsLine = reader.Next("BAND");
  band.pointsPerLine = JobInteger(pointsLine, pointsLine, true);
  const int count = ReadCount(reader, "BAND");
  for (int i = 0; i < count; ++i) {
    const std::string line = reader.Next("BAND");
    band.specialPoints.push_back(
        {{JobNumber(Word(line, 1), line), JobNumber(Word(line, 2), line), JobNumber(Word(line, 3), line)},
         std::string{Word(line, 0).substr(0, 79)}});
  }
  run.details.bandInfo = std::move(band);
}

void ReadFragments(EhtRun& run, JobReader& reader, bool fco) {
  EhtJob& job = run.details;
  const char* name = fco ? "FCO" : "FMO";
  job.fmoFrags.assign(ReadCount(reader, name), {});
  job.numFmoFrags = fco ? 0 : int(job.fmoFrags.size());
  job.numFcoFrags = fco ? int(job.fmoFrags.size()) : 0;
  const std::string electrons = reader.Next(name);
  const auto counts = fco ? SplitWords(electrons) : Split(electrons, ',');
  // A fragment left without its count would hold no electrons and show the whole of them as its charge.
  if (counts.size() < job.fmoFrags.size())
    throw Error(Sprintf("The %s block has %zu fragments, but its electron line \"%s\" gives %zu count%s; the counts "
                        "stand %s.", name, job.fmoFrags.size(), electrons, counts.size(),
                        counts.size() == 1 ? "" : "s", fco ? "apart by blanks (\"4 6\")" : "apart by commas (\"4,6\")"));
  // The fragments divide the whole geometry, so they may take up the atoms of geometry fragments read before them.
  const int atoms = GeometryAtomCount(run.cell);
  for (std::size_t f = 0; f < job.fmoFrags.size(); ++f) {
    job.fmoFrags[f].numElectrons = JobNumber(counts[f], electrons, true);
    for (int atom : ParseIntegerString(reader.Next(name))) {
      if (atom > atoms) throw Error(Sprintf("Atom number larger than num_atoms in %s specification.", name));
      job.fmoFrags[f].atoms.push_back(atom - 1);
    }
  }
}

void ReadOrbitalOccupations(EhtRun& run, JobReader& reader) {
  const int count = ReadCount(reader, "ORBITAL OCCUPATIONS");
  run.details.orbitalOccups.clear();
  for (int i = 0; i < count; ++i) {
    const std::string line = reader.Next("ORBITAL OCCUPATIONS");
    run.details.orbitalOccups.push_back({JobInteger(Word(line, 0), line, true), JobNumber(Word(line, 1), line, true)});
  }
}

void ReadEquivAtoms(EhtRun& run, JobReader& reader) {
  const int count = ReadCount(reader, "EQUIV ATOMS");
  for (int i = 0; i < count; ++i) {
    EquivAtoms group;
    for (int atom : ParseIntegerString(reader.Next("EQUIV ATOMS"))) group.atoms.push_back(atom - 1);
    run.cell.equivAtoms.insert(run.cell.equivAtoms.begin(), std::move(group));
  }
}

// Fragment atoms that the GEOM FRAG blocks of a job may place, per line of the job. A fragment is a group of a few
// atoms put on centres of the geometry, which take a line each: a chain of thirty carbons decorated with methyl
// groups places three atoms a line.
constexpr std::size_t kMostGeomFragAtomsPerLine = 8;

void ReadGeomFrag(EhtRun& run, JobReader& reader, const std::string& keywordLine) {
  GeomFrag frag;
  frag.usingZmat = Contains(keywordLine, "Z MATRIX");
  const std::vector<int> centres = ParseIntegerString(reader.Next("GEOM FRAG"));
  const int count = ReadCount(reader, "GEOM FRAG");
  // Room for the atoms only once their lines are known to be there.
  if (std::size_t(count) > reader.lines.size() - reader.cursor)
    throw Error(Sprintf("The GEOM FRAG block announces %d atoms, but the job has fewer lines left.", count));
  frag.atoms.assign(count, {});
  for (int i = 0; i < count; ++i) {
    const std::string line = reader.Next("GEOM FRAG");
    const int place = FromOne(Word(line, 0), line);
    if (place < 0 || place >= count)
      throw Error(Sprintf("A GEOM FRAG atom line names place %d of %d: \"%s\".", place + 1, count, line));
    frag.atoms[place] = ReadAtomLine(line, i, frag.usingZmat);
  }
  if (centres.empty()) throw Error("A GEOM FRAG block names no centre atom.");
  // Each copy becomes atoms of the cell: a short centre list such as 1-100000 must not multiply a fragment beyond
  // all proportion to the job before its centres are checked against the geometry.
  std::size_t placed = centres.size() * std::max<std::size_t>(count, 1);
  for (const GeomFrag& earlier : run.cell.geomFrags) placed += std::max<std::size_t>(earlier.atoms.size(), 1);
  const std::size_t most = kMostGeomFragAtomsPerLine * reader.lines.size();
  if (placed > most)
    throw Error(Sprintf("The GEOM FRAG blocks place %zu fragment atoms (here %zu centres of %d atoms), more than the "
                        "%zu that a job of %zu lines may place.", placed, centres.size(), count, most,
                        reader.lines.size()));
  // Copies for the further centres follow the first fragment; the newest keyword stands first.
  std::vector<GeomFrag> made;
  for (int centre : centres) {
    frag.centreAtom = centre - 1;
    made.push_back(frag);
  }
  run.cell.geomFrags.insert(run.cell.geomFrags.begin(), made.begin(), made.end());
}

void ReadCrystalSpec(EhtRun& run, JobReader& reader) {
  for (int row = 0; row < 2; ++row) {
    const std::string line = reader.Next("CRYSTAL SPEC");
    for (int i = 0; i < 3; ++i) run.cell.xtalDefn[row * 3 + i] = JobNumber(Word(line, i), line);
  }
}

// Lines after PARAMETERS that begin with "*" give custom atom types.
void ReadCustomParameterLines(EhtRun& run, JobReader& reader) {
  while (!reader.AtEnd()) {
    std::size_t peek = reader.cursor;
    std::string line;
    GetNextInputLine(reader.lines, line, peek);
    if (line.empty() || line.front() != '*') return;
    run.details.customParameterLines.push_back(line);
    reader.cursor = peek;
  }
}

// The options of the printing block, tried in this order; the code is what a Walsh print item records.
struct PrintOption {
  std::string_view key;
  std::string_view alsoNeeded;
  int EhtJob::*flag;
  int code;
};

constexpr std::array<PrintOption, 20> kPrintOptions{{
    {"DIST", {}, &EhtJob::printDistanceMat, 9},
    {"AVERAGE REDUCED OVERLAP POP", {}, &EhtJob::printAvgROPMat, 13},
    {"AVERAGE OVERLAP POP", {}, &EhtJob::printAvgOPMat, 12},
    {"MOD REDUCED OVERL", {}, &EhtJob::printModROPMat, 1},
    {"MOD OVERLAP POP", {}, &EhtJob::printModOPMat, 0},
    {"REDUCED OVERLAP POP", {}, &EhtJob::printROPMat, 1},
    {"OVERLAP POP", {}, &EhtJob::printOPMat, 0},
    {"OVERLAP", {}, &EhtJob::printOverlapMat, 2},
    {"REDUCED CHARGE MAT", {}, &EhtJob::printReducedChgMat, 5},
    {"CHARGE MAT", {}, &EhtJob::printChgMat, 4},
    {"WAVE FUNC", {}, &EhtJob::printWavefunctions, 6},
    {"WAVEFUNC", {}, &EhtJob::printWavefunctions, 6},
    {"MOD NET CHARGE", {}, &EhtJob::printModNetChgs, 3},
    {"NET CHARGE", {}, &EhtJob::printNetChgs, 3},
    {"ELECTROSTAT", {}, &EhtJob::printElectrostat, 7},
    {"FERMI", {}, &EhtJob::printFermi, 8},
    {"LEVELS", {}, &EhtJob::printLevels, 17},
    {"HAMIL", {}, &EhtJob::printHamilMat, 10},
    {"ORBITAL", "ENERG", &EhtJob::printEnergies, 15},
    {"ORBITAL", "COEFF", &EhtJob::printEnergies, 16},
}};

void ParsePrintingOptions(EhtRun& run, JobReader& reader) {
  EhtJob& job = run.details;
  int* lastFlag = nullptr;
  int lastCode = 0;
  while (!reader.AtEnd()) {
    std::string line;
    GetNextInputLine(reader.lines, line, reader.cursor);
    line = ToUpper(line);
    if (Contains(line, "END_PRINT") || Contains(line, "END PRINT")) return;
    const auto option = std::find_if(kPrintOptions.begin(), kPrintOptions.end(), [&](const PrintOption& o) {
      return Contains(line, o.key) && (o.alsoNeeded.empty() || Contains(line, o.alsoNeeded));
    });
    if (option != kPrintOptions.end()) {
      lastFlag = &(job.*(option->flag));
      *lastFlag = 1;
      lastCode = option->code;
    } else if (Contains(line, "ENERG")) {
      lastFlag = &job.printEnergies;
      *lastFlag = 1;
      lastCode = 14;
    } else if (Contains(line, "ORBITAL MAP")) {
      job.printOrbitalMap = true;
    }
    if (Contains(line, "WALSH")) {
      WalshPrintItem item;
      item.type = lastCode;
      const std::string partners = reader.Next("PRINT");
      const std::string kind = ToUpper(Before(partners, " "));
      item.kind = Contains(kind, "ORB") ? ContributionKind::Orbital
                  : Contains(kind, "ATOM") ? ContributionKind::Atom : ContributionKind::None;
      item.which1 = FromOne(Word(After(partners, " "), 0), partners);
      item.which2 = item.type == 3 || item.type == 7 ? 0 : FromOne(Word(After(partners, " "), 1), partners);
      if (item.type == 7) item.which1 = 0;
      job.walshPrintItems.insert(job.walshPrintItems.begin(), item);
    } else if (Contains(line, "TRANSP") && lastFlag) {
      *lastFlag |= kTransposedBit;
    }
  }
}


void FillAll(EhtRun& run, const EhtParameterTable& table) {
  FillAtomicParms(run, run.cell.atoms, run.cell.numAtoms + run.cell.dim, table);
  for (GeomFrag& frag : run.cell.geomFrags) FillAtomicParms(run, frag.atoms, int(frag.atoms.size()), table);
  if (run.cell.charge != -1000) ChargeToNumElectrons(run);
}

// Keywords that take only their own line; false when the line holds none of them.
bool ApplySimpleKeyword(EhtRun& run, const std::string& line) {
  EhtJob& job = run.details;
  auto has = [&](std::string_view key) { return Contains(line, key); };
  auto after2 = [&] { return JobNumber(AfterBlank(line, 2), line, true); };
  if (has("MOLECUL")) {
    job.executionMode = ExecutionMode::Molecular;
    job.kpoints.assign(1, KPoint{{0, 0, 0}, 1.0, 0});
  } else if (has("THIN")) job.executionMode = ExecutionMode::Thin;
  else if (has("FAT")) job.executionMode = ExecutionMode::Fat;
  else if (has("ELECTROSTAT")) job.doElecStat = true;
  else if (has("NONWEIGHTED")) job.weightedHij = false;
  else if (has("THE CONST")) job.theConst = after2();
  else if (has("NEAREST NEIGHBOR")) job.closeNnContact = after2();
  else if (has("ZETA")) job.varyZeta = true;
  else if (has("JUST GE")) job.justGeom = true;
  else if (has("AVERAGE PROP")) job.avgProps = true;
  else return false;
  return true;
}

bool ApplyLateKeyword(EhtRun& run, const std::string& line) {
  EhtJob& job = run.details;
  auto has = [&](std::string_view key) { return Contains(line, key); };
  if (has("SYM")) job.useSymmetry = true;
  else if (has("NO TOTAL")) job.noTotalDos = true;
  else return false;
  return true;
}

bool ApplyDumpKeyword(EhtRun& run, const std::string& line) {
  EhtJob& job = run.details;
  auto has = [&](std::string_view key) { return Contains(line, key); };
  if (has("DIAGWO")) job.diagWoOverlap = true;
  else if (has("NUM MOMENTS")) {
    job.numMoments = JobInteger(AfterBlank(line, 2), line, true);
    // Each moment is a line of the report and a pass over the levels; powers far beyond these overflow.
    if (job.numMoments > kMostMoments)
      throw Error(Sprintf("NUM MOMENTS asks for %d moments; at most %d are computed.", job.numMoments, kMostMoments));
  }
  else if (has("MOMENTS")) job.doMoments = true;
  else if (has("DUMP HAM")) job.dumpHamil = true;
  else if (has("DUMP OV")) job.dumpOverlap = true;
  else if (has("DUMP SPARSE")) job.dumpSparse = true;
  else if (has("DUMP DIST")) job.dumpDistMat = true;
  else return false;
  return true;
}

struct ParseState {
  bool geometryRead = false;
  bool parametersFilled = false;
  // A GEOMETRY block read after PARAMETERS: its atoms have not been given their parameters yet.
  bool atomsUnfilled = false;
};
bool ApplyTailKeyword(EhtRun& run, JobReader& reader, const std::string& line, ParseState& state,
                      const EhtParameterTable& table) {
  EhtJob& job = run.details;
  auto has = [&](std::string_view key) { return Contains(line, key); };
  if (has("SPARSIFY")) job.sparsifyValue = JobNumber(AfterBlank(line, 1), line, true);
  else if (has("RHO")) job.rho = JobNumber(AfterBlank(line, 1), line, true);
  else if (has("JUST AVERA")) job.justAvgE = true;
  else if (has("JUST MATR")) job.justMatrices = true;
  else if (has("ALTERNATE O")) {
    const std::string count = reader.Next("ALTERNATE OCCUPATIONS");
    job.numAlternateOccups = JobInteger(count, count, true);
    // Every occupation fills the levels again and writes its own averages.
    if (job.numAlternateOccups < 0 || job.numAlternateOccups > kMostAlternateOccupations)
      throw Error(Sprintf("ALTERNATE OCCUPATIONS asks for %d occupations; give 0 to %d.", job.numAlternateOccups,
                          kMostAlternateOccupations));
    const std::string step = reader.Next("ALTERNATE OCCUPATIONS");
    job.alternateOccupStep = JobNumber(step, step, true);
  } else if (has("MULLER IT")) job.doMullerIt = job.avgProps = true;
  else if (has("MULLER E TOL")) job.mullerETol = JobNumber(Word(line, 3), line, true);
  else if (has("MULLER Z TOL")) job.mullerZTol = JobNumber(Word(line, 3), line, true);
  else if (has("MULLER MIX")) job.mullerMix = JobNumber(Word(line, 2), line, true);
  else if (has("MULLER PARMS")) {
    // Filled as PARAMETERS fills them, fragments and a charge given before included: the end of the input fills
    // nothing once the parameters are in, so a CHARGE read earlier would otherwise leave the cell without electrons.
    if (!state.parametersFilled) FillAll(run, table);
    state.parametersFilled = true;
    ParseMullerParms(run, reader.lines, reader.cursor);
  }
  else if (has("EQUIV ATOMS")) ReadEquivAtoms(run, reader);
  else if (has("LINE WIDTH")) job.lineWidth = JobInteger(Word(line, 2), line, true);
  else return false;
  return true;
}

void ApplyKeyword(EhtRun& run, JobReader& reader, const std::string& line, ParseState& state,
                  const EhtParameterTable& table) {
  EhtJob& job = run.details;
  EhtCell& cell = run.cell;
  auto has = [&](std::string_view key) { return Contains(line, key); };
  if (ApplySimpleKeyword(run, line)) return;
  if (has("GEOM FRAG")) ReadGeomFrag(run, reader, line);
  else if (has("GEOM")) {
    ReadGeometry(run, reader, line);
    state.geometryRead = true;
    state.atomsUnfilled = state.parametersFilled;
  } else if (has("ELECTR")) {
    cell.charge = -1000;
    const std::string count = reader.Next("ELECTRONS");
    cell.numElectrons = JobInteger(count, count, true);
  } else if (has("CHARGE ITER")) {
    if (!cell.geomFrags.empty()) run.Warn("Charge iteration and Geom Frags are incompatible (for now).");
    ParseChargeIteration(run, reader.lines, reader.cursor);
  }
  else if (has("CHARGE")) {
    cell.numElectrons = 0;
    const std::string charge = reader.Next("CHARGE");
    cell.charge = JobNumber(charge, charge, true);
    if (state.parametersFilled) ChargeToNumElectrons(run);
  } else if (has("SYMM TOL")) job.symmTol = JobNumber(AfterBlank(line, 2), line, true);
  else if (has("PRINC")) job.findPrincAxes = true;
  else if (has("WALSH")) ReadWalsh(run, reader);
  else if (has("PARAM")) {
    if (!state.geometryRead) run.Warn("You must specify the Geometry before the Parameters.");
    ReadCustomParameterLines(run, reader);
    FillAll(run, table);
    state.parametersFilled = true;
  } else if (has("LATTICE")) ReadLattice(run, reader, state.geometryRead);
  else if (has("K POINTS AUTO") || has("K-POINTS AUTO") || has("KPOINTS AUTO")) {
    const std::string mesh = reader.Next("K POINTS AUTO");
    for (int i = 0; i < 3; ++i) job.pointsPerAxis[i] = JobInteger(Word(mesh, i), mesh);
    job.useAutomaticKpoints = true;
  } else if (has("HIGH SYMM")) job.useHighSymmP = true;
  else if (has("K POINTS") || has("K-POINTS") || has("KPOINTS")) ReadKPoints(run, reader);
  else if (has("K OFFSET")) job.kOffset = JobNumber(AfterBlank(line, 2), line, true);
  else if (has("ZERO OVER")) ReadZeroOverlaps(run, reader);
  else if (ApplyLateKeyword(run, line)) return;
  else if (has("PROJECT")) ReadProjectedDos(run, reader);
  else if (has("COOP")) ReadCoops(run, reader);
  else if (has("MO PRINT")) ReadMoPrint(run, reader);
  else if (has("PRINT")) ParsePrintingOptions(run, reader);
  else if (has("BAND")) ReadBand(run, reader);
  else if (ApplyDumpKeyword(run, line)) return;
  else if (has("FMO")) ReadFragments(run, reader, false);
  else if (has("FCO")) ReadFragments(run, reader, true);
  else if (has("CRYSTAL SPEC")) ReadCrystalSpec(run, reader);
  else if (has("ORBITAL OCCUP")) {
    if (job.executionMode == ExecutionMode::Molecular) ReadOrbitalOccupations(run, reader);
  } else if (!ApplyTailKeyword(run, reader, line, state, table)) run.Warn("Bad input line: " + line);
}

void FinishInput(EhtRun& run, ParseState& state, const EhtParameterTable& table) {
  EhtCell& cell = run.cell;
  // A molecule is solved once, at its one point of weight 1; the weights of further points would scale its levels'
  // shares in the averages and the densities of states.
  EhtJob& job = run.details;
  const KPoint single{{0, 0, 0}, 1.0, 0};
  if (job.executionMode == ExecutionMode::Molecular &&
      (job.kpoints.size() != 1 || job.kpoints[0].loc != single.loc || job.kpoints[0].weight != single.weight)) {
    run.Warn("A molecule has one k point, (0, 0, 0) with weight 1; the K POINTS block is ignored.");
    job.kpoints.assign(1, single);
  }
  if (!state.parametersFilled || state.atomsUnfilled) {
    // Atoms read after PARAMETERS would otherwise run without orbitals and electrons, as an energy of 0; a charge
    // given before them is counted again from their valence electrons.
    FillAll(run, table);
  } else {
    // A GEOM FRAG block after PARAMETERS: its atoms would otherwise join the cell without orbitals.
    for (GeomFrag& frag : cell.geomFrags) FillAtomicParms(run, frag.atoms, int(frag.atoms.size()), table);
  }
  PrintAtomicPositions(run, std::span(cell.atoms).first(cell.numRawAtoms), cell.usingZmat, cell.usingXtalCoords);
  for (const GeomFrag& frag : cell.geomFrags) {
    run.Append("\n");
    run.Append("\n");
    run.Append(";------ Geom Frag Data\n");
    run.Append(Sprintf("#Fragment Centered at atom %d\n", frag.centreAtom));
    PrintAtomicPositions(run, frag.atoms, frag.usingZmat, false);
    PrintAtomicParms(run, frag.atoms, false);
  }
  PrintAtomicParms(run, std::span(cell.atoms).first(cell.numRawAtoms), true);
  BuildOrbitalLookupTable(run);
}

}  // namespace

void ParseEhtInput(EhtRun& run, std::span<const std::string> lines, const EhtParameterTable& table) {
  JobReader reader{lines};
  std::string title;
  GetNextInputLine(lines, title, reader.cursor);
  run.details.title = title;
  run.Append("#JOB_TITLE: " + title + "\n");
  ParseState state;
  while (!reader.AtEnd()) {
    std::string line;
    GetNextInputLine(lines, line, reader.cursor);
    ApplyKeyword(run, reader, ToUpper(line), state, table);
  }
  FinishInput(run, state, table);
}

}  // namespace osprey
