// What opening files and running scripts need of the windows. The main frame provides it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/files.h"
#include "workspace/picture_format.h"

namespace osprey {

class OspreyMolecule;
struct GomEntry;

class WorkspaceHost {
 public:
  virtual void RunWithProgress(const std::string& title, const std::function<void(const Progress&)>& work) = 0;
  // Why a file was refused, with the lines at which its reading stopped: one box.
  virtual void ShowRecentLines(const std::string& title, const std::string& reason,
                               const std::vector<std::string>& lines) = 0;

  virtual void Print(std::string_view text) = 0;  // on standard output
  virtual void SavePicture(OspreyMolecule& document, const Path& path, PictureFormat format) = 0;
  virtual void SaveGenericOutput(const GomEntry& module) = 0;
  // A script line that drives a window: why the window passed it over, empty when it took effect. Nothing when no
  // window knows its first word.
  virtual std::optional<std::string> RunWindowLine(std::string_view word, std::string_view rest) = 0;
  virtual void Quit() = 0;

 protected:
  ~WorkspaceHost() = default;
};

}  // namespace osprey
