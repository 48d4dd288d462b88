#include <gtk/gtk.h>

#include <random>

#include "base/text.h"
#include "gui/app_fixture.h"
#include "workspace/menu_state.h"

namespace osprey {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class MainWindow : public AppTest {
 protected:
  std::vector<wxMenuItem*> StructureEntries() const {
    constexpr int kFixedItems = 4;
    const wxMenuItemList& items = Item(Command::MoleculeInfo).GetMenu()->GetMenuItems();
    std::vector<wxMenuItem*> entries(items.begin(), items.end());
    return {entries.begin() + kFixedItems, entries.end()};
  }

  std::vector<std::string> TickedEntries() const {
    std::vector<std::string> labels;
    for (const wxMenuItem* item : StructureEntries()) {
      if (item->IsChecked()) labels.push_back(FromWx(item->GetItemLabelText()));
    }
    return labels;
  }
};

// The reader's notes in the information window: a line as long as most notes is shown whole, one longer than any
// window should be is broken at its blanks into lines that are, and no word is lost.
TEST_F(MainWindow, TheInformationWindowShowsEveryLineWhole) {
  WriteFileSafely("cut.xyz", "3\nwater\nO 0 0 0\nH 0 0 1\nH 0 1 0\n3\nsecond\nO 0 0 0\n");
  Open(std::filesystem::absolute("cut.xyz"));
  const std::string note = "The file ends inside step 2, which is left out.";
  const std::string longNote = "A note of many words, " + Join(std::vector<std::string>(20, "each of them read"), " ") + ".";
  record().source.infoText += longNote + "\n";
  ASSERT_THAT(record().source.infoText, HasSubstr(note));
  Send(Command::MoleculeInfo);
  const auto& area = Find<wxTextCtrl>(Window(record().source.title + " Info"), "Info");
  const std::string shown = FromWx(area.GetValue());
  int widest = 0;
  for (const std::string_view line : Split(shown, '\n')) {
    EXPECT_LE(line.size(), 90u) << line;
    widest = std::max(widest, area.GetTextExtent(ToWx(line)).x);
  }
  EXPECT_THAT(shown, HasSubstr(note));
  EXPECT_GE(area.GetClientSize().x, widest);
  std::string joined = shown;
  std::ranges::replace(joined, '\n', ' ');
  EXPECT_THAT(joined, HasSubstr(longNote));
}

// A closed structure's entry is the one taken away; a position before the entries or past the last takes none.
TEST_F(MainWindow, RemovesTheEntryOfTheClosedStructureOnly) {
  const std::string water = ReadWholeFile(SourcePath("examples/water.xyz"));
  const std::vector<std::string> paths{home.Write("a.xyz", water), home.Write("b.xyz", water),
                                       home.Write("c.xyz", water)};
  for (const std::string& path : paths) Open(path);
  const std::vector<wxMenuItem*> before = StructureEntries();
  for (const int position : {-1, 0, 3, 7}) {
    EXPECT_THROW(
        {
          try {
            frame->RemoveStructureMenuEntry(position);
          } catch (const Error& error) {
            EXPECT_STREQ(error.what(), "No Molecules to remove from Molecule Menu!");
            throw;
          }
        },
        Error);
    ASSERT_EQ(StructureEntries(), before);
  }

  ChooseItem(*before[1]);
  Send(Command::Close);
  EXPECT_THAT(StructureEntries(), ElementsAre(before[0], before[2]));
  EXPECT_EQ(FromWx(StructureEntries()[1]->GetItemLabelText()), paths[2]);
  EXPECT_THAT(user.messages, IsEmpty());
}

// Files dropped on the window reach it, and are not opened.
TEST_F(MainWindow, DroppedFilesAreTakenButNotOpened) {
  ASSERT_NE(frame->GetDropTarget(), nullptr);
  const wxString file = ToWx(home.Write("a.xyz", ReadWholeFile(SourcePath("examples/water.xyz"))).string());
  wxDropFilesEvent drop{wxEVT_DROP_FILES, 1, new wxString[1]{file}};
  frame->GetEventHandler()->ProcessEvent(drop);
  EXPECT_THAT(user.messages, ElementsAre("DROPDROP\n"));
  EXPECT_EQ(workspace().Count(), 0);
}

TEST_F(MainWindow, OpensSelectsAndClosesSeventyFilesWithBothViewsUp) {
  const std::string water = ReadWholeFile(SourcePath("examples/water.xyz"));
  frame->fileOpener().LoadModule(home.Write("m.gom", "module\ns(x)\n"));
  std::vector<std::string> paths;
  for (int number = 0; number < 70; ++number) {
    paths.push_back(home.Write(Sprintf("a&b_%d.xyz", number), water));
    Open(paths.back());
  }
  Send(Command::OpenSecondWindow);
  for (int position = 0; position < 70; ++position) {
    ChooseItem(*StructureEntries().at(position));
    ASSERT_EQ(record().source.fileName, paths[position]);
    ASSERT_THAT(TickedEntries(), ElementsAre(paths[position]));
    if (position % 7 == 0) Send(Command::MoleculeInfo);
  }
  std::mt19937 random{1};
  while (workspace().Count() > 0) {
    workspace().SetCurrentView(random() % 2 ? ViewId::Main : ViewId::Second);
    ChooseItem(*StructureEntries().at(random() % workspace().Count()));
    Send(Command::Close);
    ASSERT_EQ(std::ssize(StructureEntries()), workspace().Count());
    for (const ViewId view : {ViewId::Main, ViewId::Second}) {
      ASSERT_EQ(workspace().IndexOf(workspace().ShownIn(view)).has_value(), workspace().Count() > 0);
    }
  }
  EXPECT_EQ(frame->GetTitle(), "wxOsprey Version 2.1.8");
  EXPECT_EQ(frame->toolWindows().Find(Command::MoleculeInfo), nullptr);
  EXPECT_THAT(user.messages, IsEmpty());
}

TEST_F(MainWindow, AFailedOpeningLeavesTheShownStructureTicked) {
  const OspreyMolecule& water = Open("examples/water.xyz");
  user.paths = {home.Write("notes.txt", "nothing that\nis a structure\n")};
  Send(Command::Open);
  // One box: the reason above the lines at which reading stopped.
  EXPECT_THAT(user.messages, ElementsAre(AllOf(HasSubstr("Can't recognize"), HasSubstr("is a structure"))));
  EXPECT_EQ(workspace().Current(), &water);
  EXPECT_THAT(TickedEntries(), ElementsAre(HasSubstr("water.xyz")));

  // The lines of a picture hold NULs, which would leave the text area empty: they show as replacement characters.
  user.paths = {home.Write("picture.png", std::string{"\x89PNG\n\0\0\0\x01IHDR\0\0IEND\xae", 20})};
  Send(Command::Open);
  ASSERT_EQ(user.messages.size(), 2);
  EXPECT_THAT(user.messages[1], AllOf(HasSubstr("\uFFFD\uFFFD\uFFFD\uFFFDIHDR"), HasSubstr("IEND")));
  EXPECT_EQ(user.messages[1].find('\0'), std::string::npos);
}

TEST_F(MainWindow, ToolWindowsLeaveAndReturnWithTheirStructure) {
  Open("examples/water.xyz");
  Send(Command::MoleculeInfo);
  const wxWeakRef<wxWindow> info = &Window("water.xyz Info");
  EXPECT_EQ(Item(Command::MoleculeInfo).GetItemLabel(), "Hide Molecule Info");

  Open("examples/rutile.cif");
  EXPECT_FALSE(info->IsShown());
  EXPECT_EQ(Item(Command::MoleculeInfo).GetItemLabel(), "Show Molecule Info");
  Send(Command::Close);
  EXPECT_TRUE(info->IsShown());

  info->Close();
  EXPECT_EQ(Item(Command::MoleculeInfo).GetItemLabel(), "Show Molecule Info");
  Send(Command::MoleculeInfo);
  EXPECT_EQ(&Window("water.xyz Info"), info);
  Send(Command::Close);
  EXPECT_FALSE(info);
}

TEST_F(MainWindow, TheSecondWindowOpensBesideTheMainOneAndClosingOnlyHidesIt) {
  Open("examples/water.xyz");
  Send(Command::OpenSecondWindow);
  Pump();
  EXPECT_FALSE(Window("wxOsprey Second Window: water.xyz").GetScreenRect().Intersects(frame->GetScreenRect()));
  Open("examples/rutile.cif");
  EXPECT_EQ(frame->GetTitle(), "wxOsprey 2.1.8 water.xyz");
  Window("wxOsprey Second Window: rutile.cif").Close();
  Pump();
  EXPECT_FALSE(IsWindowShown("wxOsprey Second"));
  EXPECT_EQ(record().source.title, "water.xyz");
  Send(Command::OpenSecondWindow);
  EXPECT_TRUE(IsWindowShown("wxOsprey Second Window: water.xyz"));
  Pump();
  PressEscape(Window("wxOsprey Second Window: water.xyz"));
  // The frame hides the window when it next updates, which a busy machine may take more than one pass to reach.
  for (int pass = 0; pass < 5 && IsWindowShown("wxOsprey Second"); ++pass) Pump();
  EXPECT_FALSE(IsWindowShown("wxOsprey Second"));
  EXPECT_EQ(workspace().currentView(), ViewId::Main);
}

TEST_F(MainWindow, SavesAllOrOnlyTheVisibleAtomsAndUndoes) {
  OspreyMolecule& water = Open("examples/water.xyz");
  EXPECT_FALSE(Item(Command::Undo).IsEnabled());
  water.Change([](molData& changed) { changed.atoms[1].SwitchFrameFlags(AtomFlag::Shown, 0, false); });
  Send(Command::StyleSpacefill);
  user.paths = {home / "visible.osp", home / "all.xml"};
  Send(Command::Save);
  user.confirms = true;
  Send(Command::Save);
  ChooseItem(Item(Command::Undo));
  EXPECT_TRUE(record().atoms[1].IsShown(0));

  Send(Command::StyleLines);
  EXPECT_EQ(Open(home / "visible.osp").Current().atoms.size(), 2);
  EXPECT_EQ(Open(home / "all.xml").Current().atoms.size(), 3);
  EXPECT_EQ(record().source.formatCode, Format::NativeXml);
  EXPECT_TRUE(Item(Command::StyleSpacefill).IsChecked());
  EXPECT_FALSE(Item(Command::StyleLines).IsChecked());
}

// Saved under a name, a new structure is called so at once, in the window's title and in the Molecule menu.
TEST_F(MainWindow, ASavedStructureTakesTheNameOfItsFile) {
  Send(Command::NewMolecule);
  ASSERT_EQ(record().source.title, "New");
  record().AddAtom(8, {});
  user.paths = {home / "made.osp"};
  Send(Command::Save);
  EXPECT_EQ(record().source.title, "made.osp");
  EXPECT_EQ(workspace().MenuLabel(0), (home / "made.osp").string());
  Pump();
  EXPECT_TRUE(frame->GetTitle().EndsWith(" made.osp")) << frame->GetTitle();
  EXPECT_EQ(Open(home / "made.osp").Current().source.title, "made.osp");
}

TEST_F(MainWindow, MergesWithTheStructureChosenInTheDialog) {
  Open("examples/benzene.mol");
  const OspreyMolecule& water = Open("examples/water.xyz");
  user.completeDialog = [](wxDialog&) { return true; };
  Send(Command::MergeWith);
  EXPECT_FALSE(Item(Command::MergeCoordSys).IsEnabled());

  user.completeDialog = [](wxDialog& dialog) { return Choose(dialog, "Please Select:", "benzene.mol"), true; };
  Send(Command::MergeWith);
  EXPECT_EQ(water.records.size(), 2);
  ChooseItem(Item(Command::MergeCoordSys));
  EXPECT_EQ(record().atoms.size(), 15);
  EXPECT_THAT(TickedEntries(), ElementsAre("MergedMolecule"));
}

// Each shortcut is one item's: Copy and Undo show none of the toolkit's own (Copy's would be New Crystal's Ctrl+C).
// Generic Output opens only once it has modules.
TEST_F(MainWindow, ShortcutsAreTheTablesAndGenericOutputWaitsForModules) {
  const auto shortcuts = [&](Command command) {
    GList* closures = gtk_widget_list_accel_closures(Item(command).GetMenuItem());
    const guint count = g_list_length(closures);
    g_list_free(closures);
    return count;
  };
  EXPECT_EQ(shortcuts(Command::Copy), 0);
  EXPECT_EQ(shortcuts(Command::Undo), 0);
  EXPECT_GT(shortcuts(Command::NewCrystal), 0);
  EXPECT_GT(shortcuts(Command::ViewControl), 0);

  Open("examples/water.xyz");
  const wxMenuItem& modules =
      *frame->GetMenuBar()->FindItem(frame->GetMenuBar()->FindMenuItem("Export", "Generic Output"));
  EXPECT_FALSE(modules.IsEnabled());
  frame->fileOpener().LoadModule(home.Write("m.gom", "module\ns(x)\n"));
  workspace().Notify(Notice::Changed, workspace().Current());
  Pump();
  EXPECT_TRUE(modules.IsEnabled());
}

// Chemistry > Spektra > IR draws the stick spectrum of modes that carry the file's infrared intensities, a line a mode
// at its frequency as high as its intensity; UV/VIS has no window yet and stays disabled where the data exist.
TEST_F(MainWindow, TheInfraredSpectrumOfARunIsDrawnFromItsIntensities) {
  Open("examples/water.xyz");
  EXPECT_FALSE(Item(Command::Infrared).IsEnabled());
  record().excitedStates.push_back({});
  workspace().Notify(Notice::Changed, workspace().Current());
  Pump();
  ASSERT_TRUE(MenuAllows(workspace(), Command::UvVis));
  EXPECT_FALSE(Item(Command::UvVis).IsEnabled());

  Open(FixturePath("molecular") / "gamess_us.out");
  ASSERT_TRUE(Item(Command::Infrared).IsEnabled());
  const VibrationSet& set = record().vibrations.at(0);
  Send(Command::Infrared);
  const PropertyItem& item = workspace().propertyBook.pages.back().item;
  EXPECT_EQ(item.name, "IR");
  // The run's imaginary mode (12.50 I) has no place on the axis; the title counts it, the axis names the unit.
  EXPECT_EQ(item.title, "IR-Spectra (1 imaginary mode left out)");
  EXPECT_EQ(item.yLabel, "IR Intensity (D^2/amu A^2)");
  const PropertySeries& lines = item.record.dataSets.at(0).series.at(0);
  for (const VibrationMode& mode : set.modes) {
    const auto at = std::ranges::find(lines.x, mode.frequency * set.factors.toWavenumber);
    if (mode.frequency < 0) {
      EXPECT_EQ(at, lines.x.end()) << mode.frequency;
      continue;
    }
    ASSERT_NE(at, lines.x.end()) << mode.frequency;
    EXPECT_EQ(lines.y[at - lines.x.begin()], mode.intensity);
  }
}

TEST_F(MainWindow, MergeMoleculesLeavesTheFirstStructureReadyToMerge) {
  const OspreyMolecule& benzene = Open("examples/benzene.mol");
  Open("examples/water.xyz");
  Send(Command::MergeMolecules);
  EXPECT_EQ(benzene.records.size(), 2);
  workspace().SelectStructure(0);
  ChooseItem(Item(Command::MergeCoordSys));
  EXPECT_EQ(record().atoms.size(), 15);
}

// The view menu's switches act on the record shown, or with "Apply To All" on every record of the structure.
TEST_F(MainWindow, ApplyToAllSendsTheViewSwitchesToEveryRecord) {
  Open("examples/benzene.mol");
  OspreyMolecule& water = Open("examples/water.xyz");
  user.completeDialog = [](wxDialog& dialog) { return Choose(dialog, "Please Select:", "benzene.mol"), true; };
  Send(Command::MergeWith);
  ASSERT_EQ(water.records.size(), 2);
  const auto solid = [&] {
    return std::vector{water.records[0].display.solidFaces, water.records[1].display.solidFaces};
  };
  const auto perspective = [&] {
    return std::vector{water.records[0].view.perspective, water.records[1].view.perspective};
  };
  const auto fine = [&] {
    return std::vector{water.records[0].display.fineSpheres, water.records[1].display.fineSpheres};
  };
  ASSERT_EQ(&water.Current(), &water.records[0]);
  Send(Command::Solid);
  ASSERT_THAT(solid(), ElementsAre(true, true));

  Send(Command::Wireframe);
  EXPECT_THAT(solid(), ElementsAre(false, true));
  Send(Command::ApplyToAll);
  EXPECT_TRUE(water.applyToAll);
  EXPECT_THAT(solid(), ElementsAre(false, false)) << "turning it on hands the shown record's switches on";
  Send(Command::Orthographic);
  EXPECT_THAT(perspective(), ElementsAre(false, false));
  const bool wasFine = water.records[0].display.fineSpheres;
  Send(Command::HighResolution);
  EXPECT_THAT(fine(), ElementsAre(!wasFine, !wasFine));

  Send(Command::ApplyToAll);
  Send(Command::Perspective);
  EXPECT_THAT(perspective(), ElementsAre(true, false));
}

TEST_F(MainWindow, WritesEveryPictureFormatWhateverTheExtension) {
  Open("examples/water.xyz");
  Send(Command::OpenSecondWindow);
  wxWindow& second = Window("wxOsprey Second Window");
  second.SetClientSize(101, 62);
  user.colours = {Colour::FromBytes(255, 128, 0)};
  Send(Command::BackgroundColour);
  const std::map<PictureFormat, std::string> beginnings{
      {PictureFormat::Png, "\x89PNG"}, {PictureFormat::Tiff, "II*"},  {PictureFormat::Jpeg, "\xFF\xD8"},
      {PictureFormat::Bmp, "BM"},      {PictureFormat::Gif, "GIF8"},  {PictureFormat::Pcx, "\x0A\x05"},
      {PictureFormat::Pnm, "P6"},      {PictureFormat::Xpm, "/* XPM"}};
  for (const PictureFormatInfo& info : kPictureFormats) {
    SCOPED_TRACE(info.extension);
    user.paths = {home / "picture"};
    Send(info.command);
    EXPECT_TRUE(ReadWholeFile(home / "picture").starts_with(beginnings.at(info.format)));
    const wxImage image{ToWx((home / "picture").string())};
    ASSERT_EQ(image.GetSize(), wxSize(400, 240));
    EXPECT_NEAR(image.GetRed(image.GetWidth() - 1, 0), 255, 8);
    EXPECT_NEAR(image.GetGreen(image.GetWidth() - 1, 0), 128, 8);
  }
  EXPECT_EQ(second.GetClientSize(), wxSize(101, 62));
  EXPECT_THAT(user.messages, IsEmpty());

  user.paths = {home / "no folder/picture.png"};
  Send(Command::PicturePng);
  EXPECT_THAT(user.messages, ElementsAre(HasSubstr("picture.png")));
}

TEST(PlaceDialogInDisplay, TakesTheSideWithMoreRoomAndStaysInside) {
  const wxRect display{0, 0, 1920, 1080};
  const struct {
    wxPoint frame;
    wxSize dialog;
    wxPoint expected;
  } cases[]{{{100, 50}, {400, 300}, {900, 50}},  {{1000, 50}, {400, 300}, {600, 50}},
            {{100, 50}, {1200, 300}, {720, 50}}, {{100, 900}, {400, 300}, {900, 780}},
            {{-20, 50}, {400, 300}, {0, 50}},    {{100, 50}, {400, 1200}, {900, 0}}};
  for (const auto& each : cases) {
    EXPECT_EQ(PlaceDialogInDisplay(display, {each.frame, wxSize{800, 600}}, each.dialog), each.expected);
  }
}

TEST(StepPastShownWindows, LeavesEachTitleInSightAndStaysInside) {
  const wxRect display{0, 0, 1280, 800};
  const wxSize dialog{400, 300};
  EXPECT_EQ(StepPastShownWindows({800, 0}, {{0, 0}, {700, 400}}, display, dialog), wxPoint(800, 0));
  EXPECT_EQ(StepPastShownWindows({800, 0}, {{805, 4}, {830, 30}, {0, 0}}, display, dialog), wxPoint(860, 60));
  EXPECT_EQ(StepPastShownWindows({870, 0}, {{870, 0}, {900, 30}}, display, dialog), wxPoint(870, 0))
      << "no step leaves the display";
}

TEST(PlaceBesideShownWindows, TakesTheNearestFreePlaceAndCoversNoWindow) {
  const wxRect display{0, 0, 1280, 800};
  const wxRect frame{0, 0, 802, 625};
  const wxSize dialog{400, 300};
  // Alone beside the frame, the dialog stands where the frame's rule puts it.
  EXPECT_EQ(PlaceBesideShownWindows({802, 0}, {frame}, display, dialog), wxPoint(802, 0));
  // A second one goes below the first, a third beside them; on a smaller display it covers as little as it can.
  const wxRect first{{804, 0}, dialog};
  EXPECT_EQ(PlaceBesideShownWindows({802, 0}, {frame, first}, display, dialog), wxPoint(802, 302));
  const wxRect second{{802, 302}, dialog};
  const wxRect large{0, 0, 1920, 1080};
  const wxPoint third = PlaceBesideShownWindows({802, 0}, {frame, first, second}, large, dialog);
  const wxRect placed{third, dialog};
  EXPECT_TRUE(large.Contains(placed));
  for (const wxRect& other : {frame, first, second}) EXPECT_FALSE(other.Intersects(placed)) << third.x << "," << third.y;
  const auto covered = [&](const wxPoint& place) {
    int area = 0;
    for (const wxRect& other : {frame, first, second}) {
      const wxRect common = other.Intersect({place, dialog});
      if (!common.IsEmpty()) area += common.width * common.height;
    }
    return area;
  };
  const wxPoint crowded = PlaceBesideShownWindows({802, 0}, {frame, first, second}, display, dialog);
  EXPECT_TRUE(display.Contains(wxRect{crowded, dialog}));
  EXPECT_LT(covered(crowded), covered({802, 0}) / 2);
  // Over a window that fills the display, the dialog leaves its title bar free.
  const wxRect whole{display};
  EXPECT_GE(PlaceBesideShownWindows({802, 0}, {whole}, display, dialog).y, 30);
}

}  // namespace
}  // namespace osprey
