// vasprun.xml, as a stream: only what is kept takes memory, and a running job's file gives its complete steps.
#include "readers/vasp/vasp.h"

#include <algorithm>
#include <numeric>

#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "base/xml.h"
#include "geometry/lattice.h"
#include "readers/vasp/companions.h"
#include "readers/vasp/k_path.h"

namespace osprey {
namespace {

// Rows of numbers: one table a spin.
using Table = std::vector<std::vector<double>>;

struct DosTables {
  std::string name;
  std::vector<Table> spins;
  std::vector<std::size_t> starred;  // for each spin, the rows left out
};

// The numbers of a row of an array, which must be exactly `count`, or at least that many where `more` is allowed.
// An array that names no fields takes any number.
std::optional<std::vector<double>> ReadRow(std::string_view text, std::size_t count, bool more = false) {
  Tokens tokens{text};
  std::vector<double> values = tokens.DoublesUntilWord();
  const bool fits = count == 0 ? !values.empty() : values.size() == count || (more && values.size() > count);
  if (!fits || !tokens.AtEnd()) return std::nullopt;
  return values;
}

std::string Quoted(std::string_view text) { return Sprintf("\"%s\"", ToUtf8(Trim(text).substr(0, 160))); }

// A row of a position, a cell vector or a k point: exactly three numbers, since a fourth would mean a lost or garbled
// one.
Vector3 RequireVector(std::string_view text, std::string_view what) {
  const std::optional<std::vector<double>> row = ReadRow(text, 3);
  if (!row) throw Error{Sprintf("A row of %s is not three numbers: %s", what, Quoted(text))};
  return {(*row)[0], (*row)[1], (*row)[2]};
}

// `withIntegral`: the columns are energy, density and integral; else the energy and one density for each orbital.
// `orbitalCount` is that of the array's fields, beyond which a row's values are not read; 0 takes it from the rows.
PropertyItem ReadVasprunDos(const std::vector<DosTables>& tables, const char* title, bool withIntegral,
                            int orbitalCount = 0) {
  PropertyItem item{.type = PropertyType::Doscar,
                    .title = title,
                    .xLabel = "DOS",
                    .canvasWidth = kVasprunPlotWidth,
                    .canvasHeight = kVasprunPlotHeight};
  for (const DosTables& table : tables) {
    const std::vector<Table>& spins = table.spins;
    if (spins.empty() || spins[0].empty()) continue;
    const int columns = static_cast<int>(spins[0][0].size());
    // Four tables are the density and the three components of its magnetisation.
    const int spinCount = spins.size() == 2 ? 2 : 1;
    const int rows = withIntegral ? 1 : orbitalCount > 0 ? orbitalCount : std::max(columns - 1, 1);
    PropertyData& data = item.record.AddDataSet(table.name, rows, spinCount);
    for (int spin = 0; spin < spinCount; ++spin) {
      for (const std::vector<double>& row : spins[spin]) {
        if (std::ssize(row) < data.rowCount + (withIntegral ? 2 : 1))
          throw Error{"A row of the density of states is not complete."};
        for (int orbital = 0; orbital < data.rowCount; ++orbital) {
          PropertySeries& series = data.At(orbital, spin);
          series.y.push_back(row[0]);
          series.x.push_back(row[orbital + 1]);
          if (withIntegral) series.integral.push_back(row[2]);
        }
      }
    }
  }
  item.record.SetWindowFromData();
  // The energy axis always takes in 0 eV: energies that are all below it still reach up to it.
  const Interval energies{std::min(item.record.dataMin, 0.0), std::max(item.record.dataMax, 0.0)};
  if (energies.Length() > 0) item.record.yRange = energies;
  return item;
}

struct PendingStep {
  std::vector<Vector3> basis, positions, forces;
  bool forcesListed = false;  // the step has an array of forces, even one that lost every row
  std::string forceProblem;   // the first row of the forces that is not three numbers
  std::optional<double> freeEnergy, energy0;
  std::optional<double> electronicFreeEnergy, electronicEnergy0;  // of the last electronic step
  std::string energyProblem;  // an energy of the step, or of its last electronic step, that does not read
};

// An energy that does not read is noted, so that neither it nor one taken in its place is shown unsaid.
std::optional<double> ReadEnergy(std::string_view name, std::string_view text, std::string& problem) {
  const std::optional<double> value = ParseDouble(text);
  if (!value && problem.empty()) problem = Sprintf("%s reads %s", name, Quoted(text));
  return value;
}

class VasprunParser {
 public:
  explicit VasprunParser(ReaderContext& context) : context_{context} {}

