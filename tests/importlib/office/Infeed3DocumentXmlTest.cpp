#include "importlib/office/Infeed3DocumentXml.h"
#include "importlib/office/Infeed3BaseDocumentFile.h"
#include "tests/importlib/office/XmlReaderNodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace DocumentXml;

namespace {

QByteArray Document(const QByteArray &Body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<office:document-content "
         "xmlns:office=\"urn:o\" xmlns:table=\"urn:t\" xmlns:text=\"urn:x\">\n<office:body>"
         "<office:spreadsheet>" +
         Body + "</office:spreadsheet></office:body></office:document-content>\n";
}

// A part's bytes from their start, in blocks of Block bytes at most, once
// for each reader that asks.
std::function<TXmlForwardReader::TSource()> Blocks(const QByteArray &Part, qint64 Block) {
  return [Part, Block] {
    return [Part, Block, offset = qsizetype(0)](char *Buffer, qint64 Count) mutable {
      const qint64 n = std::min<qint64>({Count, Block, qint64(Part.size() - offset)});
      std::memcpy(Buffer, Part.constData() + offset, size_t(n));
      offset += n;
      return n;
    };
  };
}

} // namespace

// Parts changed at random places (markup, references, quotes, line ends,
// bytes that are no UTF-8 put in or taken out, read in blocks of every
// size): where the byte reader reads a part to its end, the parser reads it
// without an error and gives the same nodes; elsewhere it says it is not
// sure, and so do enough of the changed parts to show the rules at work.
TEST(XmlByteReader, ReadsWhatItReadsAsTheParserDoes) {
  const QByteArray seeds[] = {
      Document("<table:table table:name=\"A&amp;B\"><table:table-row table:number-rows-repeated="
               "'2'><table:table-cell table:number-columns-spanned=\"2\"><text:p>a<text:s "
               "text:c=\"3\"/>b&#x41;&lt;<text:span>c</text:span></text:p><text:p/></table:table-"
               "cell><table:covered-table-cell/></table:table-row></table:table>"),
      Document("<!-- c --><table:table table:name='x \"y\"'>\r\n  <table:table-row>"
               "<table:table-cell><text:p><![CDATA[<a> & b]]>\tz</text:p><office:annotation>"
               "<text:p>n</text:p></office:annotation></table:table-cell></table:table-row>"
               "<?pi data?></table:table>"),
      Document("<t:table xmlns:t=\"urn:t\" t:name=\"n\"><t:table-row><t:table-cell><p "
               "xmlns=\"urn:d\">&#233;\xc3\xa9\xe6\xbc\xa2\xf0\x9f\x98\x80</p></t:table-cell>"
               "</t:table-row></t:table><table:table table:is-sub-table=\"true\"/>"),
  };
  const QByteArray tokens[] = {"<",
                               ">",
                               "&",
                               "&amp;",
                               "&#0;",
                               "&#x41;",
                               "&#xD800;",
                               "&bogus;",
                               "\"",
                               "'",
                               "\r",
                               "\r\n",
                               "\n",
                               "]]>",
                               "<!--",
                               "-->",
                               "--",
                               "<![CDATA[",
                               "]]",
                               "/",
                               "=",
                               " ",
                               "\t",
                               ":",
                               "xmlns:q=\"u\" ",
                               " q:x=\"1\"",
                               "\xc3",
                               "\xe9",
                               "\xef\xbf\xbe",
                               "\xc0\xaf",
                               "<?x?>",
                               "<a>",
                               "</a>",
                               "<b/>",
                               "\x01",
                               "<!DOCTYPE d>",
                               "<?xml version=\"1.0\"?>",
                               " x=\"1\"",
                               " x='<'",
                               "&#10;",
                               "&#13;",
                               "\xef\xbb\xbf",
                               " table:number-rows-repeated=\"3\"",
                               " xmlns:table=\"urn:t2\"",
                               " xmlns=\"\"",
                               " xmlns:name=\"n\"",
                               "<table:table>",
                               "</table:table>",
                               "<text:p>",
                               "</text:p>",
                               "<x:y/>",
                               "a:b:c",
                               "&#x10FFFF;",
                               "&#x110000;",
                               "\xf4\x90\x80\x80",
                               "\xed\xa0\x80"};
  std::mt19937 random(20261230);
  auto pick = [&](size_t n) { return size_t(random() % std::max<size_t>(n, 1)); };
  int sure = 0, notSure = 0;
  for (int i = 0; i < 6000; ++i) {
    QByteArray part = seeds[pick(std::size(seeds))];
    for (size_t k = 0, changes = 1 + pick(3); k < changes; ++k) {
      const qsizetype at = qsizetype(pick(size_t(part.size()) + 1));
      switch (pick(4)) {
      case 0:
      case 1:
        part.insert(at, tokens[pick(std::size(tokens))]);
        break;
      case 2:
        part.remove(at, qsizetype(1 + pick(8)));
        break;
      default:
        part.insert(at, part.mid(qsizetype(pick(size_t(part.size()))), qsizetype(1 + pick(20))));
        break;
      }
    }
    if (i % 10 == 0)
      part = seeds[i / 10 % std::size(seeds)]; // the seeds themselves, in blocks of many sizes
    const qint64 block = qint64(1 + pick(i % 2 ? 7 : 300));
    const xmlnodes::TBothRead both = xmlnodes::ReadBoth(part, block);
    if (!both.Sure) {
      ++notSure;
      continue;
    }
    ++sure;
    ASSERT_EQ(both.Error.toStdString(), "") << part.toStdString();
    ASSERT_EQ(both.Bytes, both.Parsed) << part.toStdString();
  }
  EXPECT_GT(sure, 600);
  EXPECT_GT(notSure, 600);
}

