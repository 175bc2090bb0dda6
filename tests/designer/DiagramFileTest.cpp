// Diagram files: the XML form written and read back byte for byte (also
// under a locale with a decimal comma), the values and orders of the
// elements, tables that vanished from the database, and broken files that
// are refused with the model left as it was.

#include "designer/persist/vDBDPersist.h"

#include "tests/designer/DiagramFixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The database as the tests' model sees it.
struct Schema {
  QHash<QString, TvDBDEntityMetadata> Tables;
  QStringList Asked;

  void Add(const QString &name, const QStringList &columns, const QStringList &key,
           const QList<TvDBDForeignKeyMetadata> &foreign = {}) {
    TvDBDEntityMetadata e;
    e.Name = name;
    for (const QString &c : columns)
      e.Attributes << TvDBDAttributeMetadata{c, QStringLiteral("int(11)"), !key.contains(c), false};
    e.PrimaryKey = key;
    e.ForeignKeys = foreign;
    Tables.insert(name, e);
  }
  void Bind(TvDBDModel &model) {
    model.GetTableMetadata = [this](const QString &name, TvDBDEntityMetadata &e) {
      Asked << name;
      if (!Tables.contains(name))
        return false;
      e = Tables.value(name);
      return true;
    };
  }
};

QByteArray Save(const TvDBDModel &model) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  SaveToStreamNewFormat(model, buffer);
  return buffer.data();
}

void Load(TvDBDModel &model, const QByteArray &text) {
  QBuffer buffer;
  buffer.setData(text);
  buffer.open(QIODevice::ReadOnly);
  LoadFromStream(model, buffer);
}

// The text of one element's start tag (the first of that name).
QString StartTag(const QByteArray &xml, const QString &name) {
  const QString text = QString::fromUtf8(xml);
  const qsizetype at = text.indexOf(QLatin1Char('<') + name + QLatin1Char(' '));
  return at < 0 ? QString() : text.mid(at, text.indexOf(QLatin1Char('>'), at) - at + 1);
}

class DiagramFileTest : public DiagramTest {
protected:
  void SetUp() override {
    schema.Add(QStringLiteral("customers"), {"id", "name"}, {"id"});
    schema.Add(QStringLiteral("orders"), {"id", "customer_id"}, {"id"},
               {{QStringLiteral("fk_customer"), {"customer_id"}, QStringLiteral("customers"), {"id"}}});
    schema.Add(QStringLiteral("items"), {"order_id", "line"}, {"order_id", "line"},
               {{QStringLiteral("fk_order"), {"order_id"}, QStringLiteral("orders"), {"id"}}});
    schema.Bind(db);
    errors.clear();
    db.OnError = [this](TvDBDModel *, int code, const QString &text) {
      errors << QStringLiteral("%1 %2").arg(code).arg(text);
    };
  }
  // Two pages, the second current; the first holds all three tables (one
  // folded), the second one table; names with line breaks, tabs, markup
  // characters, quotes, non-Latin letters and an emoji.
  void Fill() {
    TvDBDCustomModelPage *first = db.Add();
    first->SetName(QStringLiteral("Shop \"main\"\r\n\tA & B < C > D 'é' Ж 漢 😀"));
    int x = 20;
    for (const char *name : {"customers", "orders", "items"}) {
      db.AddTable(first, schema.Tables.value(QString::fromLatin1(name)), QPoint(x, 40));
      x += 250;
    }
    db.TableByName(first, QStringLiteral("customers"))->SetHideSubitems(true);
    db.LinkRelations(first);
    first->AddViewPort(std::make_unique<TvDBDPageViewPort>(first, QStringLiteral("Main"), 150, 30, 40));
    TvDBDCustomModelPage *second = db.Add();
    second->SetName(QStringLiteral("Second"));
    second->Options()->SetGridXSize(20);
    db.AddTable(second, schema.Tables.value(QStringLiteral("orders")), QPoint(100, 100));
    db.SetCurrentPage(second);
  }
  QString Text() const { return GetDiagramText(db); }

  Schema schema;
  TvDBDModel db;
  QStringList errors;
};

} // namespace

TEST(DiagramValues, RatiosAreWrittenWithAPointAndReadEitherWay) {
  EXPECT_EQ(RatioToText(0.5), QStringLiteral("0.5"));
  EXPECT_EQ(RatioToText(0), QStringLiteral("0"));
  EXPECT_EQ(RatioToText(1), QStringLiteral("1"));
  EXPECT_EQ(RatioToText(1e-6), QStringLiteral("0.000001"));
  const struct {
    const char *Text;
    bool Ok;
    double Value;
  } cases[] = {{"0.25", true, 0.25}, {"0,25", true, 0.25}, {"1E-6", true, 1e-6},
               {"1", true, 1},       {"", false, 0},       {"half", false, 0}};
  for (const auto &c : cases) {
    double value = -1;
    EXPECT_EQ(TextToRatio(QString::fromLatin1(c.Text), value), c.Ok) << c.Text;
    if (c.Ok)
      EXPECT_DOUBLE_EQ(value, c.Value) << c.Text;
  }
  QLocale::setDefault(QLocale(QLocale::German));
  EXPECT_EQ(RatioToText(0.25), QStringLiteral("0.25"));
  QLocale::setDefault(QLocale::c());
}