  void Read() {
    const XmlEnd end = ParseXmlFile(
        context_.file,
        {.start = [this](std::string_view name,
                         const XmlAttributes& attributes) { AtThisLine([&] { Start(name, attributes); }); },
         .end = [this](std::string_view, std::string_view text) { AtThisLine([&] { End(text); }); },
         .progress = context_.progress});
    const bool cutInsideStep = end == XmlEnd::CutOff && !step_.energy0;
    if (!cutInsideStep) CommitStep();
    molData& record = context_.record;
    if (record.steps.empty() && end == XmlEnd::Complete) {
      // GW and optics runs move no ions; a linear-response run may give its structure only as the final positions.
      step_ = initial_.positions.empty() ? final_ : initial_;
      CommitStep();
    }
    if (record.steps.empty()) throw Error{"The vasprun.xml holds no complete step."};
    if (end == XmlEnd::CutOff)
      context_.NoteCutOff(cutInsideStep ? Sprintf("step %d", record.NumberOfSteps() + 1)
                                        : "the results after the last step");
    for (PropertyItem& item : record.properties) item.record.fermiEnergy = fermiEnergy_;
    // VASP always writes it, first in its densities of states; one that is no number has been named already. A file
    // cut before them has said so.
    if (!fermiRead_ && !record.properties.empty() && (end == XmlEnd::Complete || dosBegun_))
      Warn(Sprintf("The %s gives no Fermi energy (efermi): the plots are drawn from 0 eV, without a Fermi level",
                   earlierFermiRead_ ? "last density of states" : "file"));
  }

 private:
  void Warn(const std::string& problem) const { context_.Note(problem + "."); }

  // A refusal of what an element holds names the line of its tag.
  template <class Action>
  void AtThisLine(const Action& action) const {
    context_.AtLine(XmlLine(), action);
  }

  // The path holds the elements below the root, each as "/tag" or "/tag[name]".
  void Start(std::string_view tag, const XmlAttributes& attributes) {
    lengths_.push_back(path_.size());
    if (lengths_.size() == 1) return;
    (path_ += '/') += tag;
    if (const auto name = attributes.Find("name")) ((path_ += '[') += *name) += ']';
    if (path_ == "/kpoints/generation") {
      isLineMode_ = attributes.Find("param") == "listgenerated";
      isMesh_ = !isLineMode_;
    }
    if (path_ == "/calculation/dos" && std::exchange(fermiRead_, false)) {
      // A run may end with a second density of states, with its own Fermi energy: an earlier one's is not its.
      fermiEnergy_.reset();
      earlierFermiRead_ = true;
    }
    if (tag != "set") return;

    if (path_ == "/calculation/eigenvalues/array/set/set") {
      eigenvalues_.emplace_back();
    } else if (path_ == "/calculation/eigenvalues/array/set/set/set") {
      eigenvalues_.back().emplace_back();
    } else if (path_ == "/calculation/dos/total/array/set") {
      dos_.push_back({"TOTAL-DOS", {}});
      dosBegun_ = true;
    } else if (path_ == "/calculation/dos/partial/array/set/set") {
      // VASP labels them "ion 1", "ion 2" and so on; another label is shown as it stands, and said.
      const std::string comment{attributes["comment"]};
      if (const std::string expected = Sprintf("ion %d", dos_.size() + 1); comment != expected && labelProblem_.empty())
        labelProblem_ = Sprintf("The projected densities of %s are labelled \"%s\"", expected, ToUtf8(comment));
      dos_.push_back({comment, {}});
    } else if (path_ == "/calculation/dos/total/array/set/set" ||
               path_ == "/calculation/dos/partial/array/set/set/set") {
      dos_.back().spins.emplace_back();
      dos_.back().starred.push_back(0);
    }
  }

  void End(std::string_view text) {
    constexpr std::string_view kCalculation = "/calculation";
    const std::string_view path = path_;
    if (path.starts_with(kCalculation)) {
      EndInCalculation(path.substr(kCalculation.size()), text);
    } else {
      EndInHeader(path, text);
    }
    path_.resize(lengths_.back());
    lengths_.pop_back();
  }

