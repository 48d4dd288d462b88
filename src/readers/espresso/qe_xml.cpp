// The XML data file of pw.x. Of its `output` element: the atoms and the cell (bohr), the total energy (hartree), and
// the bands (hartree, k points in 2 pi / alat), read as a stream.
#include <algorithm>
#include <array>

#include "base/constants.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "base/xml.h"
#include "readers/espresso/espresso.h"
#include "readers/lobster/lobster.h"
#include "readers/run_folder.h"

namespace osprey {
namespace {

Vector3 VectorOf(std::string_view text) {
  const std::vector<double> numbers = RequireDoubles(text, "A coordinate");
  if (numbers.size() != 3) throw Error{Sprintf("A vector of the XML file holds %zu numbers, not three.", numbers.size())};
  return {numbers[0], numbers[1], numbers[2]};
}

class QEXml {
 public:
  explicit QEXml(ReaderContext& context) : context_{context} {}

  void Read() {
    const XmlHandlers handlers{
        .start = [this](std::string_view name,
                        const XmlAttributes& attributes) { AtThisLine([&] { Start(name, attributes); }); },
        .end = [this](std::string_view name, std::string_view text) { AtThisLine([&] { End(name, text); }); },
        .progress = context_.progress};
    // The structure read before the cut is shown; what the output holds after it, such as the bands, is not.
    if (ParseXmlFile(context_.file, handlers) == XmlEnd::CutOff) context_.NoteCutOff("the rest of the output");
    Finish();
  }

 private:
  // A refusal of what an element holds names the line of its tag.
  template <class Action>
  void AtThisLine(const Action& action) const {
    context_.AtLine(XmlLine(), action);
  }

  // The element's place below `output`, such as "band_structure/ks_energies/eigenvalues"; empty elsewhere.
  std::string_view Place() const { return place_; }

  void Start(std::string_view name, const XmlAttributes& attributes) {
    path_.emplace_back(name);
    UpdatePlace();
    if (Place() == "atomic_structure/atomic_positions/atom") atomName_ = attributes["name"];
    if (Place() == "band_structure/ks_energies/eigenvalues") {
      const std::optional<std::string_view> size = attributes.Find("size");
      eigenvalueCount_ = size ? ParseInt(Trim(*size)) : std::nullopt;
      if (size && !eigenvalueCount_) bandsDamaged_ = true;
    }
    if (Place() == "band_structure") {
      bands_ = {};
      bandsDamaged_ = false;
      lsda_ = false;
      spinBands_ = {};
      spinCounts_ = 0;
      kPointCount_.reset();
      bandsFault_.reset();
    }
    if (Place() == "atomic_structure") {
      const std::optional<std::string_view> count = attributes.Find("nat");
      atomCount_ = count ? ParseInt(Trim(*count)) : std::nullopt;
      if (count && !atomCount_) throw Error{Sprintf("The atom count nat=\"%s\" is not a whole number.", *count)};
    }
    if (Place() == "total_energy") energyGiven_ = false;
  }

