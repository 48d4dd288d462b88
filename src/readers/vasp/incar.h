// The INCAR: the tags that the dialogs edit as typed values, and every tag as it was read, so that reading and
// writing a file never changes the calculation.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"

namespace osprey {

enum class IncarPrecision { Low = 0, Medium = 1, High = 2 };

// Each is named after its tag.
struct IncarValues {
  std::string system;
  int nwrite = 0;
  int icharg = -1;  // not given: VASP chooses
  int ispin = 1;
  double encut = 500;
  IncarPrecision prec = IncarPrecision::High;
  double ediff = 0.00001;
  double ediffg = 0.00001;
  int nsw = 0;
  int ibrion = 2;
  int isif = 0;
  int iwavpr = 10;
  int isym = 2;
  double potim = 0.5;
  std::string zval;
  std::string rwigs;
  double emin = 0;
  double emax = 0;
  int ismear = -5;
  double sigma = 0.2;
  int ialgo = 38;
  int npar = 0;
  bool lcharg = false;
  bool lvtot = false;
  bool lelf = false;
  bool lpetim = false;
  bool lwave = false;
  bool lreal = false;
  bool lcorr = false;

  bool operator==(const IncarValues&) const = default;
};

struct IncarTag {
  std::string key;  // in upper case
  std::string value;
};

struct IncarSettings : IncarValues {
  std::vector<IncarTag> tagsRead;
  IncarValues valuesRead;  // a value that still equals its entry here is written as the file had it
  // Tags whose value is no number of their kind, such as "ENCUT = ****": their member keeps its default, and the tag
  // is written as the file had it unless that member is changed.
  std::vector<IncarTag> unreadNumbers;

  // The text that the file gave the tag.
  std::optional<std::string_view> FindTag(std::string_view key) const;
  // For a value that the typed member cannot hold, such as "Accurate". It is written as if the file had had it.
  void SetTag(const std::string& key, const std::string& value);
};

enum class IncarLogical { False = 0, True = 1, Auto = 2 };
IncarLogical ParseLogical(std::string_view text);

// Tags that are missing keep their defaults. Of a tag given twice the first counts, as in VASP. A number of the tags
// above that does not read whole, or a tag of them without its value, is refused with `source` and the line.
// With IncarDamage::Keep, as for a job to edit, such a tag is listed in `unreadNumbers` instead.
enum class IncarDamage { Refuse, Keep };
IncarSettings ParseIncar(std::string_view text, std::string_view source = "INCAR",
                         IncarDamage damage = IncarDamage::Refuse);
// The defaults when there is no such file.
IncarSettings ReadIncar(const Path& path, IncarDamage damage = IncarDamage::Refuse);

std::string IncarText(const IncarSettings& settings);
void WriteIncar(const IncarSettings& settings, const Path& path);
// A summary: the integer settings, the precision and the switches.
std::string FormatIncar(const IncarValues& values);

}  // namespace osprey
