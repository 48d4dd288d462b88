#include "gui/app_fixture.h"
#include "gui/export/gulp_potential_editor.h"

namespace osprey {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// The window starts from the job that the reader kept, not from the file, which is gone by then.
TEST_F(AppTest, GulpWindowStartsFromTheReadJobAndGuessesCharges) {
  const Path file = home.Write("rutile.gin",
                               "single conp\ncell\n4.594 4.594 2.959 90 90 90\nfractional\n"
                               "Ti core 0.0 0.0 0.0 2.196\nO core 0.3053 0.3053 0.0 -1.098\nspace\n136\n"
                               "output xyz final\n");
  Open(file);
  std::filesystem::remove(file);
  Send(Command::GulpModule);
  wxTopLevelWindow& window = Window("GULP");
  Click(window, "Make Inputfile");
  const std::string input = TextOf(window);
  EXPECT_TRUE(input.starts_with("single \n\n")) << input;
  EXPECT_THAT(input, HasSubstr("\noutput xyz final\n"));
  EXPECT_THAT(input, HasSubstr("Ti core 0.000000 0.000000 0.000000 2.196 "));

  Click(window, "Guess Charges");
  Click(window, "Make Inputfile");
  const std::string guessed = TextOf(window);
  EXPECT_THAT(guessed, HasSubstr("Ti core 0.000000 0.000000 0.000000 4.0 "));
  EXPECT_THAT(guessed, HasSubstr("O core 0.305300 0.305300 0.000000 -2.0 "));
  EXPECT_THAT(guessed, Not(HasSubstr("2.196")));
}

// The Elements page: one row for each listed atom, whose charge is typed and whose species comes from a library.
TEST_F(AppTest, GulpElementsPageGivesAnAtomALibrarySpecies) {
  home.Write("libs/oxides.lib", "species\nTi core 2.196\nO_O2-  core -2.0\nO shel -2.86902\n\nbuck\n");
  home.Write("libs/notes.txt", "not a library");
  workspace().preferences().paths[PathKind::GulpLib] = (home / "libs").string();
  Open(home.Write("rutile.gin", "opti conp\ncell\n4.594 4.594 2.959 90 90 90\nfractional\n"
                                "Ti core 0.0 0.0 0.0 2.196\nO core 0.3053 0.3053 0.0 -1.098\nspace\n136\n"));
  Send(Command::GulpModule);
  wxTopLevelWindow& window = Window("GULP");
  EXPECT_EQ(Find<TableView>(window, "GULP atoms").GetItemCount(), 2);  // the asymmetric unit, not the cell

  ActivateRow(window, "GULP atoms", 1);
  EXPECT_THAT(user.messages.back(), HasSubstr("select first a suitable library"));
  Choose(window, "Library to use: ", "oxides");
  user.completeDialog = [](wxDialog& chooser) {
    Choose(chooser, "Species", "O_O2-  core -2.0");
    return true;
  };
  ActivateRow(window, "GULP atoms", 1);
  Type(window, "Charge:", "-1.1");
  Click(window, "Make Inputfile");
  const std::string input = TextOf(window);
  EXPECT_THAT(input, HasSubstr("O core 0.305300 0.305300 0.000000 -1.1 "));
  EXPECT_THAT(input, HasSubstr("Species\nO core -2.0 O_O2-\n"));

  Click(window, "Guess Types");  // the first line of each element
  Click(window, "Make Inputfile");
  EXPECT_THAT(TextOf(window), HasSubstr("Species\nTi core 2.196 Ti\nO core -2.0 O_O2-\n"));
}

// The potential editor composes the potential from its fields and options; the window lists it and writes its line.
TEST_F(AppTest, GulpPotentialEditorComposesAPotential) {
  Open(home.Write("rutile.gin", "opti conp\ncell\n4.594 4.594 2.959 90 90 90\nfractional\n"
                                "Ti core 0.0 0.0 0.0 2.196\nO core 0.3053 0.3053 0.0 -1.098\nspace\n136\n"));
  Send(Command::GulpModule);
  wxTopLevelWindow& window = Window("GULP");
  // The kinds as the lists name them; the editor of one that no line carries says so.
  const auto entries = [&](const std::string& label) {
    std::vector<std::string> texts;
    for (const wxString& text : Find<wxChoice>(window, label).GetStrings()) texts.push_back(text.utf8_string());
    return texts;
  };
  EXPECT_THAT(entries("1 body:"),
              ElementsAre("spring", "bond order self energy", "breathing shell model", "cosh-spring", "uff1"));
  EXPECT_THAT(entries("3 body:"),
              ElementsAre("three body", "exponential", "stilling-weber three body", "hydrogen-bond", "uff3"));
  EXPECT_THAT(entries("4 body:"), ElementsAre("torsion", "uff4"));
  Choose(window, "2 body:", "buckingham");
  Choose(window, "Atom Type 1:", "Ti/core");
  Click(window, "for new 2 body interaction");  // type 2 is "not selected"
  EXPECT_THAT(user.messages.back(), HasSubstr("Please select Atom Type 1 and 2"));
  EXPECT_FALSE(IsWindowShown("Potential Input"));

  Choose(window, "Atom Type 2:", "O/core");
  Click(window, "for new 2 body interaction");
  wxTopLevelWindow& editor = Window("Potential Input");
  EXPECT_FALSE(Find<wxButton>(editor, "Accept").IsEnabled());  // A, rho and C are required
  // The cutoffs start empty, and the inner one closed until there is an outer one.
  EXPECT_EQ(Find<wxTextCtrl>(editor, "outer cutoff (Angs):").GetValue(), "");
  EXPECT_EQ(Find<wxTextCtrl>(editor, "inner cutoff (Angs):").GetValue(), "");
  EXPECT_FALSE(Find<wxTextCtrl>(editor, "inner cutoff (Angs):").IsEnabled());
  Type(editor, "Parameter A (energy):", "2549.4");
  Type(editor, "Parameter rho (Angs):", "0.2989");
  Type(editor, "Parameter C (energy*Angs**6):", "0");
  Type(editor, "outer cutoff (Angs):", "12");
  Choose(editor, "Energy Units for Potential:", "kcal");
  Choose(editor, "Bonds:", "Potential only between bonded atoms");

  // The atom types are those chosen when the potential is accepted; one that is not chosen then is refused.
  Choose(window, "Atom Type 2:", "not selected");
  Click(editor, "Accept");
  Pump();
  EXPECT_THAT(user.messages.back(), HasSubstr("Please select Atom Type 1 and 2"));
  EXPECT_TRUE(IsWindowShown("Potential Input"));
  EXPECT_EQ(Find<wxListBox>(window, "Potential").GetCount(), 0u);
  Choose(window, "Atom Type 1:", "O/core");
  Choose(window, "Atom Type 2:", "Ti/core");
  Click(editor, "Accept");
  Pump();
  EXPECT_FALSE(IsWindowShown("Potential Input"));
  EXPECT_EQ(Find<wxListBox>(window, "Potential").GetString(0), "buckingham O/core Ti/core");

  Click(window, "Make Inputfile");
  EXPECT_THAT(TextOf(window), HasSubstr("\nbuckingham bond kcal\nO core Ti core 2549.400000 0.298900 0.000000 12.000000\n"));
}

// An accepted form's record: the cutoffs, then the markers, then every parameter in its place, empty where left so.
TEST_F(AppTest, GulpPotentialRecordsKeepEveryValueInItsPlace) {
  struct Case {
    int body, kind;
    std::string variant;  // empty: the first
    bool ticked;
    std::vector<std::string> head;  // the values before the parameters
    int valueCount;
    std::vector<int> options;
  };
  const Case cases[] = {
      {2, 1, "", false, {"", "10"}, 2, {2, 1}},  // Coulomb: no units, a bond scope as chosen; no inner cutoff
      {3, 0, "vessal", false, {"", "10", "2 CH"}, 12, {3, 2, 2, 1}},
      {4, 0, "esff", true, {"1 CH", "1 CB"}, 7, {3, 2, 2, 1}},  // torsion: no cutoffs
  };
  for (const Case& test : cases) {
    const GulpPotentialKind& kind = GulpKindOf(test.body, test.kind);
    SCOPED_TRACE(std::string{kind.keyword});
    const std::vector<std::string> types{"Si core", "O core", "O shel", "H core"};
    std::optional<GulpPotential> accepted;
    OpenGulpPotentialEditor(
        frame, kind, [&] { return std::vector<std::string>(types.begin(), types.begin() + test.body); },
        [&](GulpPotential potential) { accepted = std::move(potential); });
    wxTopLevelWindow& editor = Window("Potential Input");
    if (kind.hasCutoffs) Type(editor, "outer cutoff (Angs):", "10");
    if (!test.variant.empty()) Choose(editor, "Variant:", test.variant);
    if (test.ticked) Tick(editor, std::string{kind.checkLabel});
    std::vector<std::string> values = test.head;
    const int variant = test.variant.empty() ? 0 : static_cast<int>(std::ranges::find(kind.variants, test.variant) -
                                                                    kind.variants.begin());
    const GulpFormRules rules = GulpFormRulesOf(kind, variant, test.ticked);
    for (std::size_t i = 0; i < kind.parameters.size(); ++i) {
      values.push_back(rules.required[i] ? std::to_string(i + 1) : "");
      if (rules.required[i]) Type(editor, std::string{kind.parameters[i].label} + ":", values.back());
    }
    if (kind.HasOption(GulpPotentialOption::EnergyUnits)) Choose(editor, "Energy Units for Potential:", "kJ/mol");
    Choose(editor, "Bonds:", "Potential only between bonded atoms");
    Click(editor, "Accept");
    Pump();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->bodyCount, test.body);
    EXPECT_EQ(accepted->kindIndex, test.kind);
    EXPECT_EQ(accepted->values, values);
    EXPECT_EQ(accepted->valueCount, test.valueCount);
    EXPECT_EQ(accepted->options, test.options);
    EXPECT_EQ(accepted->atomTypes, std::vector<std::string>(types.begin(), types.begin() + test.body));
  }
}

