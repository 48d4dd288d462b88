// A chain of images: the folders 00, 01, ... beside the INCAR, each with an OUTCAR or, before the run, a POSCAR.
#include "readers/vasp/vasp.h"

#include <algorithm>
#include <optional>
#include <span>

#include "base/neighbour_grid.h"
#include "base/numbers.h"
#include "base/text.h"
#include "readers/vasp/companions.h"
#include "readers/vasp/incar.h"
#include "readers/vasp/outcar.h"
#include "readers/vasp/poscar.h"

namespace osprey {
namespace {

// The folders 00, 01, ... that hold an OUTCAR or a POSCAR.
std::vector<Path> ImageFolders(const Path& folder) {
  std::vector<Path> images = FolderEntries(folder);
  std::erase_if(images, [](const Path& path) {
    return path.filename().string().size() != 2 || !(IsUsableFile(path / "OUTCAR") || IsUsableFile(path / "POSCAR"));
  });
  return images;
}

molData ReadImage(const ReaderContext& chain, const Path& file) {
  TextFileReader lines{file};
  ReaderContext image{lines, chain.preferences};
  if (file.filename() == "OUTCAR") {
    ReadOutcarSteps(image);
  } else {
    ReadPoscarStructure(image, chain.file.parent_path());
  }
  return std::move(image.record);
}

// For each atom of the chain, the index of the image's atom that continues it: the nearest of its element, sought
// in widening circles; those left over pair in list order.
std::vector<int> MatchAtoms(const molData& chain, const molData& image, bool byPosition) {
  const int count = chain.atoms.size();
  std::vector<int> match(count, -1);
  std::vector<bool> taken(count);
  const auto isFree = [&](int atom, int candidate) {
    return !taken[candidate] && image.atoms[candidate].element == chain.atoms[atom].element;
  };
  const auto pair = [&](int atom, int candidate) {
    match[atom] = candidate;
    taken[candidate] = true;
  };

  std::vector<Vector3> positions;
  for (const AtomRecord& atom : image.atoms) positions.push_back(atom.GetPosition(image.Frame()));
  constexpr double kReaches[] = {0.5, 0.8, 1.1, 1.4, 1.7};  // angstrom
  for (const double reach : byPosition ? std::span{kReaches} : std::span<const double>{}) {
    const NeighbourGrid grid{positions, reach, image.cell->Vectors()};
    for (int atom = 0; atom < count; ++atom) {
      if (match[atom] >= 0) continue;
      const auto nearest =
          grid.FindNearest(chain.atoms[atom].GetPosition(chain.Frame()), [&](int i) { return isFree(atom, i); });
      if (nearest) pair(atom, nearest->index);
    }
  }
  for (int atom = 0; atom < count; ++atom) {
    for (int n = 0; match[atom] < 0 && n < count; ++n) {
      if (isFree(atom, (atom + n) % count)) pair(atom, (atom + n) % count);
    }
  }
  return match;
}

void AppendImage(molData& chain, const molData& image, bool matchByPosition) {
  const int from = image.Frame(), to = chain.NumberOfSteps();
  if (to == 0) {
    for (const AtomRecord& atom : image.atoms) chain.AddAtom(atom.CopyFrame(from));
    chain.source.commentLine = image.source.commentLine;
    chain.values = image.values;
  } else {
    const bool sameCount = image.atoms.size() == chain.atoms.size();
    const std::vector<int> match = sameCount ? MatchAtoms(chain, image, matchByPosition) : std::vector{-1};
    if (std::ranges::count(match, -1) > 0) {
      throw Error{Sprintf("%s holds other atoms than the image before it.", ToUtf8(image.source.fileName.string()))};
    }
    for (int i = 0; i < chain.atoms.size(); ++i) {
      const AtomRecord& source = image.atoms[match[i]];
      AtomRecord& atom = chain.atoms[i];
      atom.SetPosition(to, source.GetPosition(from));
      if (source.forces.Covers(from)) atom.forces.Set(to, source.forces[from]);
      if (source.moments.Covers(from)) atom.SetMomentArrow(to, source.moments[from]);
      for (const AtomValue kind : kAtomValues) {
        if (source.Values(kind).Covers(from)) atom.SetValue(kind, to, source.GetValue(kind, from));
      }
    }
  }
  chain.AddStep() = {.lattice = image.cell->Vectors(), .energy1 = image.CurrentStep().energy1};
  chain.SelectStep(chain.stepCount);
}

// When the images are read from their POSCARs, those that have run still give their energies: each image's last
// E(tot), in eV, in its step and in the info text. Some image then has no OUTCAR (usually the end images), so the
// record does not offer the energies as a curve, on which a missing one would read as zero.
void TakeEnergiesOfOutcars(ReaderContext& context, const std::vector<Path>& images) {
  molData& chain = context.record;
  for (std::size_t i = 0; i < images.size() && i < chain.steps.size(); ++i) {
    const std::string name = images[i].filename().string();
    if (!IsUsableFile(images[i] / "OUTCAR")) {
      context.AddInfo(Sprintf("Image %s: no OUTCAR", name));
      continue;
    }
    std::optional<molData> image;
    try {
      image = ReadImage(context, images[i] / "OUTCAR");
    } catch (const Error& error) {
      context.Note(Sprintf("The OUTCAR of image %s gives no energy: %s", name, error.what()));
    }
    if (!image || !image->values.hasEnergy1 || !image->steps.back().energy1) continue;
    const double energy = *image->steps.back().energy1;
    chain.steps[i].energy1 = energy;
    context.AddInfo(Sprintf("Image %s: E(tot) = %.6f eV", name, energy));
  }
}

// The intermediate images that IMAGES asks for, 0 when it is not given. VASP's image folders have two digits, 00 to
// 99, the end points among them.
int ImageCount(const IncarSettings& incar) {
  constexpr int kMostImages = 98;
  const std::optional<std::string_view> text = incar.FindTag("IMAGES");
  if (!text) return 0;
  const std::optional<int> count = ParseInt(Trim(*text));
  if (!count) throw Error{Sprintf("The INCAR's IMAGES = %s is no whole number.", std::string{*text})};
  if (*count > kMostImages)
    throw Error{Sprintf("The INCAR's IMAGES = %d is more than the %d that the image folders 00 to 99 hold.", *count,
                        kMostImages)};
  return *count;
}

}  // namespace

// VASP runs a chain when ICHAIN names one, or when IMAGES > 0: then ICHAIN's default, 0, the nudged elastic band.
void ReadIncarChain(ReaderContext& context) {
  const IncarSettings incar = ReadIncar(context.file);
  const int imageCount = ImageCount(incar);
  if (!incar.FindTag("ICHAIN") && imageCount <= 0)
    throw Error{"An INCAR holds no structure unless ICHAIN names a chain of images or IMAGES asks for some."};
  const std::vector<Path> images = ImageFolders(context.file.parent_path());
  if (images.empty()) throw Error{"There are no image folders (00, 01, ...) beside the INCAR."};
  // IMAGES counts those between the two end points, which have folders of their own.
  if (imageCount > 0 && std::ssize(images) != imageCount + 2) {
    context.Note(Sprintf("The INCAR asks for %d images, the folders 00 to %02d, but %d folders hold an OUTCAR or a "
                         "POSCAR; only those are shown.",
                         imageCount, imageCount + 1, images.size()));
  }

  const bool fromOutcars =
      std::ranges::all_of(images, [](const Path& image) { return IsUsableFile(image / "OUTCAR"); });
  for (const Path& image : images) {
    AppendImage(context.record, ReadImage(context, image / (fromOutcars ? "OUTCAR" : "POSCAR")), fromOutcars);
    ReportProgress(context.progress, 1.0 * context.record.NumberOfSteps() / std::ssize(images));
  }
  if (!fromOutcars) context.record.SelectStep(1);
  context.record.display.showCell = true;

  AddSpaceGroupLines(context);
  FinishVaspRecord(context, {});
  AddCountLines(context);
  if (!fromOutcars) TakeEnergiesOfOutcars(context, images);
  ReadBaderCompanion(context);
  AddGridsOfFolder(context);
}

}  // namespace osprey