  void EndInHeader(std::string_view path, std::string_view text) {
    if (path == "/generator/i[program]") {
      if (!ContainsIgnoringCase(text, "vasp")) throw Error{"Not a vasprun.xml file? Stop reading."};
    } else if (path.starts_with("/parameters") && path.ends_with("/i[NEDOS]")) {
      if (const std::optional<int> count = ParseInt(Trim(text)); count && *count > 0) {
        pointCount_ = *count;
      } else {
        Warn(Sprintf("NEDOS \"%s\" is no count of points: the densities are not held against it", Trim(text)));
      }
    } else if (path == "/kpoints/varray[kpointlist]/v") {
      if (sites_.empty())
        kPoints_.push_back(RequireVector(text, "the k points"));  // a GW run lists its full mesh later
    } else if (path == "/kpoints/varray[weights]/v") {
      const std::optional<double> weight = ParseDouble(Trim(text));
      if (!weight && sites_.empty()) {
        Warn(NumberRefusal(Sprintf("The weight of k-point %d", weights_.size() + 1), text) +
             ": the list is taken as a mesh, with no band plot");
      }
      if (sites_.empty()) weights_.push_back(weight.value_or(-1));
    } else if (path == "/kpoints" && sites_.empty() && !isLineMode_ && !isMesh_ && !weights_.empty() &&
               weights_.size() != kPoints_.size()) {
      // Without a <generation> the weights tell the mesh from the path: a row more or fewer would shift them.
      Warn(
          Sprintf("The k-point list holds %d points and its weights %d: the list is taken as a mesh, with no band plot",
                  kPoints_.size(), weights_.size()));
    } else if (path == "/kpoints/generation/i[divisions]" && isLineMode_) {
      const std::optional<int> divisions = ParseInt(Trim(text));
      // The path is then split where its points are named, as a list without its generation.
      if (!divisions)
        Warn(
            Sprintf("The divisions of the k-point path, \"%s\", are no whole number: the path is split at the special "
                    "points it names",
                    Trim(text)));
      lines_.divisions = divisions.value_or(0);
    } else if (path == "/kpoints/generation/v" && isLineMode_) {
      ++lines_.vertexCount;
    } else if (path == "/structure[initialpos]/crystal/varray[basis]/v") {
      initial_.basis.push_back(RequireVector(text, "the cell"));
    } else if (path == "/structure[initialpos]/varray[positions]/v") {
      initial_.positions.push_back(RequireVector(text, "the positions"));
    } else if (path == "/structure[finalpos]/crystal/varray[basis]/v") {
      final_.basis.push_back(RequireVector(text, "the cell"));
    } else if (path == "/structure[finalpos]/varray[positions]/v") {
      final_.positions.push_back(RequireVector(text, "the positions"));
    } else if (path == "/atominfo/array[atoms]/field") {
      fields_.emplace_back(Trim(text));
    } else if (path == "/atominfo/array[atoms]/set/rc/c") {
      // VASP writes zirconium as "r", and xenon as "X".
      const std::string_view symbol = Trim(text) == "r" ? "Zr" : Trim(text) == "X" ? "Xe" : text;
      if (column_ < fields_.size() && fields_[column_] == "element") sites_.push_back({context_.ElementOf(symbol)});
      ++column_;
    } else if (path == "/atominfo/array[atoms]/set/rc") {
      column_ = 0;
    }
  }

