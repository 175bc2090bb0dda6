/*
 * Checks the layers below the export formats: the exact bytes of the XML writer, the packing of a
 * folder into a ZIP file, and the life of the temporary folder in which a package is built. The
 * writer cases are a table, each a body that drives a writer and the bytes it must leave. The
 * other tests work on real files and look at them from outside, through the ZIP reader, raw bytes
 * or the file system.
 */
#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/package/Outfeed4ZipFile.h"
#include "exportlib/package/QXMLWriter.h"

#include "PackageParts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

using QXMLWriter::TQXMLWriter;

namespace {

// The writer lives in an inner block, so it is destroyed before the bytes are taken and nothing it
// might still hold back is missed.
QByteArray Written(const std::function<void(TQXMLWriter &)> &body) {
  TMemoryStream stream;
  {
    TQXMLWriter w(&stream);
    body(w);
  }
  return stream.Bytes();
}

// The label becomes part of the test's name, so it has to be unique and may hold only letters and
// digits.
struct TWriterCase {
  const char *label;
  std::function<void(TQXMLWriter &)> body;
  QByteArray expected;
};

class XmlWriterBytes : public ::testing::TestWithParam<TWriterCase> {};

TEST_P(XmlWriterBytes, WritesExactly) {
  EXPECT_EQ(Written(GetParam().body), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    QXMLWriter, XmlWriterBytes,
    ::testing::Values(
        TWriterCase{"EmptyElement",
                    [](TQXMLWriter &w) {
                      // The start tag stays open until it is known what follows. With nothing
                      // inside, EndNode closes it as <a/>, and its argument asks for the line end.
                      w.BeginNode(QStringLiteral("a"));
                      w.EndNode(true);
                    },
                    "<a/>\r\n"},
        TWriterCase{"NestedEmptyChild",
                    [](TQXMLWriter &w) {
                      w.BeginNode(QStringLiteral("a"));
                      // Beginning a child closes the parent's start tag with '>', so the parent
                      // later needs a full </a>.
                      w.BeginNode(QStringLiteral("b"));
                      w.EndNode(true);
                      w.EndNode(true);
                    },
                    "<a><b/>\r\n</a>\r\n"},
        TWriterCase{"AttributesAndNoLineEnd",
                    [](TQXMLWriter &w) {
                      // Names and values pair up by position: x with 1, y with 2.
                      w.BeginNode(QStringLiteral("a"), {QStringLiteral("x"), QStringLiteral("y")},
                                  {QStringLiteral("1"), QStringLiteral("2")});
                      // Possible only while the start tag is still open, so before the child
                      // begins.
                      w.AddAttr(QStringLiteral("z"), QStringLiteral("3"));
                      w.BeginNode(QStringLiteral("b"));
                      w.EndNode(false);
                      w.EndNode(false);
                    },
                    "<a x=\"1\" y=\"2\" z=\"3\"><b/></a>"},
        TWriterCase{"FullNodes",
                    [](TQXMLWriter &w) {
                      // An empty text gives the short form <e/>.
                      w.CreateFullNode(QStringLiteral("e"), QString());
                      w.CreateFullNode(QStringLiteral("t"), QStringLiteral("x"));
                      w.CreateFullNode(QStringLiteral("v"), {QStringLiteral("k")},
                                       {QStringLiteral("1")}, QStringLiteral("y"));
                    },
                    "<e/>\r\n<t>x</t>\r\n<v k=\"1\">y</v>\r\n"},
        TWriterCase{"DeclarationPieces",
                    [](TQXMLWriter &w) {
                      w.CreateProcessingInstruction(QStringLiteral("1.0"), QStringLiteral("UTF-8"),
                                                    QStringLiteral("yes"));
                      // An empty last argument leaves out the standalone attribute.
                      w.CreateProcessingInstruction(QStringLiteral("1.0"), QStringLiteral("UTF-8"),
                                                    QString());
                    },
                    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n"
                    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"},
        TWriterCase{
            "TextIsNotEscapedButUtf8",
            [](TQXMLWriter &w) {
              // The writer passes text on as it is, so escaping is the caller's duty; the next
              // call shows it done.
              w.CreateFullNode(QStringLiteral("t"), QStringLiteral("a<b&c"));
              w.CreateFullNode(QStringLiteral("t"),
                               Outfeed4Common::EscapeXmlText(QStringLiteral("a<b&c"), true));
              // Two Cyrillic letters of two bytes each and a Chinese one of three give the seven
              // bytes expected.
              w.CreateFullNode(QStringLiteral("t"), QStringLiteral("Жу漢"));
            },
            "<t>a<b&c</t>\r\n<t>a&lt;b&amp;c</t>\r\n<t>\xD0\x96\xD1\x83\xE6\xBC\xA2</t>\r\n"},
        TWriterCase{"UnstackedForms",
                    [](TQXMLWriter &w) {
                      // This family writes tags at once and is closed by name. Its bytes differ
                      // from the stacked calls: a blank follows the attributes, and a node begun
                      // with empty text still ends as <q></q>.
                      w.BeginNodeText(QStringLiteral("p"), QStringLiteral("t"),
                                      {QStringLiteral("a")}, {QStringLiteral("1")});
                      w.CreateFullNodeText(QStringLiteral("e"), QString(), {QStringLiteral("a")},
                                           {QStringLiteral("1")});
                      w.CreateFullNodeText(QStringLiteral("f"), QStringLiteral("x"), {}, {});
                      w.BeginNodeText(QStringLiteral("q"), QString(), {}, {});
                      w.EndNodeByName(QStringLiteral("q"), false);
                      w.EndNodeByName(QStringLiteral("p"), true);
                    },
                    "<p a=\"1\" >t<e a=\"1\" /><f>x</f><q></q></p>\r\n"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(QXMLWriter, UnbalancedEndRaises) {
  TMemoryStream stream;
  TQXMLWriter w(&stream);
  // Nothing was begun, so there is no node to take back.
  EXPECT_THROW(w.EndNode(true), EListError);
}

TEST(Outfeed4ZipFile, PacksFilesNotFoldersAndReplacesTheTarget) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("pkg"));
  QDir().mkpath(folder + QStringLiteral("/_rels"));
  // Folders without files must leave no entry in the archive.
  QDir().mkpath(folder + QStringLiteral("/empty/deeper"));
  // ASSERT_TRUE returns from the lambda only; the test itself goes on after a failure.
  auto put = [&](const QString &name, const QByteArray &bytes) {
    QFile f(folder + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  put(QStringLiteral("[Content_Types].xml"), "<Types/>");
  put(QStringLiteral("_rels/.rels"), "<Relationships/>");
  put(QStringLiteral("content.xml"), "<c/>");
  put(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text");
  const QString target = dir.filePath(QStringLiteral("out.zip"));
  {
    // The block closes the old file before Compress replaces it.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file");
  }
  TOutfeed4ZipFile::Compress(target, folder);
  const QStringList names = PackageEntryNames(target);
  // The mimetype entry comes first although its name sorts after the others, as OpenDocument
  // packages require.
  EXPECT_EQ(names, (QStringList{"mimetype", "[Content_Types].xml", "_rels/.rels", "content.xml"}));
  EXPECT_EQ(ReadPackageParts(target).value(QStringLiteral("_rels/.rels")),
            QByteArray("<Relationships/>"));
  QFile raw(target);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  // A local ZIP header takes 30 bytes and the name "mimetype" 8, so the content starts at offset
  // 38. Finding its 39 bytes there in plain form proves that the entry is stored uncompressed and
  // without an extra field.
  EXPECT_EQ(raw.read(80).mid(38, 39), QByteArray("application/vnd.oasis.opendocument.text"));
  // No helper file may stay beside the target.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.zip"});
}

TEST(PackageFolder, IsPrivateAndGoesAway) {
  QString path;
  {
    TPackageFolder folder;
    // Kept outside the block, because the object is gone when the path is checked again.
    path = folder.Path();
    folder.ForceDirectory(QStringLiteral("xl/worksheets"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Only the owner may enter, since the folder holds a copy of the exported data.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QFileInfo(path + QStringLiteral("/xl/worksheets")).isDir());
    QFile part(folder.FilePath(QStringLiteral("xl/worksheets/sheet1.xml")));
    // Leaves a file in the tree, so the clean-up has to remove a folder that is not empty. The
    // file object is destroyed first, being declared later.
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
  }
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(PackageFolder, AFolderThatCannotBeMadeIsNamedInTheError) {
  TPackageFolder folder;
  {
    // A plain file named xl stands where a folder is needed. Unlike missing permissions, this
    // stops every user, an administrator too.
    QFile blocker(folder.FilePath(QStringLiteral("xl")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  try {
    folder.ForceDirectory(QStringLiteral("xl/_rels"));
    FAIL() << "no error";
  } catch (const EOutfeedError &e) {
    EXPECT_TRUE(e.Message().contains(folder.FilePath(QStringLiteral("xl"))))
        << e.Message().toStdString();
  }
}

} // namespace