// A part the byte reader leaves to the parser part way (a name that is not
// ASCII, a text over a megabyte, another encoding) is read on by the parser
// from where the bytes stopped: the nodes are the parser's, each once, also
// where the byte reader had given texts of the element it stopped in.
TEST(XmlForwardReader, ReadsOnWithTheParserWhereTheBytesStop) {
  const QByteArray big(2200000, 'w');
  const QByteArray rows = "<table:table><table:table-row><table:table-cell><text:p>one</text:p>"
                          "</table:table-cell></table:table-row>";
  const struct {
    const char *Name;
    QByteArray Part;
    bool Bytes; // read to the end without the parser
  } cases[] = {
      {"plain", Document(rows + "</table:table>"), true},
      {"a name not ASCII after texts",
       Document(rows + "<table:table-row><table:table-cell><text:p>ab&amp;<![CDATA[c]]>d"
                       "<\xc3\xa9/>e</text:p></table:table-cell></table:table-row></table:table>"),
       false},
      {"a name not ASCII between rows",
       Document(rows + "<\xc3\xa9 x=\"1\"/><table:table-row><table:table-cell><text:p>two"
                       "</text:p></table:table-cell></table:table-row></table:table>"),
       false},
      {"an attribute not ASCII",
       Document(rows + "<table:table-row \xc3\xa9=\"1\"><table:table-cell><text:p>two</text:p>"
                       "</table:table-cell></table:table-row></table:table>"),
       false},
      {"a text over a megabyte",
       Document(rows + "<table:table-row><table:table-cell><text:p>x" + big +
                "</text:p></table:table-cell></table:table-row></table:table>"),
       false},
      {"another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a><b>caf\xe9</b></a>",
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    for (const qint64 block : {qint64(7), qint64(4096), qint64(1) << 16}) {
      TXmlForwardReader reader(Blocks(c.Part, block), QStringLiteral("content.xml"));
      const QStringList forward = xmlnodes::Nodes(reader);
      TXmlPartReader parser(c.Part, QStringLiteral("content.xml"));
      const QStringList parsed = xmlnodes::Nodes(parser);
      EXPECT_EQ(forward, parsed) << "block " << block;
      EXPECT_EQ(reader.ReadsBytes(), c.Bytes) << "block " << block;
    }
  }

  // A part that is not well-formed past where the bytes stop gives the
  // parser's error, with the part's name.
  const QByteArray broken = Document(rows + "<\xc3\xa9/><table:table-row></table:table>");
  TXmlForwardReader reader(Blocks(broken, 1 << 16), QStringLiteral("content.xml"));
  try {
    while (reader.Read()) {
    }
    ADD_FAILURE() << "no error";
  } catch (const EDocumentFileError &e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("content.xml"))) << e.what();
  }
}