  void EndInCalculation(std::string_view path, std::string_view text) {
    if (path.starts_with("/projected")) return;
    if (path == "/scstep") {
      // E(0) is taken from the last electronic step and its e_fr_energy together: one of them lost would pair the
      // other with the step before's.
      if (scstepFreeEnergy_ != scstepEnergy0_ && electronicProblem_.empty())
        electronicProblem_ =
            Sprintf("its last electronic step gives no %s", scstepFreeEnergy_ ? "e_0_energy" : "e_fr_energy");
      scstepFreeEnergy_ = scstepEnergy0_ = false;
      return;
    }
    if (path.starts_with("/scstep/")) {  // most elements of a relaxation
      // Each electronic step begins with e_fr_energy: only the last one's energies count.
      if (path == "/scstep/energy/i[e_fr_energy]") {
        electronicProblem_.clear();
        step_.electronicFreeEnergy = ReadEnergy("e_fr_energy", text, electronicProblem_);
        scstepFreeEnergy_ = true;
      } else if (path == "/scstep/energy/i[e_0_energy]") {
        step_.electronicEnergy0 = ReadEnergy("e_0_energy", text, electronicProblem_);
        scstepEnergy0_ = true;
      }
      return;
    }
    if (path == "/structure/varray[positions]/v") {
      step_.positions.push_back(RequireVector(text, "the positions"));
    } else if (path == "/varray[forces]") {
      step_.forcesListed = true;
    } else if (path == "/varray[forces]/v") {
      // VASP prints a force above 1e4 eV/A as stars.
      const std::optional<std::vector<double>> force = ReadRow(text, 3);
      if (force) step_.forces.emplace_back((*force)[0], (*force)[1], (*force)[2]);
      if (!force && step_.forceProblem.empty())
        step_.forceProblem = Sprintf("the force of atom %d reads %s", step_.forces.size() + 1, Quoted(text));
    } else if (path == "/structure/crystal/varray[basis]/v") {
      step_.basis.push_back(RequireVector(text, "the cell"));
    } else if (path == "/energy/i[e_fr_energy]") {
      step_.freeEnergy = ReadEnergy("e_fr_energy", text, step_.energyProblem);
    } else if (path == "/energy/i[e_0_energy]") {
      step_.energy0 = ReadEnergy("e_0_energy", text, step_.energyProblem);
    } else if (path.empty()) {
      if (step_.energyProblem.empty()) step_.energyProblem = std::exchange(electronicProblem_, {});
      CommitStep();
    } else {
      EndInResults(path, text);
    }
  }

  void EndInResults(std::string_view path, std::string_view text) {
    if (path == "/eigenvalues/array/set/set/set/r") {
      if (const auto row = ReadRow(text, eigenvalueFields_)) {
        eigenvalues_.back().back().push_back((*row)[0]);
      } else if (eigenvalueProblem_.empty()) {
        eigenvalueProblem_ = Sprintf("A row of the eigenvalues reads %s, where the array has %d fields.", Quoted(text),
                                     eigenvalueFields_);
      }
    } else if (path == "/dos/total/array/set/set/r" || path == "/dos/partial/array/set/set/set/r") {
      const bool isTotal = path == "/dos/total/array/set/set/r";
      ReadDosRow(text, isTotal ? totalFields_ : partialFields_, !isTotal);
    } else if (path == "/eigenvalues/array/field") {
      ++eigenvalueFields_;
    } else if (path == "/dos/total/array/field") {
      ++totalFields_;
    } else if (path == "/dos/partial/array/field") {
      ++partialFields_;
    } else if (path == "/dos/i[efermi]") {
      fermiEnergy_ = ParseDouble(text);
      fermiRead_ = true;
      if (!fermiEnergy_) Warn(NumberRefusal("The Fermi energy", text) + ": the plots have none");
    } else if (path == "/eigenvalues") {
      const std::vector<Table> energies = std::exchange(eigenvalues_, {});
      const std::string problem = std::exchange(eigenvalueProblem_, {});
      eigenvalueFields_ = 0;
      const std::optional<std::vector<std::size_t>> path = PathPoints();
      if (path && !energies.empty() && !energies[0].empty()) {
        AddPlot([&] {
          if (!problem.empty()) throw Error{problem};
          if (path->size() == kPoints_.size()) return ReadVasprunBands(kPoints_, energies, PathOfInitialCell());
          std::vector<Vector3> points;
          std::vector<Table> onPath(energies.size());
          for (const std::size_t k : *path) {
            points.push_back(kPoints_[k]);
            for (std::size_t spin = 0; spin < energies.size(); ++spin) {
              if (k < energies[spin].size()) onPath[spin].push_back(energies[spin][k]);
            }
          }
          return ReadVasprunBands(points, onPath, PathOfInitialCell());
        });
      }
    } else if (path == "/dos/total" || path == "/dos/partial") {
      const std::vector<DosTables> tables = std::exchange(dos_, {});
      const bool total = path == "/dos/total";
      // The first field is the energy.
      const int orbitals = total ? 0 : std::max(static_cast<int>(std::exchange(partialFields_, 0)) - 1, 0);
      if (total) totalFields_ = 0;
      const std::string problem = std::exchange(dosProblem_, {});
      const int starred = std::exchange(starredRows_, 0), wider = std::exchange(widerRows_, 0);
      const std::string label = std::exchange(labelProblem_, {});
      const bool added = AddPlot([&] {
        if (!problem.empty()) throw Error{problem};
        CheckPointCount(tables);
        return ReadVasprunDos(tables, total ? "DOS" : "partial DOS", total, orbitals);
      });
      if (added && starred > 0) {
        context_.Note(Sprintf("The %s leaves out %d %s whose values VASP printed as stars.",
                              total ? "density of states" : "projected density of states", starred,
                              starred == 1 ? "point" : "points"));
      }
      if (added && wider > 0) {
        context_.Note(
            Sprintf("The projected density of states reads the %d orbitals that its fields name, of %d %s that "
                    "hold more values: the values beyond them are left out.",
                    orbitals, wider, wider == 1 ? "row" : "rows"));
      }
      if (added && !label.empty()) context_.Note(label + ".");
    }
  }