TEST_F(DiagramFileTest, ARoundTripGivesTheSameBytes) {
  Fill();
  const QByteArray first = Save(db);
  if (qEnvironmentVariableIsSet("TESSALY_DUMP_DIAGRAM")) {
    QFile dump(qEnvironmentVariable("TESSALY_DUMP_DIAGRAM"));
    if (dump.open(QIODevice::WriteOnly))
      dump.write(first);
  }
  TvDBDModel other;
  schema.Bind(other);
  Load(other, first);
  EXPECT_EQ(Save(other), first);
  if (qEnvironmentVariableIsSet("TESSALY_DUMP_DIAGRAM")) {
    QFile dump(qEnvironmentVariable("TESSALY_DUMP_DIAGRAM") + QStringLiteral(".2"));
    if (dump.open(QIODevice::WriteOnly))
      dump.write(Save(other));
  }
  EXPECT_EQ(other.PagesCount(), 2);
  EXPECT_EQ(other.IndexOf(other.CurrentPage()), 1);
  EXPECT_EQ(other.GetPages(0)->Name(), db.GetPages(0)->Name());
  EXPECT_EQ(other.GetPages(0)->ObjGUID(), db.GetPages(0)->ObjGUID());
  EXPECT_TRUE(other.TableByName(other.GetPages(0), QStringLiteral("customers"))->HideSubitems());
  EXPECT_EQ(other.Relations(other.GetPages(0)).size(), 2);
  EXPECT_EQ(other.GetPages(1)->Options()->GridXSize(), 20);
  TvDBDPageViewPort *port = other.GetPages(0)->ViewPorts(0);
  EXPECT_EQ(port->Name(), QStringLiteral("Main"));
  EXPECT_EQ(port->Zoom(), 150);
  // Under a locale with a decimal comma the bytes stay the same.
  QLocale::setDefault(QLocale(QLocale::German));
  TvDBDModel third;
  schema.Bind(third);
  Load(third, first);
  EXPECT_EQ(Save(third), first);
  QLocale::setDefault(QLocale::c());

  // The texts travel as character references and the file passes xmllint.
  EXPECT_TRUE(first.contains("&#13;&#10;&#9;A &amp; B &lt; C"));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile file(dir.filePath(QStringLiteral("d.myd")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(first);
  file.close();
  QProcess lint;
  lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file.fileName()});
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

TEST_F(DiagramFileTest, WhatTheWriterWrites) {
  EXPECT_EQ(Save(db), QByteArray("<?xml version=\"1.0\"?>\n<VDBDModel Version=\"1\"/>\n"));
  Fill();
  const QByteArray xml = Save(db);
  EXPECT_TRUE(StartTag(xml, QStringLiteral("VDBDModel")).startsWith(
      QStringLiteral("<VDBDModel ActivePage=\"1\" Version=\"1\"")));
  // A table in its element style: the six values of "no own style".
  const QString table = StartTag(xml, QStringLiteral("Table"));
  EXPECT_TRUE(table.startsWith(QStringLiteral("<Table Name=\"customers\" GUID=\"{")));
  EXPECT_TRUE(table.contains(QStringLiteral(" PointLX=\"20\" PointLY=\"40\" ")));
  EXPECT_TRUE(table.contains(QStringLiteral(" HideSubItems=\"true\" FontColor=\"536870911\" "
                                            "FontSize=\"0\" FontStyle=\"---\" FontName=\"") +
                             QString(255, QLatin1Char(' ')) +
                             QStringLiteral("\" PenColor=\"536870911\" BrushColor=\"536870911\">")));
  // Every box starts with two style-only "Attribute" children.
  const QString text = QString::fromUtf8(xml);
  const qsizetype at = text.indexOf(QStringLiteral("<Table "));
  const QString afterTable = text.mid(at, text.indexOf(QStringLiteral("</Table>"), at) - at);
  const QStringList attributes = afterTable.split(QStringLiteral("<Attribute "));
  ASSERT_GE(attributes.size(), 4);
  EXPECT_TRUE(attributes[1].startsWith(QStringLiteral("FontColor=")));
  EXPECT_TRUE(attributes[2].startsWith(QStringLiteral("FontColor=")));
  EXPECT_TRUE(attributes[3].startsWith(QStringLiteral("GUID=")));
  EXPECT_TRUE(attributes[3].contains(QStringLiteral("Name=\"id\" DataType=\"int(11)\" "
                                                    "NotNull=\"true\" PrimaryKey=\"true\" Unique=\"false\"")));
  // A relation's links come before its points, and the count matches.
  const qsizetype r = text.indexOf(QStringLiteral("<Relation "));
  ASSERT_GE(r, 0);
  const QString relation = text.mid(r, text.indexOf(QStringLiteral("</Relation>"), r) - r);
  EXPECT_LT(relation.indexOf(QStringLiteral("<RelationLink ")), relation.indexOf(QStringLiteral("<Point ")));
  const QRegularExpressionMatch count =
      QRegularExpression(QStringLiteral("PointsCount=\"(\\d+)\"")).match(relation);
  ASSERT_TRUE(count.hasMatch());
  EXPECT_EQ(relation.count(QStringLiteral("<Point ")), count.captured(1).toInt());
  EXPECT_TRUE(relation.contains(QStringLiteral("BeginRatio=\"")));
  EXPECT_FALSE(relation.contains(QStringLiteral("e-")));
}

TEST_F(DiagramFileTest, ReadingFillsInWhatIsMissing) {
  const QByteArray xml =
      "<?xml version=\"1.0\"?><VDBDModel>"
      "<ModelPage Name=\"p1\"><Options Notation=\"0\" ShowEntIcons=\"1\" ShowAttrIcons=\"TRUE\" "
      "BringFocusedToFront=\"false\" DrawPKFirst=\"true\"><Grid DrawGrid=\"true\" SnapToGrid=\"true\" "
      "GridXSize=\"0\" GridYSize=\"15\"/></Options>"
      "<PageMetadata><Table Name=\"orders\" PointLX=\"40\" PointLY=\"60\" WidthL=\"200\" "
      "HeightL=\"120\"/></PageMetadata></ModelPage>"
      "<ModelPage Name=\"p2\"><Options Notation=\"1\" ShowEntIcons=\"0\" ShowAttrIcons=\"0\" "
      "BringFocusedToFront=\"0\" DrawPKFirst=\"0\"/></ModelPage></VDBDModel>";
  Load(db, xml);
  ASSERT_EQ(db.PagesCount(), 2);
  EXPECT_EQ(db.CurrentPage(), db.GetPages(0)); // no "ActivePage": the first
  EXPECT_EQ(db.GetPages(0)->Options()->GridXSize(), 10);
  EXPECT_EQ(db.GetPages(0)->Options()->GridYSize(), 15);
  TvDBDTable *t = db.TableByName(db.GetPages(0), QStringLiteral("orders"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->BasePointL(), QPoint(40, 60));
  EXPECT_FALSE(t->HideSubitems());
  // The customers table is not on the page: no relation for its key.
  EXPECT_TRUE(db.Relations(db.GetPages(0)).isEmpty());
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DiagramFileTest, TablesTheDatabaseNoLongerHasAreReportedOnceAndLeftOut) {
  Fill();
  const QByteArray xml = Save(db);
  schema.Tables.remove(QStringLiteral("orders"));
  TvDBDModel other;
  schema.Bind(other);
  other.OnError = db.OnError;
  Load(other, xml);
  // "orders" is on both pages: one report; asked for once.
  EXPECT_EQ(errors, QStringList{QStringLiteral("-1 orders")});
  EXPECT_EQ(schema.Asked.count(QStringLiteral("orders")), 1);
  EXPECT_EQ(other.TableByName(other.GetPages(0), QStringLiteral("orders")), nullptr);
  EXPECT_NE(other.TableByName(other.GetPages(0), QStringLiteral("items")), nullptr);
  // Both of its relations went with it, without a report.
  EXPECT_TRUE(other.Relations(other.GetPages(0)).isEmpty());
  EXPECT_EQ(other.Tables(other.GetPages(1)).size(), 0);
}

TEST_F(DiagramFileTest, BrokenFilesAreRefusedAndTheDiagramStaysAsItWas) {
  Fill();
  const QString before = Text();
  const QByteArray good = Save(db);
  QByteArray missingPoint = good;
  missingPoint.replace("<Point PointLX", "<Pointless PointLX");
  const struct {
    const char *Name;
    QByteArray Text;
    const char *Message;
  } cases[] = {
      {"not well-formed", QByteArray("<?xml version=\"1.0\"?><VDBDModel><ModelPage>"),
       "not well-formed"},
      {"another root", QByteArray("<?xml version=\"1.0\"?><Diagram/>"), "root element"},
      {"no Notation",
       QByteArray("<VDBDModel><ModelPage Name=\"p\"><Options ShowEntIcons=\"1\"/></ModelPage></VDBDModel>"),
       "\"Notation\""},
      {"a letter in an integer", QByteArray(good).replace("PointLX=\"20\"", "PointLX=\"2O\""),
       "is not an integer"},
      {"fewer points than counted", missingPoint, "PointsCount"},
      {"entities", QByteArray("<?xml version=\"1.0\"?><!DOCTYPE VDBDModel [<!ENTITY a \"aaaa\">]>"
                              "<VDBDModel Version=\"1\"/>"),
       "document type"},
      {"the older binary form, cut off", QByteArray("\x02\x00\x10\x00", 4), "binary form"},
  };
  for (const auto &c : cases) {
    try {
      Load(db, c.Text);
      ADD_FAILURE() << c.Name << ": read";
    } catch (const EvDBDFileError &e) {
      EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.Message))) << c.Name << ": "
                                                                      << e.Message().toStdString();
    }
    EXPECT_EQ(Text(), before) << c.Name;
  }
}
