// Every command that writes a file, on a full disk and in a folder that cannot be written to.
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>

#include "gui/app_fixture.h"
#include "workspace/export_table.h"
#include "workspace/picture_format.h"

namespace osprey {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

// No file grows beyond a few bytes, so a write fails part of the way through.
class FullDisk {
 public:
  FullDisk() {
    getrlimit(RLIMIT_FSIZE, &limit_);
    const rlimit tiny{8, limit_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &tiny);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &limit_);
    std::signal(SIGXFSZ, handler_);
  }

 private:
  rlimit limit_{};
  sighandler_t handler_ = std::signal(SIGXFSZ, SIG_IGN);
};

// Holds for root too, whose right to pass over permissions is put aside.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(Path folder) : folder_{std::move(folder)} {
    fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::remove);
    syscall(SYS_capget, &header_, rights_.data());
    auto fewer = rights_;
    fewer[0].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
    syscall(SYS_capset, &header_, fewer.data());
  }
  ~ReadOnlyFolder() {
    syscall(SYS_capset, &header_, rights_.data());
    fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
  }

 private:
  Path folder_;
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> rights_{};
};

class FailedWrites : public AppTest {
 protected:
  // `write` must replace `file`, which is also the answer to a file dialog, when nothing hinders it. Then it tells
  // the user nothing, or what `report` holds.
  void ExpectNothingLost(const Path& file, const std::function<void()>& write, const std::string& report = "") {
    SCOPED_TRACE(file);
    const auto attempt = [&]<class Hindrance>(Hindrance&&) {
      user.messages.clear();
      user.paths = {file};
      write();
    };
    const auto entries = [&] { return std::set<Path>{fs::directory_iterator{file.parent_path()}, {}}; };
    WriteFileSafely(file, kOld);
    const std::set<Path> before = entries();

    attempt(FullDisk{});
    EXPECT_THAT(user.messages, ElementsAre(AllOf(HasSubstr(file.filename()), HasSubstr("File too large"))));
    attempt(ReadOnlyFolder{file.parent_path()});
    EXPECT_THAT(user.messages, ElementsAre(AllOf(HasSubstr(file.filename()), HasSubstr("Permission denied"))));
    EXPECT_EQ(ReadWholeFile(file), kOld);
    EXPECT_EQ(entries(), before);

    attempt(nullptr);
    if (report.empty()) {
      EXPECT_THAT(user.messages, ElementsAre());
    } else {
      EXPECT_THAT(user.messages, ElementsAre(HasSubstr(report)));
    }
    EXPECT_NE(ReadWholeFile(file), kOld);
  }

  static constexpr const char* kOld = "A day's work, longer than the disk has room for.\n";
};

TEST_F(FailedWrites, OfStructuresAndSettings) {
  Open("examples/rutile.cif");
  for (const char* name : {"saved.osp", "saved.xml"}) ExpectNothingLost(home / name, [&] { Send(Command::Save); });
  Open("examples/water.xyz");
  ExpectNothingLost(home / "view.scr", [&] { frame->Send(Command::SaveViewSettings); });
  Send(Command::ViewControl);
  ExpectNothingLost(home / "zoom.scr", [&] { Click(Window("Zoom"), "Save Settings"); });

  const Path folder = frame->preferenceStore().folder();
  ExpectNothingLost(folder / "defaults_pref", [&] {
    Send(Command::Preferences);
    ChooseMenu(Window("Preferences"), "Options", "Save");
  });
  ExpectNothingLost(folder / "osprey_atoms_pref", [&] {
    Send(Command::AtomPreferences);
    wxWindow& window = Window("Atom Preferences");
    ActivateRow(window, "Elements", kHydrogen);
    Click(window, "Accept Changes");
    Click(window, "Save");
  });
}

TEST_F(FailedWrites, OfExports) {
  Open("examples/rutile.cif");
  const auto expectOf = [&](Command command, const std::string& title) {
    Send(command);
    if (command != Command::ExportPovRay) Click(Window(title), "Apply");
    SCOPED_TRACE(title);
    ExpectNothingLost(home / "exported", [&] { Click(Window(title), "Save to File"); });
  };
  for (const ExportFormat& format : ExportFormats()) expectOf(format.command, std::string{format.title});
  expectOf(Command::ExportPovRay, "rutile.cif.pov Export");
  ExpectNothingLost(
      home / "kern.c4d", [&] { Send(Command::ExportCinema4d); }, "Written: " + (home / "kern.c4d").string());
}