  // A peak too high for its column is printed as stars: the curve goes on without that point, and says so.
  // Values beyond the fields of the projections are not read.
  void ReadDosRow(std::string_view text, std::size_t fieldCount, bool more) {
    if (const auto row = ReadRow(text, fieldCount, more)) {
      if (fieldCount > 0 && row->size() > fieldCount) ++widerRows_;
      dos_.back().spins.back().push_back(*row);
    } else if (Contains(text, "*")) {
      ++dos_.back().starred.back();
      ++starredRows_;
    } else if (dosProblem_.empty()) {
      dosProblem_ =
          Sprintf("A row of the densities reads %s, where the array has %d fields.", Quoted(text), fieldCount);
    }
  }

  // Every table holds a row for each of the NEDOS energies, less those printed as stars.
  void CheckPointCount(const std::vector<DosTables>& tables) const {
    if (!pointCount_) return;
    for (const DosTables& table : tables) {
      for (std::size_t spin = 0; spin < table.spins.size(); ++spin) {
        const std::size_t rows = table.spins[spin].size() + table.starred[spin];
        if (rows != *pointCount_)
          throw Error{Sprintf("The densities of %s hold %d rows where NEDOS is %d.", table.name, rows, *pointCount_)};
      }
    }
  }

  // The k-points that make the band structure's path; none for a mesh. The points of a mesh lie on no path: joined in
  // list order they would look like bands, and mislead. Without a <generation>, a hybrid-functional band run lists
  // its mesh with weights and then the path with none; a list whose weights all agree may be a path typed by hand.
  std::optional<std::vector<std::size_t>> PathPoints() const {
    if (isMesh_) return std::nullopt;
    std::vector<std::size_t> all(kPoints_.size()), weightless;
    std::iota(all.begin(), all.end(), 0);
    if (isLineMode_ || weights_.empty()) return all;
    if (weights_.size() != kPoints_.size()) return std::nullopt;
    for (std::size_t k = 0; k < weights_.size(); ++k) {
      if (weights_[k] == 0) weightless.push_back(k);
    }
    if (!weightless.empty()) return weightless;
    if (std::ranges::adjacent_find(weights_, std::ranges::not_equal_to{}) != weights_.end()) return std::nullopt;
    return all;
  }

  // A band run moves no ions.
  KPathSource PathOfInitialCell() const {
    KPathSource source{.lines = lines_};
    if (initial_.basis.size() != 3 || sites_.empty() || initial_.positions.size() != sites_.size()) {
      // Without its cell the path's points are plotted without their names: said when the cell is there, but damaged.
      if (!initial_.basis.empty() || !initial_.positions.empty()) {
        context_.Note(
            Sprintf("The band plot's points are not named: the initial structure gives %d cell vectors and %d "
                    "positions for %d atoms.",
                    initial_.basis.size(), initial_.positions.size(), sites_.size()));
      }
      return source;
    }
    const Matrix3 cell{initial_.basis[0], initial_.basis[1], initial_.basis[2]};
    const std::optional<Matrix3> inverse = Invert3x3(cell);
    if (!inverse) return source;
    CellContent content{CellRecord{cell}, {}};
    for (std::size_t i = 0; i < sites_.size(); ++i)
      content.atoms.emplace_back(sites_[i].element, WrapIntoCell(initial_.positions[i]));
    source.names = ZoneNames::Of(content);
    source.reciprocalCell = inverse->Transposed();
    return source;
  }

  // The structure is worth having without a plot. False when the plot is left out.
  bool AddPlot(const std::function<PropertyItem()>& make) {
    try {
      PropertyItem item = make();
      item.name = ToUtf8(context_.file.string());
      if (!item.record.dataSets.empty()) context_.record.properties.push_back(std::move(item));
      return true;
    } catch (const Error& problem) {
      context_.Note(Sprintf("A plot is left out: %s", problem.what()));
      return false;
    }
  }

