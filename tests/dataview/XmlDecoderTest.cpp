/*
 * Checks the XML decoder on its way from bytes to a node tree and back to bytes. LoadFromStream
 * takes the value and already fills XmlError; ParseXml then builds the tree under Root(), and
 * SaveToStream writes that tree out. Loading therefore comes first, and nodes can be looked at
 * only after parsing. Saved text is often not the input letter for letter, so the expected strings
 * hold the writer's own form. Where the tree cannot hold a value, ReadWhole tells so and
 * OriginalBytes still gives the input.
 */
#include "dataview/core/XmlDecoder.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Loads as UTF-8 and parses, by default accepting several top elements. Keep the result in a
// variable when taking nodes from it, because they go with the decoder.
TXmlDecoder Parsed(const QString &xml, TRootNodeRequirement requirement = rnrNotRequire) {
  TXmlDecoder d;
  d.LoadFromStream(xml.toUtf8(), false, requirement);
  d.ParseXml();
  return d;
}

QString Saved(const TXmlDecoder &d) {
  return QString::fromUtf8(d.SaveToStream(false));
}

} // namespace

TEST(XmlDecoder, ElementsTextAndEmptyTagsMakeTheTreeAndWriteBack) {
  TXmlDecoder d;
  d.LoadFromStream(QByteArray("<a>x<b/>y</a>"), false, rnrRequire);
  d.ParseXml();
  ASSERT_EQ(d.Root().ChildCount(), 1);
  const TXmlNode *a = d.Root().Child(0);
  EXPECT_EQ(a->Name, QStringLiteral("a"));
  EXPECT_EQ(a->Value, QStringLiteral("x"));
  ASSERT_EQ(a->ChildCount(), 2);
  EXPECT_EQ(a->Child(0)->Name, QStringLiteral("b"));
  EXPECT_EQ(a->Child(0)->Kind, 4);
  // Text after a child gets a nameless node of its own. Joined to the value of a, it would be
  // written before b, as xy, and its place would be lost.
  EXPECT_TRUE(a->Child(1)->Name.isEmpty());
  EXPECT_EQ(a->Child(1)->Value, QStringLiteral("y"));
  EXPECT_EQ(Saved(d), QStringLiteral("<a>x<b />y</a>"));
  EXPECT_TRUE(d.XmlError().isEmpty());
}