TEST_F(FailedWrites, OfInputsForOtherPrograms) {
  const auto expectOf = [&](Command command, const std::string& title, const std::string& button, const Path& file,
                            const std::string& report = "") {
    MakeFolder(file.parent_path());
    Send(command);
    ExpectNothingLost(file, [&] { Click(Window(title), button); }, report);
  };
  Open("examples/water.xyz");
  expectOf(Command::GaussianModule, "Gaussian: ", "Save", home / "water.com");
  expectOf(Command::GamessModule, "Gamess: ", "Save", home / "water.inp");

  workspace().preferences().paths[PathKind::VaspPotentials] = home / "potentials";
  home.Write("potentials/Po/POTCAR", "Po\n");
  home.Write("INCAR", "ISMEAR = 2\n");
  Open(home.Write("POSCAR", "x\n1\n3 0 0\n0 3 0\n0 0 3\nPo\n1\nDirect\n0 0 0\n"));
  expectOf(Command::VaspModule, "VASP: ", "Save INCAR", home / "job/INCAR");
  user.confirms = true;  // to replace the INCAR just saved
  expectOf(Command::VaspModule, "VASP: ", "Save ALL", home / "job/POSCAR");
  expectOf(Command::PhononSetup, "Phononspectrum: ", "Save", home / "pcalc/O_0/POSCAR");

  Open("examples/rock_salt.cif");
  expectOf(Command::LmtoModule, "LMTO: ", "Save", home / "INIT");
  // The fields left empty are named once the input is written.
  expectOf(Command::CorvidSetup, "Corvid: ", "Build", home / "md.inp", "empty or no numbers");

  Open(home.Write("gulp/rutile.gin", "opti\ncell\n4.594 4.594 2.959 90 90 90\nfrac\nTi 0 0 0\nspace\n136\n"));
  Send(Command::GulpModule);
  Click(Window("GULP: "), "Make Inputfile");
  ExpectNothingLost(home / "gulp/rutile.gin", [&] { Click(Window("GULP: "), "Save"); });

  Open(home.Write("lobster/POSCAR", "x\n1\n3 0 0\n0 3 0\n0 0 3\nPo\n1\nDirect\n0 0 0\n"));
  Send(Command::LobsterModule);
  Tick(Window("LOBSTER: "), "forceEnergyRange (dont shift to Fermilevel)");  // more than the full disk takes
  ExpectNothingLost(
      home / "lobster/lobsterin", [&] { Click(Window("LOBSTER: "), "Save"); }, "Saved as ");
}

TEST_F(FailedWrites, OfTheDynamicsTrajectory) {
  Open("examples/water.xyz");
  Send(Command::Mechanics);
  user.completeDialog = [](wxDialog& dialog) { return FromWx(dialog.GetTitle()) == "Options"; };
  user.confirms = true;  // to replace the older file
  ExpectNothingLost(home / "untitled.traj", [&] { Click(Window("Mechanics: "), "Molecular Dynamics"); });
}

TEST_F(FailedWrites, OfPictures) {
  Open("examples/water.xyz");
  Send(Command::OpenSecondWindow);
  Window("wxOsprey Second Window").SetClientSize(100, 60);
  for (const PictureFormatInfo& info : kPictureFormats)
    ExpectNothingLost(home / info.extension, [&] { Send(info.command); });
  user.completeDialog = [](wxDialog&) { return true; };
  ExpectNothingLost(home / "printed.eps", [&] { Send(Command::Print); });
}

TEST_F(FailedWrites, OfPlots) {
  Open(home.Write("COHPCAR", "ESCALE\n2 1 2 -1 1 0\nAverage\nNo.1:O1->H2(0.96)\n-1 0 0 0 0\n1 0 -5 0 -6\n"));
  wxWindow& controls = Window("PropertyControl: ");
  Click(controls, "Show 1");
  for (const char* kind : {"EPS", "FIG", "XY", "Single JPEGs", "One JPEG", "Halvo-Mode"})
    ExpectNothingLost(home / kind, [&] { Choose(controls, "Export as...", kind); });
  for (const char* button : {"Save Prop", "Save Settings"})
    ExpectNothingLost(home / button, [&] { Click(controls, button); });
  for (const std::string words : {"save eps", "save jpeg", "write 1"}) {
    const Path script = home.Write("plot.scr", "prop " + words + " scripted\n");
    ExpectNothingLost(home / "scripted", [&] {
      frame->fileOpener().LoadScript(script);
      frame->fileOpener().RunPendingScripts();
    });
  }
}

}  // namespace
}  // namespace osprey
