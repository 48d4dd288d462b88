#include "base/xml.h"
#include "base/text.h"
#include "support/test_support.h"

namespace osprey {
namespace {

// Everything the handlers are told, in order.
std::string Events(std::string_view document) {
  std::string events;
  const XmlHandlers record{
      .start =
          [&](std::string_view name, const XmlAttributes& attributes) {
            events += "<" + std::string{name};
            for (const auto& [key, value] : attributes.All()) events += " " + key + "=[" + value + "]";
            events += ">";
          },
      .end = [&](std::string_view name,
                 std::string_view text) { events += "</" + std::string{name} + ":" + std::string{text} + ">"; },
      .text = [&](std::string_view text) { events += "{" + std::string{text} + "}"; }};
  const XmlEnd end = ParseXmlText(document, record);
  return events + (end == XmlEnd::Complete ? "." : " cut");
}

// A document type sends a document to the general parser; without it the plain scanner reads it. Both must tell the
// handlers the same, stop at the same cuts and refuse the same faults.
std::string General(std::string_view document) {
  const std::size_t declared = document.starts_with("<?xml") ? document.find("?>") + 2 : 0;
  return std::string{document.substr(0, declared)} + "<!DOCTYPE r>" + std::string{document.substr(declared)};
}

const char* const kDocuments[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<r a=\"1\" b='x &amp; &lt;y&gt; &quot;&apos;'>"
    "<v>1 2 3</v><v/><w name=\"p\">&#65;&#x42;&#xe9;&#x1F600;</w>tail</r>\n<!-- after -->\n",
    "<r>\r\nline\rtwo\r\n<a t='a\tb\nc\r\nd&#10;e'/><![CDATA[<not> &amp; a tag]]>\r</r>",
    "<m:r xmlns:m='u'><m:s>Å ö 漢字</m:s><?pi inside?></m:r>",
    "<r><a></a><b>text<c>more</c>after</b></r>",
    "<?xml version='1.0' encoding='ISO-8859-1'?>\n<r n='\xE9 &#xe9;'>\xC5\xF6 <\xE9t\xE9>\xB0</\xE9t\xE9></r>",
};

TEST(Xml, ThePlainScannerAgreesWithTheGeneralParser) {
  for (const char* document : kDocuments) {
    EXPECT_EQ(Events(document), Events(General(document))) << document;
    EXPECT_THAT(Events(document), testing::EndsWith(".")) << document;
  }
  EXPECT_THAT(Events(kDocuments[0]), testing::HasSubstr("<w name=[p]>"));
  EXPECT_THAT(Events(kDocuments[0]), testing::HasSubstr("AB\xC3\xA9\xF0\x9F\x98\x80"));
  EXPECT_THAT(Events(kDocuments[1]), testing::HasSubstr("t=[a b c d\ne]"));
  EXPECT_THAT(Events(kDocuments[1]), testing::HasSubstr("{\nline\ntwo\n}"));
  EXPECT_THAT(Events(kDocuments[4]),
              testing::HasSubstr("<r n=[\xC3\xA9 \xC3\xA9]>{\xC3\x85\xC3\xB6 }<\xC3\xA9t\xC3\xA9>"));
  for (const char* document : kDocuments) {
    const std::string text = document;
    // Every cut inside the root, after the declaration, leaves a document that is cut off.
    const std::size_t declared = text.starts_with("<?xml") ? text.find("?>") + 2 : 0;
    const std::size_t rootEnd = text.rfind("</") + 2;
    for (std::size_t length = declared; length < rootEnd; ++length) {
      const std::string cut = text.substr(0, length);
      ASSERT_EQ(Events(cut), Events(General(cut))) << length << " of " << text;
      ASSERT_THAT(Events(cut), testing::EndsWith(" cut")) << length << " of " << text;
    }
  }
}

TEST(Xml, ThePlainScannerRefusesWhatIsNotXml) {
  for (const char* fault :
       {"<r></s>", "<r a='1' a='2'/>", "<r>&nosuch;</r>", "<r>a & b</r>", "<r a=1/>", "<r/><s/>", "<r/>junk",
        "text<r/>", "<r>\x01</r>", "<r>\xC3(</r>", "<r>&#0;</r>", "<1r/>", "<r a='<'/>", "<r><!ELEMENT x></r>"}) {
    EXPECT_THAT([&] { (void)ParseXmlText(fault, {}); }, FailsWith("Malformed XML")) << fault;
    EXPECT_THAT([&] { (void)ParseXmlText(General(fault), {}); }, FailsWith("Malformed XML")) << fault;
  }
  EXPECT_THAT([] { (void)ParseXmlText("\n\n<r>\n<a>\n</b></r>", {}); },
              FailsWith("line 5: Malformed XML: mismatched tag"));
}

// The file is read in blocks: pieces of every kind must come out the same wherever a block ends.
TEST(Xml, ThePlainScannerReadsAcrossBlocks) {
  std::string body;
  for (int n = 0; body.size() < 1'200'000; ++n) {
    body += Sprintf("<v i='%d' t=\"a&amp;b\">%s &#x263A; \xC3\xA9\r\n%s</v>", n, std::string(n % 37, 'x'),
                    n % 5 == 0 ? "<![CDATA[ <c> ]]>" : "<!-- note -->");
  }
  const std::string document = "<r>" + body + "</r>";
  const std::string plain = Events(document);
  EXPECT_EQ(plain, Events(General(document)));
  EXPECT_THAT(plain, testing::EndsWith("."));
}

}  // namespace
}  // namespace osprey