// What a form must hold before it is accepted: every value that its GULP line writes as typed, the fields of the
// chosen variant only, and cutoffs in order. An empty value there would shift the numbers after it.
TEST(GulpPotentialEditor, RequiredValuesFollowTheVariant) {
  struct Case {
    int body, kind;
    std::vector<std::string> values;  // cutoffs, markers, parameters
    const char* problem;              // "" when the form is complete
  };
  const Case cases[] = {
      {1, 0, {"15", ""}, "Parameter K4 is required."},  // spring: K4 too
      {1, 2, {"0 CH", "10", "1.2", ""}, ""},            // bsm harmonic has no rho
      {1, 2, {"1 CH", "10", "1.2", ""}, "Parameter rho is required."},
      {1, 2, {"0 CH", "", "1.2", ""}, "Parameter K is required."},
      {2, 2, {"12", "10", "1", "0.3", "0"}, "The inner cutoff must not exceed the outer one."},
      {2, 2, {"10", "10", "1", "0.3", "0"}, ""},
      {2, 2, {"5", "0", "1", "0.3", "0"}, ""},  // no outer cutoff: the inner one is not read
      {2, 6, {"0", "10", "0 CB", "1", "2", "3", ""}, ""},
      {2, 6, {"0", "10", "1 CB", "1", "2", "3", ""}, "Parameter Q is required."},
      {3, 0, {"0", "10", "0 CH", "1", "", "", "109", "", "", "", "", "", ""}, "Parameter rmax13 is required."},
      {3, 0, {"0", "10", "0 CH", "1", "", "", "109", "", "", "1.8", "", "3.2", ""}, ""},
      {3, 0, {"0", "", "0 CH", "1", "", "", "109", "", "", "1.8", "", "3.2", ""}, "The outer cutoff is required."},
      {3, 0, {"0", "10", "1 CH", "1", "", "", "109", "0.3", "", "1.8", "", "3.2", ""}, "rho2 is required."},
      {3, 0, {"0", "", "3 CH", "1", "", "", "109", "", "", "", "", "", ""}, ""},  // cosine: K and theta0
      {3, 1, {"0", "10", "", "", "", "", "", "", "", ""}, "Parameter K is required."},
      {3, 2, {"0", "10", "0 CB", "1", "109", "0.3", "0.3", "1.8", "", "3.2", "", ""}, ""},
      {3, 2, {"0", "10", "0 CB", "1", "109", "0.3", "", "1.8", "", "3.2", "", ""}, "Parameter rho2 is required."},
      {3, 2, {"0", "10", "1 CB", "1", "109", "0.3", "0.3", "1.8", "", "3.2", "", ""}, "Parameter Q is required."},
      {4, 0, {"0 CH", "0 CB", "1", "3", "", "2", "2", "2", "2"}, "Parameter phi0(K2 in esff) is required."},
      {4, 0, {"0 CH", "0 CB", "1", "3", "0", "2", "2", "2", "2"}, ""},
      {2, 1, {"0", "10"}, ""},  // Coulomb: nothing to fill but the cutoff
      {2, 1, {"", ""}, "The outer cutoff is required."},
      {2, 1, {"", "0"}, "The outer cutoff is required."},
      // Typed text that is no number would reach the input as 0 or as a word GULP cannot read; a decimal comma and
      // a fraction are numbers, and a closed field is not read.
      {2, 0, {"0", "10", "12", "6", "abc", "3.4"}, "Parameter epsilon is no number: \"abc\"."},
      {2, 2, {"0", "1O", "1", "0.3", "0"}, "The outer cutoff is no number: \"1O\"."},
      {2, 2, {"x", "10", "1", "0.3", "0"}, "The inner cutoff is no number: \"x\"."},
      {2, 2, {"x", "0", "1", "0.3", "0"}, ""},
      {2, 5, {"0", "10", "1,5", "0", "20", "1/3", "2/0"}, "Parameter K4 is no number: \"2/0\"."},
      {2, 5, {"0", "10", "1,5", "0", "20", "1/3", " 4 "}, ""},
      {1, 2, {"0 CH", "10", "1.2", "n/a"}, ""},
      {1, 4, std::vector<std::string>(10, "1"), "This kind of potential is not written to a GULP input."},  // uff1
      {3, 3, {}, "This kind of potential is not written to a GULP input."},  // hydrogen-bond: no form
  };
  for (const Case& test : cases) {
    const GulpPotentialKind& kind = GulpKindOf(test.body, test.kind);
    const std::optional<std::string> problem = GulpPotentialProblem(kind, {test.body, test.kind, 0, test.values});
    EXPECT_EQ(problem.value_or(""), test.problem) << kind.keyword << " " << testing::PrintToString(test.values);
  }
}