  void End(std::string_view name, std::string_view text) {
    const std::string place{Place()};
    if (place == "atomic_structure/atomic_positions/atom") {
      sites_.push_back({context_.ElementOf(atomName_), VectorOf(text) * kAngstromPerBohr});
    } else if (place.starts_with("atomic_structure/cell/") && cellRows_.size() < 3) {
      cellRows_.push_back(VectorOf(text) * kAngstromPerBohr);
    } else if (place == "atomic_structure") {
      if (atomCount_ && std::ssize(sites_) != *atomCount_)
        throw Error{Sprintf("The output structure holds %zu atoms, but its nat says %d.", sites_.size(), *atomCount_)};
      // A later structure (of a relaxation, or the output after the input) replaces an earlier one.
      if (!sites_.empty() && cellRows_.size() == 3) {
        structureSites_ = std::move(sites_);
        structureCell_ = Matrix3{cellRows_[0], cellRows_[1], cellRows_[2]};
      }
      sites_.clear();
      cellRows_.clear();
    } else if (place == "total_energy/etot") {
      energy_ = RequireDouble(text, "The total energy") * 2;  // Ry, as the text output prints it
      energyGiven_ = true;
    } else if (place == "total_energy" && !energyGiven_) {
      context_.Note("The total energy is left out: its element holds no etot.");
    } else if (place == "band_structure/nbnd") {
      bandCount_ = RequireInt(text, "nbnd");
    } else if (place == "band_structure/lsda") {
      // xs:boolean
      lsda_ = Trim(text) == "true" || Trim(text) == "1";
    } else if (place == "band_structure/nbnd_up" || place == "band_structure/nbnd_dw") {
      spinBands_[place.ends_with("_dw") ? 1 : 0] = RequireInt(text, place.substr(place.rfind('/') + 1));
      ++spinCounts_;
    } else if (place == "band_structure/nks") {
      kPointCount_ = RequireInt(text, "nks");
    } else if (place == "band_structure/fermi_energy") {
      fermiEnergy_ = RequireDouble(text, "The Fermi energy") * kEvPerHartree;
    } else if (place == "band_structure/two_fermi_energies") {
      // Those of spin up and spin down, of a run of fixed magnetisation: the page takes that of spin up, as the text
      // output's "the spin up/dw Fermi energies are".
      const std::vector<double> energies = RequireDoubles(text, "A Fermi energy");
      if (energies.size() != 2) throw Error{Sprintf("two_fermi_energies holds %zu numbers, not two.", energies.size())};
      fermiEnergy_ = energies[0] * kEvPerHartree;
    } else if (place == "band_structure/highestOccupiedLevel") {
      highestOccupied_ = RequireDouble(text, "The highest occupied level") * kEvPerHartree;
    } else if (place == "band_structure/ks_energies/k_point") {
      bands_.kPoints.push_back(VectorOf(text));
    } else if (place == "band_structure/ks_energies/eigenvalues") {
      std::vector<double> energies = RequireDoubles(text, "An energy of a k point");
      const int count = bandCount_ > 0 ? bandCount_ : spinBands_[0] + spinBands_[1];
      // A list shorter than its size or than the bands would give the energies of some bands to others; so would the
      // bands of one spin alone, which the energies of both follow.
      if ((eigenvalueCount_ && std::ssize(energies) != *eigenvalueCount_) || std::ssize(energies) < count ||
          spinCounts_ == 1)
        bandsDamaged_ = true;
      if (count > 0 && std::ssize(energies) > count) energies.resize(count);
      for (double& energy : energies) energy *= kEvPerHartree;
      bands_.energies.push_back(std::move(energies));
    } else if (place == "band_structure") {
      // A collinear spin-polarised run gives the band count of each spin, and at each k point the energies of spin up,
      // then those of spin down, as the text output lists them under its two headings. The page splits them in halves.
      bands_.spinCount = lsda_ ? 2 : 1;
      if (lsda_ != (spinCounts_ == 2)) {
        bandsFault_ = lsda_ ? "the spin-polarised run (lsda) lacks the band counts of its spins (nbnd_up, nbnd_dw)"
                            : "the band counts of two spins (nbnd_up, nbnd_dw) come without lsda";
      } else if (lsda_ && spinBands_[0] != spinBands_[1]) {
        bandsFault_ = Sprintf("the run gives %d bands of spin up and %d of spin down", spinBands_[0], spinBands_[1]);
      } else if (kPointCount_ && *kPointCount_ != std::ssize(bands_.kPoints)) {
        // A k point lost from the list would leave a band structure that ends early, or jumps over it.
        bandsFault_ = Sprintf("%d k points of the %d announced (nks) are listed", bands_.kPoints.size(), *kPointCount_);
      }
    } else if (place == "band_structure/ks_energies") {
      // Each element is one k point with its energies. Without either, the point would be drawn at a place or with
      // energies that the file does not give, so the bands are left out.
      if (bands_.kPoints.size() != bands_.energies.size()) bandsDamaged_ = true;
      const std::size_t points = std::max(bands_.kPoints.size(), bands_.energies.size());
      bands_.kPoints.resize(points);
      bands_.energies.resize(points);
    }
    path_.pop_back();
    UpdatePlace();
    (void)name;
  }

  void UpdatePlace() {
    place_.clear();
    // Below the root's `output` only: the input holds an atomic_structure too.
    if (path_.size() < 3 || path_[1] != "output") return;
    for (std::size_t i = 2; i < path_.size(); ++i) {
      if (i > 2) place_ += '/';
      place_ += path_[i];
    }
  }

  void Finish() {
    if (structureSites_.empty()) throw Error{"The XML file holds no output structure."};
    if (bandsDamaged_) {
      bands_ = {};
      const std::string note =
          "The bands are left out: a k point lacks its coordinates, or its energies are not those of the bands.";
      context_.Note(note);
    } else if (bandsFault_) {
      bands_ = {};
      context_.Note("The bands are left out: " + *bandsFault_ + ".");
    }
    bands_.fermiEnergy = fermiEnergy_.value_or(highestOccupied_.value_or(0));
    if (!fermiEnergy_ && !highestOccupied_ && !bands_.energies.empty())
      context_.Note("The file gives no Fermi energy and no highest occupied level: the bands are drawn around 0 eV.");
    AddEspressoResult(context_, {structureCell_, structureSites_, false, energy_, bands_});
  }

  ReaderContext& context_;
  std::vector<std::string> path_;
  std::string place_;
  std::string atomName_;
  std::vector<AtomSite> sites_;
  std::vector<Vector3> cellRows_;
  std::vector<AtomSite> structureSites_;
  Matrix3 structureCell_;
  std::optional<double> energy_;
  bool energyGiven_ = false;
  std::optional<int> atomCount_;  // the structure's nat
  int bandCount_ = 0;
  bool lsda_ = false;                      // two collinear spins
  std::array<int, 2> spinBands_ = {};      // nbnd_up and nbnd_dw
  int spinCounts_ = 0;                     // of nbnd_up and nbnd_dw, which come together
  std::optional<int> kPointCount_;         // nks of the last band structure
  std::optional<std::string> bandsFault_;  // why its bands cannot be shown
  std::optional<int> eigenvalueCount_;  // the `size` of the eigenvalues being read
  std::optional<double> fermiEnergy_;
  std::optional<double> highestOccupied_;
  EspressoBands bands_;
  bool bandsDamaged_ = false;
};

}  // namespace

void ReadQEXml(ReaderContext& context) {
  QEXml{context}.Read();
  AddLobsterCompanions(context);
  AddModuleLines(context);
}

}  // namespace osprey