// The output differs from the input in two ways: whitespace alone between elements is dropped, and
// <d></d> becomes <d />. Attributes keep their blanks and their kind of quotes.
TEST(XmlDecoder, WritesBackWhatItReads) {
  struct Case {
    QString in, out;
  } cases[] = {
      {"<?xml version=\"1.0\"?><r/>", "<?xml version=\"1.0\"?><r />"},
      {"<r>\n  <c k=\"1\">v</c>\n  <d></d>\n</r>", "<r><c k=\"1\">v</c><d /></r>"},
      {"<r>a &lt; b</r>", "<r>a &lt; b</r>"},
      {"<r><!-- a <b> comment --><![CDATA[<raw>&]]><s/></r>",
       "<r><!-- a <b> comment --><![CDATA[<raw>&]]><s /></r>"},
      {"<!DOCTYPE r [<!ENTITY e \"x\">]><r/>", "<!DOCTYPE r [<!ENTITY e \"x\">]><r />"},
      {"<a title=\"a  b\" c='d'>t</a>", "<a title=\"a  b\" c='d'>t</a>"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Saved(Parsed(c.in)), c.out) << c.in.toStdString();
}

TEST(XmlDecoder, DeclarationIsAUniqueKindZeroNode) {
  TXmlDecoder d = Parsed("<?xml version=\"1.0\"?>\n<doc/>");
  // Two and not three: the line break after the declaration makes no node.
  ASSERT_EQ(d.Root().ChildCount(), 2);
  const TXmlNode *decl = d.Root().Child(0);
  EXPECT_EQ(decl->Kind, 0);
  EXPECT_TRUE(decl->Unique);
  EXPECT_EQ(decl->Name, QStringLiteral("xml"));
  EXPECT_EQ(decl->Attributes, QStringLiteral("version=\"1.0\""));
  EXPECT_EQ(d.Root().Child(1)->Name, QStringLiteral("doc"));
}

TEST(XmlDecoder, EntitiesAreReplacedOnceAndValuesEscapedOnSave) {
  TXmlDecoder d = Parsed("<a>&amp;lt;</a>");
  // One pass turns &amp;lt; into &lt; and stops. A second pass would give a bare < and change the
  // meaning of the value.
  EXPECT_EQ(d.Root().Child(0)->Value, QStringLiteral("&lt;"));
  d.Root().Child(0)->Value = QStringLiteral("1 < 2 & 'q'");
  EXPECT_EQ(Saved(d), QStringLiteral("<a>1 &lt; 2 &amp; &apos;q&apos;</a>"));
}

TEST(XmlDecoder, RootRequirementDecidesAboutSeveralTopElements) {
  const QString two = QStringLiteral("<a/><b/>");
  // The requirement reaches the check: the same two elements are an error only where a single root
  // is required.
  EXPECT_FALSE(Parsed(two, rnrRequire).XmlError().isEmpty());
  EXPECT_TRUE(Parsed(two, rnrNotRequire).XmlError().isEmpty());
  EXPECT_TRUE(Parsed(two, rnrNoRoot).XmlError().isEmpty());
  // A broken value is still shown as far as it reads.
  TXmlDecoder broken = Parsed("<a><b>text</a", rnrRequire);
  EXPECT_FALSE(broken.XmlError().isEmpty());
  // Neither element was closed, yet the text read so far has to be in its node.
  EXPECT_EQ(broken.Root().Child(0)->Child(0)->Value, QStringLiteral("text"));
}

TEST(XmlDecoder, CheckLoadsNoExternalEntity) {
  // The entity's file is broken XML: were it loaded, the check would fail.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("entity.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<unclosed");
  file.close();
  // The reference &x; in the content matters: an entity that is declared but not used would give a
  // parser no reason to open the file.
  const QByteArray xml = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://" +
                         path.toUtf8() + "\">]><r>&x;</r>";
  TXmlDecoder d;
  d.LoadFromStream(xml, false, rnrRequire);
  // Parsing is not needed for this, as loading already runs the check. The entity left unresolved
  // must not count as an error either.
  EXPECT_TRUE(d.XmlError().isEmpty()) << d.XmlError().toStdString();
  EXPECT_TRUE(TXmlDecoder::CheckText(QString::fromUtf8(xml), rnrRequire).isEmpty());
}

TEST(XmlDecoder, WhitespaceBetweenElementsMakesNoNode) {
  TXmlDecoder d = Parsed("<r>\r\n   <a/>\n\t <b/>  </r>");
  ASSERT_EQ(d.Root().ChildCount(), 1);
  EXPECT_EQ(d.Root().Child(0)->ChildCount(), 2);
}

TEST(XmlDecoder, Utf16ValuesReadAndWriteWithoutMark) {
  const QString text = QStringLiteral("<a>\u00e9\u4e2d</a>");
  // Two bytes for each UTF-16 unit, in the machine's byte order and with no byte order mark. Only
  // the true passed to LoadFromStream tells the decoder how to read them.
  QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
  TXmlDecoder d;
  d.LoadFromStream(bytes, true, rnrRequire);
  d.ParseXml();
  EXPECT_TRUE(d.XmlError().isEmpty()) << d.XmlError().toStdString();
  EXPECT_EQ(d.Root().Child(0)->Value, QStringLiteral("\u00e9\u4e2d"));
  EXPECT_EQ(d.SaveToStream(true), bytes);
}

TEST(XmlDecoder, CopiedSubtreePastedAtAnotherDepthKeepsItsShape) {
  TXmlDecoder d = Parsed("<r><a k=\"q&quot;\"><b><c>1</c></b><d/></a><e><f/></e></r>");
  TXmlNode *a = d.Root().Child(0)->Child(0);
  const QString buffer = TXmlDecoder::CopyBufferOf(*a);
  // Quotes are doubled inside a quoted field, so k="q&quot;" becomes "k=""q&quot;""". The
  // reference stays as written, because attributes are kept as raw text.
  EXPECT_TRUE(buffer.startsWith(QStringLiteral("0;1;\"a\";\"k=\"\"q&quot;\"\"\";\"\";")));
  TXmlNode *f = d.Root().Child(0)->Child(1)->Child(0);
  // The copied node sits directly under r, and its copy lands two levels deeper, under f, so the
  // levels in the buffer have to count from the copied node and not from the root.
  TXmlDecoder::PasteCopyBuffer(*f, buffer);
  EXPECT_EQ(TXmlDecoder::NodeToXml(*f->Child(0)), TXmlDecoder::NodeToXml(*a));
  EXPECT_THROW(TXmlDecoder::PasteCopyBuffer(*f, QString()), EConvertError);
  // Still the one child from the first paste: the refused buffer added nothing.
  EXPECT_EQ(f->ChildCount(), 1);
}

TEST(XmlDecoder, AttributesSplitQuoteAwareAndKeepTheirValues) {
  const auto pairs = TXmlDecoder::SplitAttributes("title=\"a  b\" x = 'y z'  flag");
  ASSERT_EQ(pairs.size(), 3);
  EXPECT_EQ(pairs[0], qMakePair(QStringLiteral("title"), QStringLiteral("a  b")));
  EXPECT_EQ(pairs[1], qMakePair(QStringLiteral("x"), QStringLiteral("y z")));
  // A word without = has no name, and its text goes into the value.
  EXPECT_EQ(pairs[2], qMakePair(QString(), QStringLiteral("flag")));
  // Only the two named pairs are joined. The writer uses double quotes throughout, so the single
  // quotes around y z do not come back.
  EXPECT_EQ(TXmlDecoder::JoinAttributes(pairs.mid(0, 2)),
            QStringLiteral("title=\"a  b\" x=\"y z\""));
}

TEST(XmlDecoder, ValuesTheTokenizerOnceBrokeAreReadWholeAndWrittenAsRead) {
  struct Case {
    const char *hex;
    QString out;
  } cases[] = {
      {"3c7820793d223e223e3c2f783e", "<x y=\">\" />"}, // <x y=">"></x>
      {"3c612f3e78", "<a />x"},                        // <a/>x
      {"78", "x"},                                     // only text
      {"3c723e3c782f3e0a207461696c0a3c2f723e", "<r><x />\n tail\n</r>"},
      {"3c21444f43545950452072205b3c21454e54495459206520225d223e5d3e3c72202f3e",
       "<!DOCTYPE r [<!ENTITY e \"]\">]><r />"}, // a "]" in a quoted literal of the internal subset
      {"3c21444f43545950452072205b3c212d2d205d202d2d3e5d3e3c722f3e",
       "<!DOCTYPE r [<!-- ] -->]><r />"}, // and in a comment there
      {"3c3f7069206122623f3e3c722f3e",
       "<?pi a\"b?><r />"}, // a PI with an odd count of double quotes
      {"3c3f70687020696620282461203e203129206563686f20323b203f3e3c722f3e",
       "<?php if ($a > 1) echo 2; ?><r />"},                    // a PI with ">" in its data
      {"3c723e3c3f706920783f3f3e3c2f723e", "<r><?pi x?\?></r>"}, // a PI whose data ends in "?"
  };
  for (const Case &c : cases) {
    const QByteArray in = QByteArray::fromHex(c.hex);
    SCOPED_TRACE(in.toStdString());
    TXmlDecoder d;
    d.LoadFromStream(in, false, rnrNotRequire);
    d.ParseXml();
    EXPECT_TRUE(d.XmlError().isEmpty()) << d.XmlError().toStdString();
    // No error is not enough: the check looks at the text, while this tells that the tree holds
    // all of it and may be written in its place.
    EXPECT_TRUE(d.ReadWhole());
    EXPECT_EQ(Saved(d), c.out);
    // Written back and read again, the tree stays the same.
    TXmlDecoder again = Parsed(Saved(d));
    EXPECT_EQ(Saved(again), c.out);
  }
  TXmlDecoder quoted = Parsed(QString::fromUtf8(QByteArray::fromHex("3c7820793d223e223e3c2f783e")));
  ASSERT_EQ(quoted.Root().ChildCount(), 1);
  // The > inside the quotes must not end the tag; if it did, the rest would turn up as text.
  EXPECT_EQ(quoted.Root().Child(0)->Attributes, QStringLiteral("y=\">\""));
}

TEST(XmlDecoder, ValueTheTreeCannotHoldIsKeptAsItWas) {
  struct Case {
    const char *hex;
    // Kept apart from ReadWhole because the two can differ: a well-formed character reference
    // passes the check, and still the tree cannot keep it.
    bool error; // the check itself refuses it
  } cases[] = {
      {"3c622f3e003c", true},                 // <b/> NUL <
      {"3c723e3c212d2d", true},               // <r><!--
      {"3c723e26233630333b3c2f723e", false},  // <r>&#603;</r>: a reference the tree cannot keep
      {"3c723e3c21444f43545950452078", true}, // <r><!DOCTYPE x
  };
  for (const Case &c : cases) {
    const QByteArray in = QByteArray::fromHex(c.hex);
    SCOPED_TRACE(c.hex);
    // The root requirement must make no difference to whether a value is read whole.
    for (TRootNodeRequirement requirement : {rnrRequire, rnrNotRequire}) {
      TXmlDecoder d;
      d.LoadFromStream(in, false, requirement);
      d.ParseXml();
      EXPECT_EQ(!d.XmlError().isEmpty(), c.error) << d.XmlError().toStdString();
      EXPECT_FALSE(d.ReadWhole());
      // The way back to the input when the tree must not be saved, byte for byte and with any NUL
      // in it.
      EXPECT_EQ(d.OriginalBytes(false), in);
      // Reading what the tree would write gives that tree again: no end tag grows.
      const QString written = Saved(d);
      EXPECT_EQ(Saved(Parsed(written)), written);
    }
  }
  // The message has to name the NUL, both for raw bytes and for text already converted, even where
  // no root is asked for.
  EXPECT_NE(TXmlDecoder::CheckBytes(QByteArray::fromHex("3c622f3e003c")).indexOf("NUL"), -1);
  EXPECT_NE(TXmlDecoder::CheckText(QStringLiteral("<b/>") + QChar(0), rnrNoRoot).indexOf("NUL"),
            -1);
  TXmlDecoder comment = Parsed(QString::fromUtf8(QByteArray::fromHex("3c723e3c212d2d")));
  ASSERT_EQ(comment.Root().ChildCount(), 1);
  // An unfinished comment leaves r empty and does not become a half-read child.
  EXPECT_EQ(comment.Root().Child(0)->ChildCount(), 0);
}