// The editor closes the fields that the chosen variant does not use, and the inner cutoff without an outer one.
TEST_F(AppTest, GulpPotentialEditorClosesUnusedFields) {
  const auto open = [&](int body, int kind) -> wxTopLevelWindow& {
    OpenGulpPotentialEditor(
        frame, GulpKindOf(body, kind), [body] { return std::vector<std::string>(body, "Si core"); },
        [](GulpPotential) {});
    return Window("Potential Input");
  };
  wxTopLevelWindow& bsm = open(1, 2);
  EXPECT_FALSE(Find<wxTextCtrl>(bsm, "Parameter rho (Angs**-1):").IsEnabled());
  Choose(bsm, "Variant:", "exponential");
  EXPECT_TRUE(Find<wxTextCtrl>(bsm, "Parameter rho (Angs**-1):").IsEnabled());
  bsm.Destroy();
  Pump();

  wxTopLevelWindow& sw3 = open(3, 2);
  EXPECT_FALSE(Find<wxTextCtrl>(sw3, "Parameter Q (a.u.):").IsEnabled());
  Tick(sw3, "Jiang/Brown Variant");
  EXPECT_TRUE(Find<wxTextCtrl>(sw3, "Parameter Q (a.u.):").IsEnabled());
  EXPECT_FALSE(Find<wxTextCtrl>(sw3, "inner cutoff (Angs):").IsEnabled());
  Type(sw3, "outer cutoff (Angs):", "3");
  EXPECT_TRUE(Find<wxTextCtrl>(sw3, "inner cutoff (Angs):").IsEnabled());
  Type(sw3, "outer cutoff (Angs):", "0");
  EXPECT_FALSE(Find<wxTextCtrl>(sw3, "inner cutoff (Angs):").IsEnabled());
  sw3.Destroy();
  Pump();
}

