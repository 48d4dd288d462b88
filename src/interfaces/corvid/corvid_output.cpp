#include "interfaces/corvid/corvid_output.h"

#include <charconv>
#include <limits>

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "preferences/elements.h"

namespace osprey {
namespace {

constexpr std::size_t kLongestLine = 199;  // the echo's lines are short; longer ones are cut

// One line, taken apart piece by piece. A piece starts after any delimiters, runs up to the next delimiter and
// consumes it. Once a piece is taken, markers are looked for in the first piece only, as a line is expected to carry
// one marker.
class EchoLine {
 public:
  explicit EchoLine(std::string_view line) : text_{line.substr(0, kLongestLine)} {}

  bool Has(std::string_view marker) const { return Contains(Visible(), marker); }

  std::string_view Piece(std::string_view delimiters) {
    std::size_t start = text_.find_first_not_of(delimiters, position_);
    if (start == text_.npos) start = text_.size();
    std::size_t end = text_.find_first_of(delimiters, start);
    if (end == text_.npos) end = text_.size();
    if (!firstEnd_) firstEnd_ = end;
    position_ = std::min(end + 1, text_.size());
    return std::string_view{text_}.substr(start, end - start);
  }
  std::string_view Word() { return Piece(" "); }
  // The n-th blank-separated piece of the line, counted from 1.
  std::string_view Word(int n) {
    std::string_view piece;
    for (int i = 0; i < n; ++i) piece = Word();
    return piece;
  }
  // The piece after the next one ending in the mark.
  std::string_view After(char mark) {
    Piece(std::string_view{&mark, 1});
    return Word();
  }

 private:
  std::string_view Visible() const { return std::string_view{text_}.substr(0, firstEnd_.value_or(text_.size())); }

