// The byte reader of XML parts over any part: the first byte gives the
// size of the blocks the part comes in (1-128 bytes, or steps of 512 up to
// 64 KB), the rest is the part, or, where it begins with 0xFF (which no
// UTF-8 part does), a part built from it: each byte adds an element, an end
// tag, a text, a section of text, a comment or a processing instruction,
// and the elements still open are closed at the end (so that most such
// parts are well-formed and the byte reader reads them itself). Wherever
// the byte reader reads the part to its end, the parser reads it without an
// error and gives the same nodes; anywhere else it leaves the part to the
// parser (EXmlNotSure) and raises nothing else.

#include "tests/importlib/office/XmlReaderNodes.h"

#include "fuzz/FuzzSupport.h"

#include <vector>

namespace {

const char *const kPrefixes[] = {"", "a:", "table:", "text:", "q:"};
const char *const kTexts[] = {"a",      " ",       "\n",     "\r\n",      "\r",     "\t",
                              "\xc3\xa9", "\xe6\xbc\xa2", "\xf0\x9f\x98\x80", "&amp;", "&lt;",
                              "&#x41;", "&#10;",   "&#13;",  "&#233;",    "&quot;", ">",
                              "]]",     "]",       "'",      "\"",        "&#x1F600;"};
const char *const kValues[] = {"1",     "3",       "x y",     "a&amp;b", "\t\r\n", "&#9;&#10;&#13;",
                               "'",     "\xc3\xa9", "",       " lead ",  "&lt;",   ">",
                               "\r",    "a\nb",    "&#x20;", "&apos;"};
const char *const kDeclarations[] = {" xmlns:a=\"urn:b\"", " xmlns=\"urn:d\"", " xmlns:q=\"u\"",
                                     " xmlns=\"\"", " xmlns:table=\"urn:t2\""};

QByteArray Built(const QByteArray &Steps) {
  QByteArray part = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
                    "xmlns:office=\"urn:o\" xmlns:a=\"urn:a\" xmlns:table=\"urn:t\" "
                    "xmlns:text=\"urn:x\">";
  std::vector<QByteArray> open;
  for (const char c : Steps) {
    const unsigned b = static_cast<unsigned char>(c), n = b >> 3;
    auto pick = [n](const auto &List) { return List[n % std::size(List)]; };
    switch (b & 7) {
    case 0:
    case 1: { // an element, empty or not, with an attribute or a declaration
      const QByteArray name =
          QByteArray(pick(kPrefixes)) + xmlnodes::kNames[(n * 7) % std::size(xmlnodes::kNames)];
      part += '<' + name;
      if (n % 3 == 1)
        part += QByteArray(" ") + kPrefixes[n % 4] +
                xmlnodes::kAttributes[n % (std::size(xmlnodes::kAttributes) - 1)] + "=\"" +
                kValues[(n / 2) % std::size(kValues)] + '"';
      else if (n % 3 == 2)
        part += kDeclarations[(n / 3) % std::size(kDeclarations)];
      if (b & 1) {
        part += "/>";
      } else {
        part += '>';
        open.push_back(name);
      }
      break;
    }
    case 2:
      if (!open.empty()) {
        part += "</" + open.back() + '>';
        open.pop_back();
      }
      break;
    case 3:
    case 4:
      part += pick(kTexts);
      break;
    case 5:
      part += QByteArray("<![CDATA[") + pick(kTexts) + "]]>";
      break;
    case 6:
      part += QByteArray("<!--") + pick(kTexts) + "-->";
      break;
    default:
      part += QByteArray("<?pi ") + pick(kTexts) + "?>";
      break;
    }
  }
  while (!open.empty()) {
    part += "</" + open.back() + '>';
    open.pop_back();
  }
  return part + "</office:document-content>\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput input(Data, Size);
  const uint8_t option = input.Byte();
  const qint64 block = option < 128 ? 1 + option : qint64(option - 127) * 512;
  QByteArray part = input.Rest();
  if (part.startsWith('\xff'))
    part = Built(part.mid(1));
  const xmlnodes::TBothRead both = xmlnodes::ReadBoth(part, block);
  if (both.Sure && !both.Same())
    fuzz::Fail("the byte reader read a part otherwise than the parser", both.FirstDifference());
  return 0;
}