// On a screen of 1280 x 800 the windows stand whole, and are low enough to leave room for a title bar and a panel.
TEST_F(AppTest, GulpAndLobsterWindowsFitASmallScreen) {
  const wxRect screen{0, 0, 1280, 800};
  const auto expectInside = [&](wxTopLevelWindow& window) {
    const wxRect shown = window.GetScreenRect();
    EXPECT_TRUE(screen.Contains(shown)) << window.GetTitle() << ": " << shown.x << "," << shown.y << " "
                                        << shown.width << "x" << shown.height;
    EXPECT_LE(shown.height, 800 - 120) << window.GetTitle();  // room for a title bar and a panel
  };
  Open(home.Write("lobster/POSCAR", "x\n1\n3 0 0\n0 3 0\n0 0 3\nPo\n1\nDirect\n0 0 0\n"));
  Send(Command::LobsterModule);
  expectInside(Window("LOBSTER"));
  Window("LOBSTER").Hide();
  Send(Command::GulpModule);
  wxTopLevelWindow& gulp = Window("GULP");
  expectInside(gulp);
  // The editor of the potential with the most fields.
  Choose(gulp, "3 body:", "three body");
  for (const char* type : {"Atom Type 1:", "Atom Type 2:", "Atom Type 3:"}) Choose(gulp, type, "Po/core");
  Click(gulp, "for new 3 body interaction");
  expectInside(Window("Potential Input"));
}