  void CommitStep() {
    const PendingStep step = std::exchange(step_, {});
    if (step.basis.empty() && step.positions.empty()) return;
    molData& record = context_.record;
    if (step.basis.size() != 3 || sites_.empty() || step.positions.size() != sites_.size()) {
      throw Error{Sprintf("Step %d of the vasprun.xml does not match its atoms.", record.NumberOfSteps() + 1)};
    }
    const Matrix3 lattice{step.basis[0], step.basis[1], step.basis[2]};
    for (std::size_t i = 0; i < sites_.size(); ++i) sites_[i].position = step.positions[i] * lattice;
    StepData& data = context_.AddStep(sites_, lattice);
    const bool forcesWhole = step.forceProblem.empty() && step.forces.size() == sites_.size();
    for (int i = 0; forcesWhole && i < record.atoms.size(); ++i)
      record.atoms[i].forces.Set(record.Frame(), step.forces[i]);
    if (!forcesWhole && (step.forcesListed || !step.forces.empty() || !step.forceProblem.empty())) {
      const std::string problem = !step.forceProblem.empty()
                                      ? step.forceProblem
                                      : Sprintf("it lists %d forces for %d atoms", step.forces.size(), sites_.size());
      context_.Note(Sprintf("The forces of step %d are left out: %s.", record.NumberOfSteps(), problem));
    }

    if (!step.energyProblem.empty()) {
      context_.Note(Sprintf("The energies of step %d are left out: %s.", record.NumberOfSteps(), step.energyProblem));
      return;
    }
    if (!step.freeEnergy) {
      // A step that gives other energies and not its free energy has lost its line.
      if (step.energy0 || step.electronicFreeEnergy || step.electronicEnergy0)
        context_.Note(
            Sprintf("The energies of step %d are left out: it gives no e_fr_energy.", record.NumberOfSteps()));
      return;
    }
    data.energy1 = *step.freeEnergy;
    record.values.hasEnergy1 = true;
    record.values.energy1Name = "E(free)";
    record.values.energyUnit = "eV";
    // Many versions print a wrong e_0_energy here, but the right one for the last electronic step.
    const bool fromElectronic = step.electronicEnergy0 && step.electronicFreeEnergy;
    if (!fromElectronic && !step.energy0) return;
    data.energy2 =
        fromElectronic ? *step.freeEnergy + *step.electronicEnergy0 - *step.electronicFreeEnergy : *step.energy0;
    record.values.hasEnergy2 = true;
    record.values.energy2Name = "E(0)";
  }

  ReaderContext& context_;
  std::string electronicProblem_;                          // of the last electronic step, until its ionic step ends
  bool scstepFreeEnergy_ = false, scstepEnergy0_ = false;  // what the electronic step being read has given
  std::string path_;
  std::vector<std::size_t> lengths_;  // of the path outside each open element

  std::vector<std::string> fields_;
  std::size_t column_ = 0;
  std::vector<AtomSite> sites_;
  PendingStep step_, initial_, final_;

  std::vector<Vector3> kPoints_;
  std::vector<double> weights_;  // of the k-points; -1 for one that is no number
  bool isLineMode_ = false;
  bool isMesh_ = false;  // generated from divisions; a list without its generation is taken for a path
  KPointLines lines_;
  std::vector<Table> eigenvalues_;
  std::vector<DosTables> dos_;
  std::size_t eigenvalueFields_ = 0;       // the energy and the occupation
  std::size_t totalFields_ = 0;            // of the total density's array: the energy, the density and its integral
  std::size_t partialFields_ = 0;          // of the projected densities' array
  std::optional<std::size_t> pointCount_;  // NEDOS
  std::string eigenvalueProblem_, dosProblem_;  // the first row that is not whole
  int starredRows_ = 0;
  int widerRows_ = 0;         // rows of the projected densities with values beyond the fields
  std::string labelProblem_;  // the first projected density whose label is not its ion's
  std::optional<double> fermiEnergy_;
  bool fermiRead_ = false;  // the efermi tag, whether or not it holds a number
  bool earlierFermiRead_ = false;  // that of a density of states before the last
  bool dosBegun_ = false;   // the densities of states, which begin with it
};

}  // namespace

void ReadVasprunXml(ReaderContext& context) {
  VasprunParser{context}.Read();
  AddCountLines(context);
  FinishVaspRecord(context, {});
}

}  // namespace osprey
