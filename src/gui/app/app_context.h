// What a command, a view or a script line can reach of the running application.
#pragma once

#include "base/files.h"
#include "workspace/command.h"
#include "workspace/picture_format.h"
#include "workspace/workspace.h"

class wxWindow;

namespace osprey {

class FileOpener;
class PreferenceStore;
class ToolWindows;

class AppContext {
 public:
  virtual Workspace& workspace() = 0;
  virtual PreferenceStore& preferenceStore() = 0;
  virtual FileOpener& fileOpener() = 0;
  virtual ToolWindows& toolWindows() = 0;
  virtual wxWindow* window() = 0;  // the parent for dialogs
  virtual bool IsBatchRun() const = 0;

  // Does what choosing the command from a menu does, which is nothing while it is disabled.
  virtual void Send(Command command) = 0;
  virtual bool IsAvailable(Command command) = 0;

  // These report their own failure, and run the queued scripts after a success.
  virtual bool OpenFile(const Path& path) = 0;
  virtual bool OpenPropertyFile(const Path& path) = 0;  // into the current structure, if there is one

  // The size of the current view in pixels.
  virtual ViewSize CurrentViewSize() const = 0;
  // Writes the document as the current view would show it. Throws on failure.
  virtual void SavePicture(OspreyMolecule& document, const Path& path, PictureFormat format) = 0;
  // The context menu of the current view, at the pointer.
  virtual void PopUpViewMenu(wxWindow& view) = 0;

 protected:
  ~AppContext() = default;
};

}  // namespace osprey