// The dynamics and optimiser pages follow the job type, and what they and the check boxes hold reaches no input.
// A structure of another program has no GULP job: the window starts at a single point, its pages in their order. A
// library folder that cannot be read is reported, and none is offered.
TEST_F(AppTest, GulpWindowOfAnotherFormatStartsAsASinglePoint) {
  Open(home.Write("water.xyz", "3\n\nO 0 0 0\nH 0.96 0 0\nH -0.24 0.93 0\n"));
  workspace().preferences().paths[PathKind::GulpLib] = (home / "water.xyz").string();  // no folder
  Send(Command::GulpModule);
  wxTopLevelWindow& window = Window("GULP");
  EXPECT_EQ(Find<wxRadioBox>(window, "Jobtype").GetSelection(), 0);
  EXPECT_FALSE(Find<wxPanel>(window, "Optimization").IsEnabled());
  EXPECT_EQ(Find<wxChoice>(window, "Library to use: ").GetCount(), 1u);  // "None selected"
  EXPECT_THAT(user.messages.back(), HasSubstr("Whats wrong with the dir I just read files from?\nThe GULP library "
                                              "folder"));
  wxNotebook* pages = wxDynamicCast(Find<wxPanel>(window, "Potentials").GetParent(), wxNotebook);
  ASSERT_NE(pages, nullptr);
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < pages->GetPageCount(); ++i) titles.push_back(pages->GetPageText(i).utf8_string());
  EXPECT_THAT(titles, testing::ElementsAre("General", "Molecular Dynamics", "Optimization", "Potentials", "Elements",
                                           "Inputfile"));
  // "Close" stands below the pages, on none of them, so that every page shows it.
  EXPECT_FALSE(pages->IsDescendant(&Find<wxButton>(window, "Close")));
  Click(window, "Close");
  EXPECT_FALSE(IsWindowShown("GULP"));
}