  std::string text_;
  std::size_t position_ = 0;
  std::optional<std::size_t> firstEnd_;
};

// The leading decimal integer, blanks and a sign allowed before it; 0 without digits.
std::int64_t Decimal(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The echo's values, as the program printed them: the number that a field begins with, 0 for one it lacks.
int Whole(std::string_view text) {
  const std::int64_t value = Decimal(text);
  return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max() ? static_cast<int>(value)
                                                                                              : 0;
}

double Real(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double value = 0;
  ScanDouble(text.data(), text.data() + text.size(), value);
  return value;
}

int ElementOf(std::string_view symbol) { return ElementIndexOfSymbol(symbol).value_or(-1); }

// The values read back, before they become the texts of the settings.
struct Echo {
  CorvidSettings settings;
  int global = 0, algorithm = 0;
  double cutoff = 0, shieldL = 0, shieldS = 0, shieldZmin = 0, simpleCutoff = 0;
  double ewaldVkmax = 0, ewaldAlpha = 0, ewaldCutoff = 0;
  std::int64_t stepCount = 0, outputEvery = 0, restartEvery = 0, rdfStart = 0, rdfEnd = 0, rdfInterval = 0,
               rdfPrintout = 0;
  int coulombH = 0, coulombK = 0, coulombL = 0;
  int coulombKind = 0;  // 1 simple, 2 Ewald
};

class EchoReader {
 public:
  explicit EchoReader(TextFileReader& lines) : lines_{lines} {}

  // Reads up to the start of the simulation, or the end of the data.
  Echo Read() {
    while (lines_.ReadNextLine()) {
      EchoLine line{lines_.Line()};
      if (!TakeMarkers(line)) break;
    }
    return std::move(echo_);
  }

 private:
  // False at the start of the simulation. A block of several lines leaves its last line for the later markers.
  bool TakeMarkers(EchoLine& line) {
    CorvidSettings& s = echo_.settings;
    if (line.Has("GLOBAL =")) echo_.global = Whole(line.After('='));
    if (line.Has("General Cutoff")) echo_.cutoff = Real(line.Word(3));
    if (line.Has("INTERACTION") && !line.Has("END")) line = TakePotential(line);
    if (line.Has("-->RDFDATA")) line = TakeRdfs(line);
    if (line.Has("-->RDFSAVE")) s.rdfSave = true;
    if (line.Has("RDF accounting starts at")) echo_.rdfStart = Decimal(line.Word(5));
    if (line.Has("Stop RDF at")) echo_.rdfEnd = Decimal(line.Word(4));
    if (line.Has("Sum RDF every")) echo_.rdfInterval = Decimal(line.Word(4));
    if (line.Has("Print RDF every")) echo_.rdfPrintout = Decimal(line.Word(4));
    if (line.Has("ALGORITHM:")) {
      std::string_view value = line.Word(4);
      if (value.starts_with('(')) value.remove_prefix(1);
      echo_.algorithm = Whole(value);
    }
    if (line.Has("Metallic Shielding:")) {
      echo_.shieldL = Real(line.After('='));
      line.Piece("= ");
      echo_.shieldS = Real(line.Word());
      echo_.shieldZmin = Real(line.After('='));
      s.metallicShielding = true;
    }
    if (line.Has("Number of Steps in run:")) echo_.stepCount = Decimal(line.Word(6));
    if (line.Has("Print info every")) echo_.outputEvery = Decimal(line.Word(4));
    if (line.Has("Simple Coulomb Accounting")) {
      echo_.coulombH = Whole(line.Word(5));
      echo_.coulombK = Whole(line.Word());
      echo_.coulombL = Whole(line.Word());
      echo_.simpleCutoff = Real(line.Word(2));
      s.useCoulomb = true;
      echo_.coulombKind = 1;
    }
    if (line.Has("Ewald Summation is used for charges")) {
      if (!lines_.ReadNextLine()) return false;
      line = EchoLine{lines_.Line()};
      for (double* value : {&echo_.ewaldVkmax, &echo_.ewaldAlpha, &echo_.ewaldCutoff}) {
        line.Word(2);
        *value = Real(line.Piece(","));
      }
      s.useCoulomb = true;
      echo_.coulombKind = 2;
    }
    if (line.Has("Save Restart every")) echo_.restartEvery = Decimal(line.Word(4));
    if (line.Has("TProg at")) s.program.push_back({-1, Real(line.Word(3))});
    if (line.Has("TScale at")) s.scaleTemperature = Real(line.Word(3));
    if (line.Has("scale at temperature-diff")) s.scaleTempDiff = Real(line.Word(5));
    if (line.Has("scale temperature every")) s.scaleEvery = Decimal(line.Word(4));
    if (line.Has("MAXCHARGE")) line = TakeCharges(line);
    if (line.Has("Simulation starts now...")) return false;
    return !stopped_;
  }

  // The next line, or none at the end of the data, which ends the reading.
  std::optional<EchoLine> Next() {
    if (stopped_ || !lines_.ReadNextLine()) {
      stopped_ = true;
      return {};
    }
    return EchoLine{lines_.Line()};
  }

  // The pair's line names the two elements and the type; its values follow on the second line after it.
  EchoLine TakePotential(EchoLine& line) {
    CorvidPotential potential{Whole(line.Word(2)), Whole(line.Word()), CorvidPotentialType::None, {}};
    potential.type = static_cast<CorvidPotentialType>(Whole(line.Word(3)));
    EchoLine last = line;
    const auto* kind = static_cast<std::size_t>(potential.type) < CorvidPotentialKinds().size()
                           ? &CorvidKindOf(potential.type)
                           : nullptr;
    if (!Next()) return last;
    std::optional<EchoLine> values = Next();
    if (!values) return last;
    if (kind && !kind->echo.empty()) potential.params.assign(kind->fields.size(), 0.0);
    for (std::size_t i = 0; kind && i < kind->echo.size(); ++i) {
      if (i > 0 && !(values = Next())) return last;
      const CorvidEchoLine& echo = kind->echo[i];
      for (std::size_t k = 0; k < echo.params.size(); ++k)
        potential.params[echo.params[k]] = Real(values->After(k == 0 ? echo.firstMark : echo.mark));
    }
    if (!Settings().potentials) Settings().potentials.emplace();
    Settings().potentials->push_back(std::move(potential));
    return *values;
  }

  // "-->RDFDATA n", then a line for each: the two symbols, the distance and the number of bins.
  EchoLine TakeRdfs(EchoLine& line) {
    const int count = Whole(line.Word(2));
    EchoLine last = line;
    for (int i = 0; i < count; ++i) {
      std::optional<EchoLine> entry = Next();
      if (!entry) return last;
      entry->Piece(">");
      CorvidRdf rdf{ElementOf(entry->Word()), ElementOf(entry->Word())};
      rdf.distance = Real(entry->Word());
      rdf.bins = Real(entry->Word());
      if (!Settings().rdfs) Settings().rdfs.emplace();
      Settings().rdfs->push_back(rdf);
      last = *entry;
    }
    return last;
  }

  // "MAXCHARGE n", a line that is passed over, then two lines for each: the charge, then the element number.
  EchoLine TakeCharges(EchoLine& line) {
    const int count = Whole(line.Word(2));
    EchoLine last = line;
    if (count <= 0) return last;
    if (std::optional<EchoLine> skipped = Next()) {
      last = *skipped;
    } else {
      return last;
    }
    for (int i = 0; i < count; ++i) {
      std::optional<EchoLine> chargeLine = Next();
      if (!chargeLine) return last;
      const double charge = Real(chargeLine->Word(2));
      std::optional<EchoLine> elementLine = Next();
      if (!elementLine) return *chargeLine;
      Settings().charges[Whole(elementLine->Word(2))] = {CorvidChargeState::Maximum, charge};
      last = *elementLine;
    }
    return last;
  }

  CorvidSettings& Settings() { return echo_.settings; }

  TextFileReader& lines_;
  Echo echo_;
  bool stopped_ = false;
};

// The texts that the dialog shows for the values read.
CorvidSettings SettingsOf(Echo echo) {
  CorvidSettings s = std::move(echo.settings);
  s.stepCount = Sprintf("%d", echo.stepCount);
  s.outputEvery = Sprintf("%d", echo.outputEvery);
  s.restartEvery = Sprintf("%d", echo.restartEvery);
  s.cutoff = Sprintf("%f", echo.cutoff);
  if (s.metallicShielding) {
    s.shieldL = Sprintf("%f", echo.shieldL);
    s.shieldS = Sprintf("%f", echo.shieldS);
    s.shieldZmin = Sprintf("%f", echo.shieldZmin);
  }
  if (echo.coulombKind == 1) {
    s.coulombKind = 0;
    s.coulombH = Sprintf("%d", echo.coulombH);
    s.coulombK = Sprintf("%d", echo.coulombK);
    s.coulombL = Sprintf("%d", echo.coulombL);
    s.simpleCutoff = Sprintf("%f", echo.simpleCutoff);
  } else if (echo.coulombKind == 2) {
    s.coulombKind = 1;
    s.ewaldVkmax = Sprintf("%f", echo.ewaldVkmax);
    s.ewaldAlpha = Sprintf("%f", echo.ewaldAlpha);
    s.ewaldCutoff = Sprintf("%f", echo.ewaldCutoff);
  }
  if (echo.algorithm > 0 && echo.algorithm <= std::ssize(kCorvidAlgorithms)) s.algorithm = echo.algorithm - 1;
  const auto global = std::ranges::find(kCorvidGlobalItems, std::to_string(echo.global));
  if (global != kCorvidGlobalItems.end()) s.global = static_cast<int>(global - kCorvidGlobalItems.begin());
  s.rdfStart = Sprintf("%d", echo.rdfStart);
  s.rdfEnd = Sprintf("%d", echo.rdfEnd);
  s.rdfInterval = Sprintf("%d", echo.rdfInterval);
  s.rdfPrintout = Sprintf("%d", echo.rdfPrintout);
  return s;
}

}  // namespace

CorvidSettings ReadCorvidSettings(TextFileReader& lines) { return SettingsOf(EchoReader{lines}.Read()); }

CorvidSettings ReadCorvidSettings(const Path& path) {
  TextFileReader lines;
  if (!lines.Open(path)) throw Error{Sprintf("The Corvid output \"%s\" cannot be opened.", ToUtf8(path.string()))};
  return ReadCorvidSettings(lines);
}

}  // namespace osprey
