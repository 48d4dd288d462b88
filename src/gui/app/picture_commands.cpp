// Export > Pictures.
#include "gui/app/features.h"
#include "gui/app/frame_commands.h"

namespace osprey {
namespace {

void OnSavePictureMenu(AppContext& app, const PictureFormatInfo& info) {
  const std::string extension{info.extension};
  const SourceInfo& source = app.workspace().CurrentRecord()->source;
  const std::string name = source.fileName.empty() ? source.title : source.fileName.string();
  const auto path = AskFileToSave(
      app.window(),
      {.title = "Save " + extension + " image", .wildcard = "*." + extension, .suggestion = name + "." + extension});
  if (!path) return;
  const wxBusyCursor busy;
  app.SavePicture(*app.workspace().Current(), *path, info.format);
}

}  // namespace

void RegisterPictureCommands(Features& features) {
  for (const PictureFormatInfo& info : kPictureFormats) {
    features.commands.Add({info.command, [&info](AppContext& app) { OnSavePictureMenu(app, info); }});
  }
}

}  // namespace osprey
