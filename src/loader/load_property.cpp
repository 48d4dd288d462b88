#include "loader/load_property.h"

#include <new>

#include "base/text.h"
#include "loader/finish_record.h"
#include "loader/load_file.h"
#include "loader/property_table.h"
#include "readers/properties/property_parsing.h"
#include "readers/run_folder.h"

namespace osprey {
namespace {

std::vector<PropertyItem> ReadItems(PropertyContext context, const std::string& name) {
  const PropertyReader read = FindPropertyRule(context.type).read;
  if (!read) throw Error{Sprintf("%s: This kind of property file is not supported.", name)};
  std::vector<PropertyItem> items;
  try {
    items = read(context);
  } catch (const OfAnotherKind&) {
    throw;
  } catch (const Error& error) {
    if (std::string_view{error.what()}.starts_with(kCorruptFile)) throw;
    throw Error{Sprintf("%s\n%s", kCorruptFile, Placed(context.lines, error))};
  }
  if (items.empty()) throw Error{Sprintf("%s holds no curves.", name)};
  for (PropertyItem& item : items) {
    if (item.name.empty()) item.name = name;
  }
  return items;
}

// A file of another kind, such as a POSCAR kept as "POSCAR.lobster.spin_DOS", is refused as what its name said.
std::string WithWhatTheNameMade(const Error& refusal, const Path& path, PropertyType type) {
  const std::string why = WhatTheNameMade(path, type);
  return why.empty() ? std::string{refusal.what()} : Sprintf("%s\n%s", refusal.what(), why);
}

std::vector<PropertyItem> ReadFileItems(const Path& path, PropertyType type, const PropertyOptions& options,
                                        const molData& structure) {
  TextFileReader lines = OpenInputFile(path);
  try {
    return ReadItems({lines, type, options.variant, structure, options.progress}, ToUtf8(path.string()));
  } catch (const std::bad_alloc&) {
    throw Error{NeedsMoreMemory(path)};
  } catch (const OfAnotherKind& refusal) {
    throw OfAnotherKind{WithWhatTheNameMade(refusal, path, type)};
  } catch (const Error& refusal) {
    throw Error{WithWhatTheNameMade(refusal, path, type)};
  }
}

std::span<const PropertyItem> Attach(molData& record, std::vector<PropertyItem> items) {
  if (items.empty()) throw Error{"There are no curves to add."};
  SourceInfo& source = record.source;
  source.infoText += FindPropertyRule(items.front().type).typeName;
  source.propertyCode = static_cast<int>(items.front().type);
  source.dataKind.Set(Kind::Property);
  // Formats and property types share one range of numbers.
  if (source.formatCode == Format::None) source.formatCode = static_cast<Format>(source.propertyCode);
  std::ranges::move(items, std::back_inserter(record.properties));
  return std::span{record.properties}.last(items.size());
}

// The curves are of use without their structure, so a companion that is missing is passed over, and one that cannot
// be read is left out with its reason: the curves would otherwise lose its elements and cell unsaid.
molData CompanionStructure(const Path& path, PropertyType type, const PreferenceSet& preferences) {
  const std::string_view name = FindPropertyRule(type).companion;
  if (name.empty()) return {};
  const Path companion = path.parent_path() / name;
  try {
    return std::move(LoadFile(companion, preferences).front()->Current());
  } catch (const Error& refusal) {
    if (IsUsableFile(companion)) ShowMessage(Sprintf("%s is left out: %s", std::string{name}, refusal.what()));
    return {};
  }
}

}  // namespace

std::unique_ptr<OspreyMolecule> LoadPropertyFile(const Path& path, PropertyType type, const PreferenceSet& preferences,
                                                 const PropertyOptions& options) {
  molData record = CompanionStructure(path, type, preferences);
  Attach(record, ReadFileItems(path, type, options, record));
  record.source.fileName = std::filesystem::absolute(path);
  record.source.title = ToUtf8(path.string());
  return MakeDocument(std::move(record), preferences);
}

Documents LoadFileOfAnotherKind(const Path& path, const OfAnotherKind& refusal, const PreferenceSet& preferences,
                                const Progress& progress, const TrajectorySelection& selection) {
  try {
    return LoadFile(path, preferences, progress, selection);
  } catch (const LoadFailure& failure) {
    LoadFailure both{Sprintf("%s\n%s", failure.what(), refusal.what()), failure.title, failure.recentLines};
    both.unforeseen = failure.unforeseen;
    throw both;
  }
}

std::unique_ptr<OspreyMolecule> MakePropertyDocument(std::vector<PropertyItem> items,
                                                     const PreferenceSet& preferences) {
  molData record;
  record.source = {.fileName = ".", .title = "Intern Generiert"};
  Attach(record, std::move(items));
  return MakeDocument(std::move(record), preferences);
}

std::vector<PropertyItem> ReadPropertyText(const std::vector<std::string>& lines, PropertyType type,
                                           const std::string& name, const molData& structure) {
  TextFileReader reader = TextFileReader::FromLines(lines);
  return ReadItems({.lines = reader, .type = type, .structure = structure}, name);
}

std::span<const PropertyItem> LoadProperty(OspreyMolecule& document, const Path& path, PropertyType type,
                                           const PropertyOptions& options) {
  return AddProperties(document, ReadFileItems(path, type, options, document.Current()));
}

std::span<const PropertyItem> LoadPropertyFromText(OspreyMolecule& document, const std::vector<std::string>& lines,
                                                   PropertyType type, const std::string& name) {
  return AddProperties(document, ReadPropertyText(lines, type, name, document.Current()));
}

std::span<const PropertyItem> AddProperties(OspreyMolecule& document, std::vector<PropertyItem> items) {
  const std::span<const PropertyItem> added = Attach(document.Current(), std::move(items));
  document.Current().source.infoText += "New Property: " + added.front().name + "\n";
  return added;
}

}  // namespace osprey
