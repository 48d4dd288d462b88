#include "base/text.h"
#include "gui/app_fixture.h"

namespace osprey {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

class CorvidWindow : public AppTest {
 protected:
  static std::string ValueOf(wxWindow& window, const std::string& name) {
    return FromWx(Find<wxTextCtrl>(window, name).GetValue());
  }
  static bool IsEnabled(wxWindow& window, const std::string& name) { return Find<wxWindow>(window, name).IsEnabled(); }
  static void PickPair(wxWindow& window, const std::string& a, const std::string& b) {
    Choose(window, "Atom A", a);
    Choose(window, "Atom B", b);
    Click(window, "NEW");
  }
};

// Rutile from the examples, as a new user would go through it: every value typed ends up in the file.
TEST_F(CorvidWindow, SetUpWritesWhatWasTypedForRutile) {
  Open("examples/rutile.cif");
  Send(Command::CorvidSetup);
  wxTopLevelWindow& module = Window("Corvid: ");
  EXPECT_EQ(ValueOf(module, "X:") + " " + ValueOf(module, "Y:") + " " + ValueOf(module, "Z:"), "4.594 4.594 2.959");

  EXPECT_FALSE(IsEnabled(module, "H:"));
  EXPECT_FALSE(IsEnabled(module, "Coulomb Type"));
  Tick(module, "Use Coulomb");
  EXPECT_TRUE(IsEnabled(module, "H:"));
  EXPECT_FALSE(IsEnabled(module, "vkmax:"));
  for (const auto& [field, text] : std::vector<std::pair<std::string, std::string>>{
           {"H:", "2"}, {"K:", "2"}, {"L:", "3"}, {"Simple Cutoff:", "12.5"}, {"Number:", "20000"},
           {"Size (ps):", "0.002"}, {"Output every Step:", "100"}, {"Restart every Step:", "5000"},
           {"General Cutoff:", "9.5"}})
    Type(module, field, text);
  Choose(module, "Global:", "10");
  Tick(module, "Force");
  Tick(module, "Metallic Shielding");
  Choose(module, "Shielding Type", "dynamically Steps:");
  EXPECT_FALSE(IsEnabled(module, "zmax"));
  Type(module, "l:", "1.5");
  Type(module, "s:", "2");
  Type(module, "zmin:", "0.5");
  Type(module, "Steps", "50");

  Click(module, "Interactions");
  wxTopLevelWindow& pairs = Window("Interaction");
  PickPair(pairs, "Ti", "O");
  Choose(pairs, "Type:", "UBER");
  EXPECT_FALSE(IsEnabled(pairs, "Parameter 4"));
  Type(pairs, "Parameter 1", "1.94");
  Type(pairs, "Parameter 2", "0.35");
  Type(pairs, "Parameter 3", "-0.821");
  Click(pairs, "Accept");
  // A NEW refused for want of a sort leaves no pair behind for Accept to add with another type.
  Click(pairs, "NEW");
  EXPECT_EQ(user.messages.back(), "Select Atom Sort A First!\n");
  Choose(pairs, "Type:", "BLBS");
  Click(pairs, "Accept");
  EXPECT_EQ(user.messages.back(), "Pick Atom Sort A and B and press NEW first!\n");
  PickPair(pairs, "O", "Ti");
  Choose(pairs, "Type:", "UBER");
  Click(pairs, "Accept");
  EXPECT_EQ(user.messages.back(), "Potential Type for Atoms already exist!\n");

  Click(module, "Charge");
  wxTopLevelWindow& charges = Window("Charges");
  ActivateRow(charges, "Charges", 0);
  Type(charges, "Charge:", "2.5");
  Tick(charges, "Maxcharge");
  Click(charges, "Accept");
  ActivateRow(charges, "Charges", 1);
  Type(charges, "Charge:", "-1.25");
  Tick(charges, "Maxcharge", false);
  Click(charges, "Accept");

  Click(module, "RDF");
  wxTopLevelWindow& rdf = Window("RDF Calc");
  PickPair(rdf, "Ti", "O");
  Type(rdf, "Dist:", "6.5");
  Type(rdf, "Nbin:", "200");
  Click(rdf, "Accept");
  for (const auto& [field, text] :
       std::vector<std::pair<std::string, std::string>>{{"Start:", "1000"}, {"End:", "19000"}, {"Interval:", "10"},
                                                        {"Printout:", "500"}})
    Type(rdf, field, text);
  Tick(rdf, "Save in File");
  Click(module, "RDF");  // a refresh keeps what was typed
  EXPECT_EQ(ValueOf(rdf, "Start:"), "1000");

  user.paths.push_back(home / "rutile.inp");
  Click(module, "Build");
  EXPECT_EQ(ReadWholeFile(home / "rutile.inp"),
            "GLOBAL\n10\nALGORITHM\nvelocity\nCUTOFF\n9.5\n"
            "INTERACT 1\nTi O UBER 1.9400 0.350 -0.821000\n"
            "NSTEP\n20000\nTSTEP\n0.002\nRESTART\n5000\nPRINTSTEP\n100\nBOXSIZE\n4.594 4.594 2.959\n"
            "VERBOSE\nforce 0\n"
            "RDFDATA 1\nTi O 6.500 200\nRDFSAVE\nRDFSTART\n1000\nRDFEND\n19000\nRDFINTERVAL\n10\nRDFOUT\n500\n"
            "SIMPLECOULOMB\n2 2 3 12.5\n"
            "METALLSHIELD\n1.5 2 0.5 dynamic 50\n"
            "MAXCHARGE 1\nTi 2.500000\nCHARGE 1\nO -1.25\n");
  EXPECT_FALSE(IsWindowShown("Corvid: "));
  EXPECT_FALSE(IsWindowShown("RDF Calc"));  // its windows go with it
  EXPECT_EQ(user.fileRequests.back().title, "Save Input-File");
}

TEST_F(CorvidWindow, BuildRefusesAnUnwritablePairAndStaysOpen) {
  Open("examples/rutile.cif");
  Send(Command::CorvidSetup);
  wxTopLevelWindow& module = Window("Corvid: ");
  Click(module, "Interactions");
  wxTopLevelWindow& pairs = Window("Interaction");
  Click(pairs, "NEW");
  EXPECT_EQ(user.messages.back(), "Select Atom Sort A First!\n");
  Click(pairs, "Accept");
  EXPECT_EQ(user.messages.back(), "Pick Atom Sort A and B and press NEW first!\n");
  PickPair(pairs, "Ti", "O");
  Choose(pairs, "Type:", "LJ126");
  Type(pairs, "Parameter 1", "3.2");
  Type(pairs, "Parameter 2", "1.1");
  Click(pairs, "Accept");
  ActivateRow(pairs, "Pairs", 0);
  EXPECT_EQ(ValueOf(pairs, "Parameter 1"), "3.200000");  // the typed values are kept

  Click(module, "Build");
  EXPECT_THAT(user.messages.back(), HasSubstr("The pair Ti-O has the potential type LJ126"));
  EXPECT_THAT(user.fileRequests, IsEmpty());
  EXPECT_TRUE(IsWindowShown("Corvid: "));

  Click(pairs, "Delete");
  user.paths.push_back(home / "missing" / "folder" / "md.inp");
  const std::size_t messages = user.messages.size();
  Click(module, "Build");
  EXPECT_GT(user.messages.size(), messages);
  EXPECT_TRUE(IsWindowShown("Corvid: "));
  user.paths.push_back(home / "md.inp");
  Click(module, "Build");
  EXPECT_THAT(ReadWholeFile(home / "md.inp"), HasSubstr("\nINTERACT 0\nNSTEP\n"));
  // Written as it stands, with the empty values named.
  EXPECT_THAT(user.messages.back(), HasSubstr("these values are empty or no numbers, which Corvid cannot read:\n"
                                              "Global: empty\n"));
  EXPECT_FALSE(IsWindowShown("Corvid: "));

  Send(Command::CorvidSetup);
  Click(Window("Corvid: "), "Build");  // the file dialog cancelled: nothing written, and the dialog goes all the same
  EXPECT_FALSE(IsWindowShown("Corvid: "));
}

// The labels of the fields change with the type; the window laid out for the first holds those of every type.
TEST_F(CorvidWindow, InteractionFieldsStayInsideTheirWindow) {
  Open("examples/rutile.cif");
  Send(Command::CorvidSetup);
  Click(Window("Corvid: "), "Interactions");
  wxTopLevelWindow& pairs = Window("Interaction");
  for (const char* type : {"UBER2", "BLBS_REP", "UBER"}) {
    Choose(pairs, "Type:", type);
    Pump();
    const wxRect inside = pairs.GetScreenRect();
    for (int field = 1; field <= 9; ++field) {
      const wxRect rect = Find<wxWindow>(pairs, "Parameter " + std::to_string(field)).GetScreenRect();
      EXPECT_TRUE(inside.Contains(rect)) << type << " field " << field;
    }
  }
}

TEST_F(CorvidWindow, TemperatureRowsAreAppendedByNew) {
  Open("examples/rutile.cif");
  Send(Command::CorvidSetup);
  wxTopLevelWindow& module = Window("Corvid: ");
  Click(module, "Temperature");
  wxTopLevelWindow& temperature = Window("Temperatur");
  const auto add = [&](const std::string& step, const std::string& kelvin) {
    Click(temperature, "New");
    Type(temperature, "Step", step);
    Type(temperature, "Temperatur", kelvin);
    Click(temperature, "Accept");
  };
  add("100", "300");
  add("500", "600");
  ActivateRow(temperature, "Program", 0);
  add("200", "400");  // New after an activation appends
  add("-5", "300");
  EXPECT_THAT(user.messages.back(), HasSubstr("a step of 0 or more"));
  Type(temperature, "Temperature:", "310");
  Click(module, "Temperature");
  EXPECT_EQ(ValueOf(temperature, "Temperature:"), "310");  // not put back by a refresh

  auto& table = Find<TableView>(temperature, "Program");
  ASSERT_EQ(table.GetItemCount(), 3);
  std::vector<std::string> steps;
  for (int row = 0; row < 3; ++row) steps.push_back(FromWx(table.GetItemText(row, 0)));
  EXPECT_EQ(steps, (std::vector<std::string>{"500", "200", "100"}));

  user.paths.push_back(home / "md.inp");
  Click(module, "Build");
  EXPECT_THAT(user.messages.back(), HasSubstr("The temperature program is not written"));
}

// A count of steps reads whole or is refused by its field's name, as the temperature is: none is stored in part or as 0.
TEST_F(CorvidWindow, StepsThatDoNotReadWholeAreRefused) {
  Open("examples/rutile.cif");
  Send(Command::CorvidSetup);
  wxTopLevelWindow& module = Window("Corvid: ");
  Click(module, "Temperature");
  wxTopLevelWindow& temperature = Window("Temperatur");
  Type(temperature, "TStep:", "25");
  for (const char* text : {"abc", "nan", "", "2*0.05", "1,5", "1e999"}) {
    Type(temperature, "TStep:", text);
    Click(temperature, "New");
    EXPECT_EQ(user.messages.back(), Sprintf("TStep: \"%s\" is not a whole number.", text));
    Type(temperature, "TStep:", "25");
  }
  Click(temperature, "New");
  Type(temperature, "Step", "100");
  Type(temperature, "Temperatur", "300");
  Click(temperature, "Accept");
  auto& table = Find<TableView>(temperature, "Program");
  ASSERT_EQ(table.GetItemCount(), 1);
  for (const char* text : {"abc", "2*0.05", "1,5", ""}) {
    Click(temperature, "New");
    Type(temperature, "Step", text);
    Type(temperature, "Temperatur", "400");
    Click(temperature, "Accept");
    EXPECT_EQ(user.messages.back(), Sprintf("Step: \"%s\" is not a whole number.", text)) << text;
    Type(temperature, "Step", "");
  }
  Click(temperature, "New");
  Type(temperature, "Step", "99999999999");
  Type(temperature, "Temperatur", "400");
  Click(temperature, "Accept");
  EXPECT_EQ(user.messages.back(),
            "Step: \"99999999999\" lies beyond the whole numbers from -2147483648 to 2147483647.");
  EXPECT_EQ(table.GetItemCount(), 1);
  EXPECT_EQ(FromWx(table.GetItemText(0, 0)), "100");
}

// One press of Build names every field that does not read, not the first of them.
TEST_F(CorvidWindow, BuildNamesAllTheFieldsThatDoNotReadAtOnce) {
  Open("examples/rutile.cif");
  Send(Command::CorvidSetup);
  wxTopLevelWindow& module = Window("Corvid: ");
  Type(module, "X:", "abc");
  Type(module, "Number:", "1.5");
  Type(module, "Z:", "2*0.05");
  Click(module, "Build");
  EXPECT_EQ(user.messages.back(),
            "X: \"abc\" is not a number.\nZ: \"2*0.05\" is not a number.\n"
            "Number: \"1.5\" is not a whole number.");
  EXPECT_THAT(user.fileRequests, IsEmpty());
  EXPECT_TRUE(IsWindowShown("Corvid: "));
}

// A NEW refused for want of a sort changes nothing: neither the row being edited nor a pair taken before, which an
// Accept would otherwise add again after the user had deleted it.
TEST_F(CorvidWindow, ARefusedRdfNewLeavesTheEditAsItWas) {
  Open("examples/rutile.cif");
  Send(Command::CorvidSetup);
  Click(Window("Corvid: "), "RDF");
  wxTopLevelWindow& rdf = Window("RDF Calc");
  PickPair(rdf, "Ti", "O");
  Type(rdf, "Dist:", "6.5");
  Type(rdf, "Nbin:", "200");
  Click(rdf, "Accept");
  PickPair(rdf, "O", "O");
  Type(rdf, "Dist:", "3");
  Type(rdf, "Nbin:", "50");
  Click(rdf, "Accept");
  auto& pairs = Find<TableView>(rdf, "RDF Pairs");
  ActivateRow(rdf, "RDF Pairs", 1);
  Click(rdf, "Delete");
  ASSERT_EQ(pairs.GetItemCount(), 1);

  Click(rdf, "NEW");
  EXPECT_THAT(user.messages, testing::ElementsAre("Select Atom Sort A First!\n"));
  EXPECT_FALSE(IsEnabled(rdf, "Dist:"));
  Click(rdf, "Accept");
  EXPECT_EQ(pairs.GetItemCount(), 1);

  // A refused NEW while a row is edited leaves that row in the edit.
  ActivateRow(rdf, "RDF Pairs", 0);
  Click(rdf, "NEW");
  Type(rdf, "Dist:", "7");
  Click(rdf, "Accept");
  ASSERT_EQ(pairs.GetItemCount(), 1);
  EXPECT_EQ(FromWx(pairs.GetItemText(0, 2)), "7.000");
  EXPECT_EQ(FromWx(pairs.GetItemText(0, 3)), "200");
}

// The dialog and its charges belong to its own document, whichever is shown.
// A charge is edited only after its row was activated; a fraction is read as its value, Delete takes it away, and
// "Maxcharge" keeps its tick until the next activation.
TEST_F(CorvidWindow, ChargeRowsAcceptDeleteAndFractions) {
  Open("examples/rutile.cif");
  Send(Command::CorvidSetup);
  wxTopLevelWindow& module = Window("Corvid: rutile");
  Click(module, "Charge");
  wxTopLevelWindow& charges = Window("Charges");
  auto& table = Find<TableView>(charges, "Charges");
  const auto row = [&](int r) {
    return FromWx(table.GetItemText(r, 0)) + " " + FromWx(table.GetItemText(r, 1)) + " " + FromWx(table.GetItemText(r, 2));
  };
  EXPECT_THROW(Type(charges, "Charge:", "1"), std::exception);  // nothing being edited
  Click(charges, "Accept");
  Click(charges, "Delete");
  EXPECT_EQ(row(0) + "|" + row(1), "Ti  |O  ");

  ActivateRow(charges, "Charges", 1);
  EXPECT_EQ(ValueOf(charges, "Charge:"), "0.00");
  Type(charges, "Charge:", "1/2");
  Tick(charges, "Maxcharge");
  Click(charges, "Accept");
  EXPECT_EQ(row(1), "O 0.50 x");
  EXPECT_EQ(ValueOf(charges, "Charge:"), "");
  EXPECT_THROW(Type(charges, "Charge:", "1"), std::exception);
  EXPECT_TRUE(Find<wxCheckBox>(charges, "Maxcharge").GetValue());

  ActivateRow(charges, "Charges", 0);
  EXPECT_FALSE(Find<wxCheckBox>(charges, "Maxcharge").GetValue());
  Type(charges, "Charge:", "");
  Click(charges, "Accept");
  EXPECT_EQ(row(0), "Ti 0.00 ");
  ActivateRow(charges, "Charges", 1);
  EXPECT_TRUE(Find<wxCheckBox>(charges, "Maxcharge").GetValue());
  Click(charges, "Delete");
  EXPECT_EQ(row(1), "O  ");
  EXPECT_EQ(row(0), "Ti 0.00 ");
}

TEST_F(CorvidWindow, DialogStaysWithItsDocument) {
  OspreyMolecule& rutile = Open("examples/rutile.cif");
  Send(Command::CorvidSetup);
  wxTopLevelWindow& module = Window("Corvid: rutile");
  Type(module, "Number:", "777");
  Click(module, "Charge");
  wxTopLevelWindow& charges = Window("Charges");
  ActivateRow(charges, "Charges", 1);
  Type(charges, "Charge:", "-2");
  Click(charges, "Accept");

  Open("examples/water.xyz");
  EXPECT_TRUE(IsWindowShown("Corvid: rutile"));
  Click(module, "Charge");
  auto& table = Find<TableView>(charges, "Charges");
  ASSERT_EQ(table.GetItemCount(), 2);  // Ti and O, not the water's H and O
  EXPECT_EQ(FromWx(table.GetItemText(1, 0)), "O");
  EXPECT_EQ(FromWx(table.GetItemText(1, 1)), "-2.00");

  // Each use of the command starts afresh.
  Send(Command::CorvidSetup);
  EXPECT_EQ(ValueOf(Window("Corvid: water"), "Number:"), "");
  EXPECT_TRUE(IsWindowShown("Corvid: rutile"));

  workspace().CloseStructure(rutile);
  Pump();
  EXPECT_FALSE(IsWindowShown("Corvid: rutile"));
  EXPECT_FALSE(IsWindowShown("Charges"));
}

}  // namespace
}  // namespace osprey
