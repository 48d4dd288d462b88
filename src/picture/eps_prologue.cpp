#include "picture/eps_prologue.h"

#include "base/text.h"

namespace osprey {
namespace {

// Operands r g b x y radius: a white disc a little larger, then the circle in r g b; CIRC1 and up fill it in grey.
std::string BallProcedure(int number) {
  if (number == 0) {
    return "/CIRC0 { stroke 1 setgray 2 index 2 index 2 index 1.02 mul 0 360 arc closepath fill stroke  0 360 arc "
           "setrgbcolor stroke} def\n";
  }
  const char* grey = number == 1 ? "0.9" : number == 2 ? "0.5" : "0.1";
  return Sprintf("/CIRC%d { stroke 1 setgray 2 index 2 index 2 index 1.02 mul 0 360 arc closepath fill stroke  2 index "
                 "2 index 2 index 0.99 mul 0 360 arc %s setgray fill stroke 0 360 arc setrgbcolor stroke} def\n",
                 number, grey);
}

constexpr const char* kLowBall =
    "/LCIRC { stroke 1 setgray 2 index 2 index 2 index 1.02 mul 0 360 arc closepath fill stroke  0 360 arc "
    "setrgbcolor fill stroke} def\n";

// Operands r g b x y radius. The disc in r g b, then 99 ever smaller discs towards the light, ever lighter.
constexpr const char* kShadedBall =
    "%%Gcirc makes the nice shaded balls\n"
    "/Gcirc { /radv exch def /yp exch def /xp exch def /bv exch def /gv exch def /rv exch def\n"
    " /initoffset 0.3 def /maxoffset 0.25 def /minradscale 0.2 def /lightang 150 def /numcirc 100 def\n"
    " /rvd 1 rv sub numcirc 1 add div def /gvd 1 gv sub numcirc 1 add div def /bvd 1 bv sub numcirc 1 add div def\n"
    " /radvd radv radv minradscale mul sub numcirc div def\n"
    " /xpd radv maxoffset mul lightang cos mul numcirc div def\n"
    " /ypd radv maxoffset mul lightang sin mul numcirc div def\n"
    " /sxp xp initoffset radv mul lightang cos mul add def\n"
    " /syp yp initoffset radv mul lightang sin mul add def\n"
    " stroke rv gv bv setrgbcolor newpath xp yp radv 0 360 arc closepath fill\n"
    " gsave newpath xp yp radv 0 360 arc closepath clip\n"
    " 1 1 numcirc 1 sub { /inc exch def\n"
    "  rv inc rvd mul add gv inc gvd mul add bv inc bvd mul add setrgbcolor\n"
    "  newpath sxp inc xpd mul add syp inc ypd mul add radv inc radvd mul sub 0 360 arc closepath fill } for\n"
    " grestore } def\n"
    "1 1 scale\n\n";

constexpr const char* kCommonProcedures =
    "/LT {lineto} def\n"
    "/MT {moveto} def\n"
    "/ST {stroke} def\n"
    "/SG {setgray} def\n"
    "/SC {setrgbcolor} def\n"
    "/SCN {3 index 3 index mul 4 index 3 index mul 5 index 3 index mul setrgbcolor pop pop pop pop} def\n"
    "/PT1F {SC MT LT LT fill ST 0. 0. 0. SC} def\n"
    "/PT1 {SC  MT LT LT ST 0. 0. 0. SC} def\n"
    "/PT1BF {SG  MT LT LT fill ST 0. 0. 0. SC} def\n"
    "/PT1B {SG  MT LT LT ST 0. 0. 0. SC} def\n"
    "/PA1 {SCN MT LT LT ST 0. 0. 0. SC} def\n"
    "/PA1F {SCN 5 index 5 index MT LT LT LT fill ST 0. 0. 0. SC} def\n"
    "/PA2 {SCN MT LT LT LT ST 0. 0. 0. SC} def\n"
    "/PA2F {SCN 7 index 7 index MT LT LT LT LT fill ST 0. 0. 0. SC} def\n"
    "/PT2F {SCN 5 index 5 index MT LT LT LT fill ST 0. 0. 0. SC} def\n"
    "/PT2 {SC MT LT LT LT ST 0. 0. 0. SC} def\n"
    "/PT2BF {SG MT LT LT LT fill ST 0. 0. 0. SC} def\n"
    "/PT2B {SG MT LT LT LT ST 0. 0. 0. SC} def\n"
    "%% HB the normal bond line...\n"
    "/HB {ST gsave gsave currentlinewidth mul 0 index 1.1 mul setlinewidth 1 SG 5 index 5 index MT 7 index 7 index LT ST grestore setlinewidth SC MT LT ST grestore} def\n"
    "/HBSTART {ST gsave gsave currentlinewidth mul 0 index 1.1 mul setlinewidth 1 setlinecap 1 SG 5 index 5 index MT 7 index 7 index LT ST grestore setlinewidth SC MT LT ST grestore} def\n"
    "/HBMID {ST gsave gsave currentlinewidth mul 0 index 1.1 mul setlinewidth 0 setlinecap 1 SG 5 index 5 index MT 7 index 7 index LT ST grestore setlinewidth SC MT LT ST grestore} def\n"
    "/HBEND {ST gsave gsave currentlinewidth mul 0 index 1.1 mul setlinewidth 1 SG 5 index 5 index MT 7 index 7 index LT ST grestore setlinewidth SC MT LT ST grestore} def\n"
    "/SSC {ST SC} def\n"
    "%% GB the lattice line of the unit cell...\n"
    "/GB {ST gsave currentlinewidth 7 mul setlinewidth 0. 0. 0. SC 1 SG 3 index 3 index 3 index 3 index MT LT ST grestore gsave currentlinewidth 5 mul setlinewidth 0. 0. 0. SC MT LT ST grestore} def\n"
    "/GBSTART {ST gsave currentlinewidth 7 mul setlinewidth 0. 0. 0. SC 1 SG 3 index 3 index 3 index 3 index MT LT ST grestore gsave currentlinewidth 5 mul setlinewidth 0. 0. 0. SC MT LT ST grestore} def\n"
    "/GBMID {ST gsave currentlinewidth 7 mul setlinewidth 0 setlinecap 0. 0. 0. SC 1 SG 3 index 3 index 3 index 3 index MT LT ST grestore gsave currentlinewidth 5 mul setlinewidth 0. 0. 0. SC MT LT ST grestore} def\n"
    "/GBEND {ST gsave currentlinewidth 7 mul setlinewidth 0. 0. 0. SC 1 SG 3 index 3 index 3 index 3 index MT LT ST grestore gsave currentlinewidth 5 mul setlinewidth 0. 0. 0. SC MT LT ST grestore} def\n"
    "/GBS {ST gsave currentlinewidth 1 mul setlinewidth 1 SG 3 index 3 index 3 index 3 index MT LT ST grestore gsave currentlinewidth 5 mul setlinewidth MT LT ST grestore} def\n"
    "/GBE {ST gsave currentlinewidth 3 mul setlinewidth 1 SG 3 index 3 index 3 index 3 index MT LT ST grestore gsave currentlinewidth 5 mul setlinewidth MT LT ST grestore} def\n"
    "/GBSE {ST gsave currentlinewidth 5 mul setlinewidth 1 SG 3 index 3 index 3 index 3 index MT LT ST grestore gsave currentlinewidth 5 mul setlinewidth MT LT ST grestore} def\n"
    "%% BL...\n"
    "/BL {ST gsave currentlinewidth mul setlinewidth 1 SG 4 index 4 index MT 6 index 6 index LT ST grestore gsave SC MT LT ST grestore } def\n"
    "/BLS {ST gsave 0 setlinecap currentlinewidth mul setlinewidth 1 SG 4 index 4 index MT 6 index 6 index LT ST grestore gsave SC MT LT ST grestore } def\n"
    "/BLM {ST gsave 0 setlinecap currentlinewidth mul setlinewidth 1 SG 4 index 4 index MT 6 index 6 index LT ST grestore gsave SC MT LT ST grestore } def\n"
    "/BLE {ST gsave currentlinewidth mul setlinewidth 1 SG 4 index 4 index MT 6 index 6 index LT ST grestore gsave SC MT LT ST grestore } def\n"
    "/DB {ST gsave currentlinewidth 1 index 1.8 mul mul setlinewidth 1 SG 7 index 7 index 7 index 7 index MT LT ST grestore gsave currentlinewidth mul setlinewidth SC MT LT ST grestore} def\n"
    "/DBS {ST gsave 0 setlinecap currentlinewidth 1 index 1.8 mul mul setlinewidth 1 SG 7 index 7 index 7 index 7 index MT LT ST grestore gsave currentlinewidth mul setlinewidth SC MT LT ST grestore} def\n"
    "/DBM {ST gsave 0 setlinecap currentlinewidth 1 index 1.8 mul mul setlinewidth 1 SG 7 index 7 index 7 index 7 index MT LT ST grestore gsave currentlinewidth mul setlinewidth SC MT LT ST grestore} def\n"
    "/DBE {ST gsave currentlinewidth 1 index 1.8 mul mul setlinewidth 1 SG 7 index 7 index 7 index 7 index MT LT ST grestore gsave currentlinewidth mul setlinewidth SC MT LT ST grestore} def\n"
    "/FDB {ST gsave currentlinewidth 1 index 1.2 mul mul setlinewidth 1 SG 7 index 7 index 7 index 7 index MT LT ST grestore gsave currentlinewidth mul setlinewidth SC MT LT ST grestore} def\n"
    "/FDBS {ST gsave 1 setlinecap currentlinewidth 1 index 1.2 mul mul setlinewidth 1 SG 7 index 7 index 7 index 7 index MT LT ST grestore gsave currentlinewidth mul setlinewidth SC MT LT ST grestore} def\n"
    "/FDBM {ST gsave 0 setlinecap currentlinewidth 1 index 1.2 mul mul setlinewidth 1 SG 7 index 7 index 7 index 7 index MT LT ST grestore gsave currentlinewidth mul setlinewidth SC MT LT ST grestore} def\n"
    "/FDBE {ST gsave 0 setlinecap currentlinewidth 1 index 1.2 mul mul setlinewidth 1 SG 7 index 7 index 7 index 7 index MT LT ST grestore gsave currentlinewidth mul setlinewidth SC MT LT ST grestore} def\n"
    "/CB {ST gsave currentlinewidth mul setlinewidth 1 SG MT LT ST grestore} def\n"
    "/CBS {ST gsave 0 setlinecap currentlinewidth mul setlinewidth 1 SG MT LT ST grestore} def\n"
    "/CBM {ST gsave 0 setlinecap currentlinewidth mul setlinewidth 1 SG MT LT ST grestore} def\n"
    "/CBE {ST gsave 0 setlinecap currentlinewidth mul setlinewidth 1 SG MT LT ST grestore} def\n"
    "/FHBO {(Helvetica-BoldOblique) findfont 1 index 24 mul scalefont setfont 0 SG} def\n"
    "/FHO {(Helvetica-Oblique) findfont 1 index 24 mul scalefont setfont pop SC} def\n"
    "/FHB {(Helvetica-Bold) findfont 1 index 24 mul scalefont setfont 0 SG} def\n"
    "/FH {(Helvetica) findfont 1 index 24 mul scalefont setfont pop SC} def\n"
    "/FTBO {(Times-BoldItalic) findfont 1 index 24 mul scalefont setfont 0 SG} def\n"
    "/FTO {(Times-Italic) findfont 1 index 24 mul scalefont setfont pop SC} def\n"
    "/FTB {(Times-Bold) findfont 1 index 24 mul scalefont setfont 0 SG} def\n"
    "/FT {(Times-Roman) findfont 1 index 24 mul scalefont setfont pop SC} def\n"
    "/FP {(Palatino) findfont 1 index 24 mul scalefont setfont pop SC} def\n"
    "/FCBO {(Courier-BoldOblique) findfont 1 index 24 mul scalefont setfont 0 SG} def\n"
    "/FCO {(Courier-Oblique) findfont 1 index 24 mul scalefont setfont pop SC} def\n"
    "/FCB {(Courier-Bold) findfont 1 index 24 mul scalefont setfont 0 SG} def\n"
    "/FC {(Courier) findfont 1 index 24 mul scalefont setfont pop SC} def\n"
    "/FS {(Symbol) findfont 1 index 24 mul scalefont setfont pop SC} def\n"
    "/PARC {MT arc} def\n"
    "/LH {FH MT show ST} def\n"
    "/LHB {FHB pop MT show ST} def\n"
    "/LS {FS MT show ST} def\n"
    ;

std::string BallProcedures(PictureQuality quality) {
  constexpr const char* kSliceComment = "%% PSLICE makes generic squares for slice-printing...\n";
  std::string text;
  switch (quality) {
    case PictureQuality::BwEps:
      text = "%%CIRC0-X are simple b&w balls with different greys\n";
      for (int n = 0; n <= 20; ++n) text += BallProcedure(n);
      text += kSliceComment;
      text += "%% Slice Generation Code v0.0.1 CAUTION: NOT YET WORKING\n";
      return text;
    case PictureQuality::LowEps:
      // The lobes of orbitals are drawn by the first two of the black-and-white balls in every quality.
      text = "1 1 scale\n\n";
      text += kLowBall;
      text += BallProcedure(0);
      text += BallProcedure(1);
      text += kSliceComment;
      text += "%% Slice Generation Code v0.0.2 CAUTION: NOT YET WORKING CORRECTLY\n";
      return text;
    case PictureQuality::HighEps:
      text = "1 1 scale\n\n";
      text += kShadedBall;
      text += BallProcedure(0);
      text += BallProcedure(1);
      text += kSliceComment;
      text += "%% Slice Generation Code v1.0.0\n";
      text += Sprintf("/PSLICE {gsave translate newpath 0 0 moveto %.3f %.3f lineto %.3f %.3f lineto %.3f %.3f  "
                      "lineto closepath setrgbcolor fill grestore} def\n",
                      0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
      return text;
    case PictureQuality::Fig: return text;
  }
  return text;
}

}  // namespace

std::string EpsPrologue(PictureQuality quality, const std::vector<std::string>& colourDefinitions, double originX,
                        double originY, double scale) {
  std::string text = BallProcedures(quality) + kCommonProcedures + "\n%%START OF COLOURDEFS\n";
  for (const std::string& line : colourDefinitions) text += line;
  text += "%%END OF COLOURDEFS\n\n1 setlinecap\n%%EndProlog\n%%Page: All 1\n%%Begin of Picture\n\n";
  text += Sprintf("%.3f %.3f translate\n1 setlinewidth\n%.3f %.3f scale\n", originX, originY, scale, scale);
  return text + "%% here starts the drawing...\n";
}

}  // namespace osprey