// GULP's "library" line names its file without ".lib", in any case; the window then chooses that library.
TEST_F(AppTest, GulpWindowChoosesTheLibraryThatTheInputNames) {
  home.Write("libs/oxides.lib", "species\nTi core 2.196\nO core -2.0\n\nbuck\n");
  workspace().preferences().paths[PathKind::GulpLib] = (home / "libs").string();
  for (const char* named : {"oxides", "Oxides.lib"}) {
    SCOPED_TRACE(named);
    Open(home.Write("rutile.gin", std::string{"opti conp\ncell\n4.594 4.594 2.959 90 90 90\nfractional\n"
                                              "Ti core 0.0 0.0 0.0 2.196\nO core 0.3053 0.3053 0.0 -1.098\n"
                                              "space\n136\nlibrary "} +
                                  named + "\n"));
    Send(Command::GulpModule);
    wxTopLevelWindow& window = Window("GULP");
    EXPECT_EQ(Find<wxChoice>(window, "Library to use: ").GetStringSelection(), "oxides");
    Click(window, "Make Inputfile");
    EXPECT_THAT(TextOf(window), HasSubstr("\nlibrary " + (home / "libs/oxides.lib").string() + "\n"));
    Send(Command::Close);
  }
}

// A dangling link in the library folder is no unreadable folder: it is passed over without a word.
TEST_F(AppTest, GulpLibraryFolderWithADanglingLinkIsRead) {
  MakeFolder(home / "libs");
  std::filesystem::create_symlink(home / "libs/gone", home / "libs/zz.lib");
  workspace().preferences().paths[PathKind::GulpLib] = (home / "libs").string();
  Open("examples/rutile.cif");
  Send(Command::GulpModule);
  wxTopLevelWindow& window = Window("GULP");
  EXPECT_THAT(user.messages, testing::IsEmpty());
  EXPECT_EQ(Find<wxChoice>(window, "Library to use: ").GetCount(), 1u);
}

TEST_F(AppTest, GulpJobPagesFollowTheJobTypeAndWriteNothing) {
  Open(home.Write("rutile.gin",
                  "opti conp\ncell\n4.594 4.594 2.959 90 90 90\nfractional\n"
                  "Ti core 0.0 0.0 0.0 2.196\nO core 0.3053 0.3053 0.0 -1.098\nspace\n136\n"));
  Send(Command::GulpModule);
  wxTopLevelWindow& window = Window("GULP");
  const auto enabled = [&](const std::string& page) { return Find<wxPanel>(window, page).IsEnabled(); };
  Click(window, "Make Inputfile");
  const std::string before = TextOf(window);
  EXPECT_TRUE(enabled("Optimization"));
  EXPECT_FALSE(enabled("Molecular Dynamics"));
  EXPECT_THROW(Type(window, "Temperature:", "300"), Error);
  Type(window, "Max Number of cycles", "50");
  Choose(window, "Optimiser:", "Conjugate Gradient");

  Choose(window, "Jobtype", "Molecular Dynamics");
  EXPECT_TRUE(enabled("Molecular Dynamics"));
  EXPECT_FALSE(enabled("Optimization"));
  Choose(window, "Ensemble", "NVT");
  Type(window, "Temperature:", "300");
  Type(window, "timestep lentgh:", "0.001");
  for (const char* box : {"Calculate Gradients", "Use Minimum Image Convention", "Calculate Properties"})
    Tick(window, box);
  Choose(window, "Jobtype", "Optimization");
  Click(window, "Make Inputfile");
  EXPECT_EQ(TextOf(window), before);

  Choose(window, "Jobtype", "Single Point");
  EXPECT_FALSE(enabled("Optimization"));
  EXPECT_FALSE(enabled("Molecular Dynamics"));
}

}  // namespace
}  // namespace osprey
