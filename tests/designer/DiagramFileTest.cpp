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
  // Views, procedures and functions by kind and name.
  QHash<QPair<int, QString>, TvDBDEntityMetadata> Others;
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
  // Every kind of object through the one callback.
  void BindAll(TvDBDModel &model) {
    model.GetEntityMetadata = [this](TvDBDObjectType kind, const QString &name,
                                     TvDBDEntityMetadata &e) {
      Asked << name;
      if (kind == vdbdTable) {
        if (!Tables.contains(name))
          return false;
        e = Tables.value(name);
        return true;
      }
      const QPair<int, QString> key(int(kind), name);
      if (!Others.contains(key))
        return false;
      e = Others.value(key);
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

  // Fill, and on the first page a view with a key to customers, a
  // procedure, a function, two comments, a virtual relation, a bent
  // relation, own styles, and the IE notation with key names.
  void FillAll() {
    TvDBDEntityMetadata view;
    view.Name = QStringLiteral("open orders `x`");
    view.BodySQL = QStringLiteral("select * from orders where a < 3 & b > 2");
    view.Attributes << TvDBDAttributeMetadata{QStringLiteral("id"), QStringLiteral("int(11)"), true, false}
                    << TvDBDAttributeMetadata{QStringLiteral("customer_id"), QStringLiteral("int(11)"), true, false};
    view.ForeignKeys << TvDBDForeignKeyMetadata{QStringLiteral("v_customer"), {"customer_id"},
                                                QStringLiteral("customers"), {"id"}};
    schema.Others.insert({int(vdbdView), view.Name}, view);
    TvDBDEntityMetadata proc;
    proc.Name = QStringLiteral("add_order");
    proc.BodySQL = QStringLiteral("begin\r\n  select 1;\r\nend");
    for (const auto &[name, mode] : {std::pair{"p_in", ptIn}, {"p_out", ptOut}, {"p_both", ptInOut}}) {
      TvDBDAttributeMetadata a{QString::fromLatin1(name), QStringLiteral("int(11)"), true, false};
      a.AttrType = atParam;
      a.ParamType = mode;
      proc.Attributes << a;
    }
    proc.Attributes << TvDBDAttributeMetadata{QStringLiteral("result"), QStringLiteral("int(11)"), true, false};
    schema.Others.insert({int(vdbdProcedure), proc.Name}, proc);
    TvDBDEntityMetadata func;
    func.Name = QStringLiteral("order_total");
    func.ReturnDataType = QStringLiteral("decimal(10,2)");
    TvDBDAttributeMetadata ret{QString(), QStringLiteral("decimal(10,2)"), true, false};
    ret.AttrType = atParam;
    ret.ParamType = ptReturn;
    TvDBDAttributeMetadata id{QStringLiteral("p_id"), QStringLiteral("int(11)"), true, false};
    id.AttrType = atParam;
    func.Attributes << id << ret;
    schema.Others.insert({int(vdbdFunction), func.Name}, func);
    schema.BindAll(db);

    Fill();
    TvDBDCustomModelPage *first = db.GetPages(0);
    auto *options = qobject_cast<TvDBDModelOptions *>(first->Options());
    options->SetNotation(mnIE);
    options->SetDrawFKNames(true);
    db.AddBox(first, vdbdView, view, QPoint(20, 300));
    db.AddBox(first, vdbdProcedure, proc, QPoint(270, 300));
    db.AddBox(first, vdbdFunction, func, QPoint(520, 300));
    db.AddComment(first, QPoint(20, 500),
                  QStringLiteral("Line one\r\n\tA & B < C \"q\" 'é' Ж 漢 😀"));
    db.AddComment(first, QPoint(300, 500))->SetResizedRect(TRect(300, 500, 520, 620));
    db.LinkRelations(first);
    TvDBDTable *orders = db.TableByName(first, QStringLiteral("orders"));
    orders->SetFontStyle(TFontStyles(fsBold) | fsItalic);
    orders->SetBrushColor(0x00DDEEFF);
    // The items below and to the right: the relation bends; its middle
    // segment is dragged off the middle.
    TvDBDTable *items = db.TableByName(first, QStringLiteral("items"));
    items->SetBasePointL(QPoint(620, 200));
    auto *fk = static_cast<TvDBDRelation *>(db.RelationByName(first, QStringLiteral("fk_order")));
    bentMiddle = -1;
    for (int i = 1; i + 2 < fk->PointsCount(); ++i)
      if (fk->GetPointL(i).x() == fk->GetPointL(i + 1).x()) {
        defaultMiddle = fk->GetPointL(i).x();
        fk->MoveSegment(i, defaultMiddle + 40);
        bentMiddle = fk->GetPointL(i).x();
        break;
      }
    db.AddVirtualRelation(first, QStringLiteral("vr_items_customers"),
                          db.TableByName(first, QStringLiteral("customers")), items, {"line"},
                          {"id"});
  }
  int defaultMiddle = -1, bentMiddle = -1;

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
  // Every ratio reads back as the same number: a line's end is computed
  // from it.
  for (double v : {1.0 / 3, 40.0 / 217, 20.0 / 161, 0.12422360248447205, 1e-9, 0.999999999999})
    EXPECT_EQ(RatioToText(v).toDouble(), v) << RatioToText(v).toStdString();
  const struct {
    const char *Text;
    bool Ok;
    double Value;
  } cases[] = {{"0.25", true, 0.25}, {"0,25", true, 0.25}, {"1E-6", true, 1e-6},
               {"1", true, 1},       {"", false, 0},       {"half", false, 0}};
  for (const auto &c : cases) {
    double value = -1;
    EXPECT_EQ(TextToRatio(QString::fromLatin1(c.Text), value), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_DOUBLE_EQ(value, c.Value) << c.Text;
    }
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

TEST_F(DiagramFileTest, EveryKindOfObjectRoundTrips) {
  FillAll();
  ASSERT_NE(bentMiddle, -1);
  ASSERT_NE(bentMiddle, defaultMiddle);
  const QByteArray first = Save(db);
  for (const bool comma : {false, true}) {
    if (comma)
      QLocale::setDefault(QLocale(QLocale::German));
    TvDBDModel other;
    schema.BindAll(other);
    Load(other, first);
    EXPECT_EQ(Save(other), first) << (comma ? "decimal comma" : "decimal point");
    QLocale::setDefault(QLocale::c());
    TvDBDCustomModelPage *page = other.GetPages(0);
    // The objects are back with their identities, texts, bends and styles.
    EXPECT_NE(other.ViewByName(page, QStringLiteral("open orders `x`")), nullptr);
    EXPECT_EQ(other.ProcedureByName(page, QStringLiteral("add_order"))->GetAttributeType(), vdbdProcedure);
    EXPECT_NE(other.FunctionByName(page, QStringLiteral("order_total")), nullptr);
    ASSERT_EQ(other.Comments(page).size(), 2);
    EXPECT_EQ(other.Comments(page)[0]->CommentText(),
              db.Comments(db.GetPages(0))[0]->CommentText());
    EXPECT_EQ(other.Comments(page)[0]->Name(), db.Comments(db.GetPages(0))[0]->ObjGUID());
    EXPECT_EQ(other.Comments(page)[1]->WidthL(), 212);
    ASSERT_EQ(other.VirtualRelations(page).size(), 1);
    EXPECT_EQ(other.VirtualRelations(page)[0]->ChildColumns(), QStringList{"line"});
    auto *fk = static_cast<TvDBDRelation *>(other.RelationByName(page, QStringLiteral("fk_order")));
    auto *was = static_cast<TvDBDRelation *>(db.RelationByName(db.GetPages(0), QStringLiteral("fk_order")));
    ASSERT_NE(fk, nullptr);
    ASSERT_EQ(fk->PointsCount(), was->PointsCount());
    for (int i = 0; i < fk->PointsCount(); ++i)
      EXPECT_EQ(fk->GetPointL(i), was->GetPointL(i)) << i;
    EXPECT_EQ(other.TableByName(page, QStringLiteral("orders"))->FontStyle(),
              TFontStyles(fsBold) | fsItalic);
    EXPECT_EQ(other.TableByName(page, QStringLiteral("orders"))->BrushColor(), TColor(0x00DDEEFF));
    EXPECT_EQ(qobject_cast<TvDBDModelOptions *>(page->Options())->Notation(), mnIE);
    // A view's relation to a table comes back from its metadata.
    EXPECT_NE(other.RelationByName(page, QStringLiteral("v_customer")), nullptr);
  }
  // The element forms of the new kinds.
  const QString text = QString::fromUtf8(first);
  EXPECT_TRUE(StartTag(first, QStringLiteral("StoredFunc"))
                  .startsWith(QStringLiteral("<StoredFunc GUID=\"{")));
  EXPECT_TRUE(StartTag(first, QStringLiteral("StoredFunc"))
                  .contains(QStringLiteral("BodySQL=\"\" ReturnDataType=\"decimal(10,2)\" FontColor=")));
  EXPECT_TRUE(StartTag(first, QStringLiteral("View")).contains(
      QStringLiteral(" Name=\"open orders `x`\" PointLX=\"20\" PointLY=\"300\" ")));
  EXPECT_TRUE(text.contains(QStringLiteral("Name=\"p_out\" DataType=\"int(11)\" AttrType=\"1\" ParamType=\"1\" FontColor=")));
  EXPECT_TRUE(text.contains(QStringLiteral("Name=\"result\" DataType=\"int(11)\" AttrType=\"0\" ParamType=\"0\" FontColor=")));
  EXPECT_TRUE(text.contains(QStringLiteral("Name=\"customer_id\" DataType=\"int(11)\" FontColor=")));
  EXPECT_TRUE(StartTag(first, QStringLiteral("Comment")).contains(
      QStringLiteral("Comments=\"Line one&#13;&#10;&#9;A &amp; B &lt; C &quot;q&quot;")));
  const QString virt = StartTag(first, QStringLiteral("VirtualRelation"));
  EXPECT_TRUE(virt.contains(QStringLiteral(" RelName=\"vr_items_customers\" ")));
  EXPECT_TRUE(virt.contains(QStringLiteral(" PKTable=\"items\" RefTableName=\"customers\" "
                                           "RefFieldNames=\"id\" RefDatabaseName=\"\" FieldNames=\"line\" ")));
  // Bold and italic on a plain style.
  EXPECT_TRUE(StartTag(first, QStringLiteral("Table")).contains(QStringLiteral("FontStyle=\"---\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("<Table Name=\"orders\"")));
  const qsizetype orders = text.indexOf(QStringLiteral("<Table Name=\"orders\""));
  EXPECT_TRUE(text.mid(orders, text.indexOf(QLatin1Char('>'), orders) - orders)
                  .contains(QStringLiteral("FontStyle=\"** \"")));

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile file(dir.filePath(QStringLiteral("all.myd")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(first);
  file.close();
  QProcess lint;
  lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file.fileName()});
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

TEST_F(DiagramFileTest, StylesHiddenObjectsAndViewsThatVanished) {
  FillAll();
  TvDBDCustomModelPage *first = db.GetPages(0);
  // Strike-out alone has no sign of its own: three blanks.
  TvDBDTable *customers = db.TableByName(first, QStringLiteral("customers"));
  customers->SetFontStyle(TFontStyles(fsStrikeOut));
  // A hidden comment is not written.
  db.HideObjects(first, QList<TvDBDFloatObject *>{db.Comments(first)[1]});
  const QByteArray xml = Save(db);
  EXPECT_TRUE(StartTag(xml, QStringLiteral("Table")).contains(QStringLiteral("FontStyle=\"   \"")));
  EXPECT_EQ(QString::fromUtf8(xml).count(QStringLiteral("<Comment ")), 1);
  // The view and the procedure are gone from the database: each reported
  // once and left out with their relations.
  schema.Others.remove({int(vdbdView), QStringLiteral("open orders `x`")});
  schema.Others.remove({int(vdbdProcedure), QStringLiteral("add_order")});
  TvDBDModel other;
  schema.BindAll(other);
  other.OnError = db.OnError;
  Load(other, xml);
  EXPECT_EQ(errors, (QStringList{QStringLiteral("-1 open orders `x`"), QStringLiteral("-1 add_order")}));
  TvDBDCustomModelPage *page = other.GetPages(0);
  EXPECT_EQ(other.ViewByName(page, QStringLiteral("open orders `x`")), nullptr);
  EXPECT_EQ(other.RelationByName(page, QStringLiteral("v_customer")), nullptr);
  EXPECT_NE(other.FunctionByName(page, QStringLiteral("order_total")), nullptr);
  EXPECT_EQ(other.Boxes(page).size(), 4);
}

TEST_F(DiagramFileTest, ReadingBoxesRelationsAndStyles) {
  schema.Add(QStringLiteral("t"), {"id"}, {"id"});
  schema.Bind(db);
  const QByteArray head =
      "<?xml version=\"1.0\"?><VDBDModel><ModelPage Name=\"p\"><Options Notation=\"0\" "
      "ShowEntIcons=\"1\" ShowAttrIcons=\"1\" BringFocusedToFront=\"0\" DrawPKFirst=\"1\"/>"
      "<PageMetadata>";
  const QByteArray tail = "</PageMetadata></ModelPage></VDBDModel>";
  const QByteArray blanks(255, ' ');
  Load(db, head +
               "<Table Name=\"t\" PointLX=\"40\" PointLY=\"60\" WidthL=\"200\" HeightL=\"120\" "
               "FontColor=\"536870911\" FontSize=\"0\" FontStyle=\"** \" FontName=\"" + blanks +
               "\" PenColor=\"536870911\" BrushColor=\"255\"/>"
               "<Comment PointLX=\"40\" PointLY=\"60\" WidthL=\"200\" HeightL=\"120\" Comments=\"c\" "
               "FontColor=\"255\" FontSize=\"0\" FontStyle=\"---\" PenColor=\"536870911\" BrushColor=\"255\"/>" +
               tail);
  TvDBDCustomModelPage *page = db.GetPages(0);
  TvDBDTable *t = db.TableByName(page, QStringLiteral("t"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ResizedRect(), TRect(40, 60, 244, 184));
  EXPECT_EQ(QSize(t->WidthL(), t->HeightL()), QSize(200, 120));
  EXPECT_EQ(t->FontStyle(), TFontStyles(fsBold) | fsItalic);
  EXPECT_EQ(t->BrushColor(), TColor(255));
  ASSERT_EQ(db.Comments(page).size(), 1);
  TvDBDComment *c = db.Comments(page)[0];
  EXPECT_EQ(c->ResizedRect(), TRect(40, 60, 240, 180));
  EXPECT_EQ(c->CommentText(), QStringLiteral("c"));
  // Its group lacks "FontName": nothing of it is taken.
  EXPECT_NE(c->FontColor(), TColor(255));
  EXPECT_NE(c->BrushColor(), TColor(255));

  // A virtual relation without sides and ratios; ratios with a comma; a
  // routine item without "AttrType".
  const TvDBDFileModel records = ReadDiagramXml(
      head +
      "<VirtualRelation RelName=\"v\" PointLX=\"0\" PointLY=\"0\" PKTable=\"a\" RefTableName=\"b\" "
      "FieldNames=\"x,&quot;y z&quot;\" PointsCount=\"2\"><Point PointLX=\"1\" PointLY=\"2\"/>"
      "<Point PointLX=\"3\" PointLY=\"2\"/></VirtualRelation>"
      "<VirtualRelation RelName=\"w\" PointLX=\"0\" PointLY=\"0\" BeginSide=\"2\" BeginRatio=\"0,25\" "
      "EndRatio=\"0.75\" PointsCount=\"2\"><Point PointLX=\"1\" PointLY=\"2\"/>"
      "<Point PointLX=\"3\" PointLY=\"2\"/></VirtualRelation>"
      "<StoredProc Name=\"p\" PointLX=\"0\" PointLY=\"0\"><Attribute/><Attribute/>"
      "<Attribute Name=\"r\"/><Attribute Name=\"i\" AttrType=\"1\" ParamType=\"2\"/></StoredProc>" +
      tail);
  const TvDBDFilePage &p = records.Pages[0];
  ASSERT_EQ(p.VirtualRelations.size(), 2);
  EXPECT_EQ(p.VirtualRelations[0].BeginSide, 0);
  EXPECT_DOUBLE_EQ(p.VirtualRelations[0].BeginRatio, 0.5);
  EXPECT_DOUBLE_EQ(p.VirtualRelations[0].EndRatio, 0.5);
  EXPECT_EQ(p.VirtualRelations[0].FieldNames, (QStringList{"x", "y z"}));
  EXPECT_EQ(p.VirtualRelations[1].BeginSide, 2);
  EXPECT_DOUBLE_EQ(p.VirtualRelations[1].BeginRatio, 0.25);
  EXPECT_DOUBLE_EQ(p.VirtualRelations[1].EndRatio, 0.75);
  ASSERT_EQ(p.Tables.size(), 1);
  EXPECT_EQ(p.Tables[0].Kind, fbStoredProc);
  ASSERT_EQ(p.Tables[0].Columns.size(), 2);
  EXPECT_EQ(p.Tables[0].Columns[0].AttrType, 0);
  EXPECT_EQ(p.Tables[0].Columns[1].AttrType, 1);
  EXPECT_EQ(p.Tables[0].Columns[1].ParamType, 2);
  // An empty side of a virtual relation is refused, not read as 0.
  EXPECT_THROW(ReadDiagramXml(head +
                              "<VirtualRelation RelName=\"v\" PointLX=\"0\" PointLY=\"0\" BeginSide=\"\" "
                              "PointsCount=\"0\"/>" +
                              tail),
               EvDBDFileError);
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

// A table that gained columns after the diagram was saved: a box that had
// room for all the columns it was saved with grows for the new ones, as it
// does when the page is refreshed; one the user made shorter keeps its
// size and still hides its lower rows.
TEST_F(DiagramFileTest, ColumnsATableGainedShowInItsBoxUnlessTheUserMadeItShorter) {
  struct Case {
    const char *Name;
    int ExtraHeight; // added to the box's own height before saving; 0 for none
    bool Refresh;    // the columns come with a refresh instead of a reading
    bool AllShown;
  };
  const QList<Case> cases = {
      {"never resized", 0, false, true},          {"made taller", 40, false, true},
      {"made shorter", -20, false, false},        {"never resized, refreshed", 0, true, true},
      {"made taller, refreshed", 40, true, true}, {"made shorter, refreshed", -20, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    schema.Add(QStringLiteral("t"), {"id", "a", "b"}, {"id"});
    TvDBDModel before;
    schema.Bind(before);
    TvDBDTable *t =
        before.AddTable(before.Add(), schema.Tables.value(QStringLiteral("t")), QPoint(40, 40));
    const int width = t->WidthL(), height = t->HeightL();
    if (c.ExtraHeight != 0)
      t->SetResizedRect(TRect(40, 40, 40 + width + 4, 40 + height + c.ExtraHeight + 4));
    ASSERT_EQ(t->AllRowsShown(), c.ExtraHeight >= 0);
    const int savedHeight = t->HeightL();
    const QByteArray xml = Save(before);
    const QStringList gained = {"id", "a", "b", "c", "d", "e", "f"};
    TvDBDModel after;
    schema.Bind(after);
    if (!c.Refresh)
      schema.Add(QStringLiteral("t"), gained, {"id"});
    Load(after, xml);
    TvDBDCustomModelPage *page = after.GetPages(0);
    after.SetCurrentPage(page);
    if (c.Refresh) {
      schema.Add(QStringLiteral("t"), gained, {"id"});
      after.RefreshCurrentPage();
    }
    TvDBDTable *box = after.TableByName(page, QStringLiteral("t"));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->Metadata().Attributes.size(), gained.size());
    EXPECT_EQ(box->AllRowsShown(), c.AllShown);
    EXPECT_EQ(box->ShownRowCount() == int(gained.size()), c.AllShown);
    // The last column's line is on the box exactly when all rows show.
    EXPECT_EQ(box->RowTextRectL(int(gained.size()) - 1).Width() > 0, c.AllShown);
    EXPECT_EQ(box->BasePointL(), QPoint(40, 40));
    EXPECT_EQ(box->WidthL(), width);
    if (c.AllShown)
      EXPECT_GT(box->HeightL(), savedHeight);
    else
      EXPECT_EQ(box->HeightL(), savedHeight);
    // What shows is saved: read again, the box is as it was.
    TvDBDModel again;
    schema.Bind(again);
    Load(again, Save(after));
    TvDBDTable *reread = again.TableByName(again.GetPages(0), QStringLiteral("t"));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->HeightL(), box->HeightL());
    EXPECT_EQ(reread->ShownRowCount(), box->ShownRowCount());
  }
}

// Reading reports how far the fetches from the database have come: rising
// percentages, each once, the last 100, and none before the first fetch.
TEST_F(DiagramFileTest, ReadingReportsItsProgressInPercent) {
  Fill();
  const QByteArray xml = Save(db);
  TvDBDModel other;
  schema.Bind(other);
  schema.Asked.clear();
  QList<int> percents;
  QList<qsizetype> asked;
  QBuffer buffer;
  buffer.setData(xml);
  buffer.open(QIODevice::ReadOnly);
  LoadFromStream(other, buffer, [&](int percent) {
    percents << percent;
    asked << schema.Asked.size();
  });
  ASSERT_FALSE(percents.isEmpty());
  EXPECT_EQ(percents.last(), 100);
  for (qsizetype i = 1; i < percents.size(); ++i)
    EXPECT_GT(percents[i], percents[i - 1]) << i;
  EXPECT_GT(percents.size(), 1);
  EXPECT_GE(asked.first(), 1);
  EXPECT_EQ(asked.last(), schema.Asked.size());
  // An empty diagram ends at once.
  TvDBDModel empty;
  QList<int> none;
  ApplyDiagram(empty, TvDBDFileModel(), [&](int percent) { none << percent; });
  EXPECT_EQ(none, QList<int>{100});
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
       QByteArray("<VDBDModel><ModelPage Name=\"p\"><Options "
                  "ShowEntIcons=\"1\"/></ModelPage></VDBDModel>"),
       "\"Notation\""},
      {"a letter in an integer", QByteArray(good).replace("PointLX=\"20\"", "PointLX=\"2O\""),
       "is not an integer"},
      {"fewer points than counted", missingPoint, "PointsCount"},
      {"entities",
       QByteArray("<?xml version=\"1.0\"?><!DOCTYPE VDBDModel [<!ENTITY a \"aaaa\">]>"
                  "<VDBDModel Version=\"1\"/>"),
       "document type"},
      {"the older binary form, cut off", QByteArray("\x02\x00\x10\x00", 4), "binary form"},
      // Its first byte makes it the binary form; nothing else in it does.
      {"18 bytes of junk starting with 2",
       QByteArray("\x02\xA5\x5A\xC3\x3C\x99\x66\x81\x7E\xE7\x18\xDB\x24\xBD\x42\xF0\x0F\x96", 18),
       "not a diagram"},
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

namespace {

// Records of the older binary form, little-endian.
struct Binary {
  QByteArray Data;
  Binary &U16(quint16 v) {
    Data.append(char(v & 0xff)).append(char(v >> 8));
    return *this;
  }
  Binary &I32(qint32 v) {
    for (int i = 0; i < 4; ++i)
      Data.append(char((quint32(v) >> (8 * i)) & 0xff));
    return *this;
  }
  Binary &Name(const QByteArray &name) {
    I32(qint32(name.size()));
    Data.append(name);
    return *this;
  }
  Binary &Object(quint16 tag, const QByteArray &name, quint16 x, quint16 y) {
    U16(tag).Name(name).U16(x).U16(y);
    Data.append(QByteArray(18, '\0'));
    return *this;
  }
};

} // namespace

TEST_F(DiagramFileTest, TheOlderBinaryForm) {
  // Tags 1, 2 and 3 and an unknown one are passed over by their sizes.
  Binary b;
  b.U16(2).I32(0x01020304).U16(1).U16(0xffff).U16(3).I32(7).U16(99);
  b.Object(16, "orders", 40, 60).Object(48, "add_order", 300, 60).Object(64, "open", 40, 300);
  b.U16(16).I32(0).U16(5).U16(6).Data.append(QByteArray(18, '\0'));
  b.U16(16).I32(-3).U16(5).U16(6).Data.append(QByteArray(18, '\0'));
  b.U16(32).Name("fk_customer").Name("orders").U16(2).U16(0).I32(2).I32(1).I32(2).I32(3).I32(4);
  b.U16(0).U16(16); // after the end: never read
  TvDBDFileModel records = ReadDiagramBinary(b.Data);
  ASSERT_EQ(records.Pages.size(), 1);
  const TvDBDFilePage &p = records.Pages[0];
  ASSERT_EQ(p.Tables.size(), 5);
  EXPECT_EQ(p.Tables[0].Kind, fbTable);
  EXPECT_EQ(p.Tables[0].Name, QStringLiteral("orders"));
  EXPECT_EQ(QPoint(p.Tables[0].X, p.Tables[0].Y), QPoint(40, 60));
  EXPECT_EQ(p.Tables[1].Kind, fbStoredProc);
  EXPECT_EQ(p.Tables[2].Kind, fbView);
  EXPECT_EQ(p.Tables[3].Name, QString()); // a length of 0
  EXPECT_EQ(p.Tables[4].Name, QString()); // or less
  ASSERT_EQ(p.Relations.size(), 1);
  EXPECT_EQ(p.Relations[0].Name, QStringLiteral("fk_customer"));
  EXPECT_EQ(p.Relations[0].FKTable, QStringLiteral("orders"));
  // Ending at a record boundary without tag 0 ends the stream.
  // A file of this form starts with the byte 2: a tag 2 record.
  Binary open;
  open.U16(2).I32(0).Object(16, "customers", 10, 10).Object(16, "orders", 300, 10);
  open.U16(32).Name("fk_customer").Name("orders").U16(2).U16(0).I32(0);
  Load(db, open.Data);
  ASSERT_EQ(db.PagesCount(), 1);
  TvDBDCustomModelPage *page = db.GetPages(0);
  EXPECT_EQ(db.TableByName(page, QStringLiteral("customers"))->BasePointL(), QPoint(10, 10));
  EXPECT_EQ(db.TableByName(page, QStringLiteral("orders"))->BasePointL(), QPoint(300, 10));
  // The relation record found its key among the orders' foreign keys.
  ASSERT_EQ(db.Relations(page).size(), 1);
  EXPECT_EQ(db.Relations(page)[0]->Name(), QStringLiteral("fk_customer"));

  // Cut off inside a record, or a name past the end: refused whole, the
  // diagram as it was.
  const QString before = Text();
  Binary cut;
  cut.U16(2).I32(0).Object(16, "customers", 10, 10).U16(16).Name("orders").U16(3);
  Binary pastEnd;
  pastEnd.U16(2).I32(0).Object(16, "customers", 10, 10).U16(16).I32(1000).Data.append("orders");
  Binary points;
  points.U16(2).I32(0).U16(32).Name("fk").Name("orders").U16(0).U16(0).I32(5).I32(1);
  for (const QByteArray &bad : {cut.Data, pastEnd.Data, points.Data}) {
    EXPECT_THROW(Load(db, bad), EvDBDFileError);
    EXPECT_EQ(Text(), before);
  }
}

// Files of the earlier style scheme ("Entity", "EntitySelected", "Attr"):
// the boxes take the colours and font of "Entity", the selection only its
// background, the columns only the font of "Attr"; every object's own look
// is dropped after reading.
TEST_F(DiagramFileTest, EarlierStyleSchemeResetsTheObjectsToTheirStyles) {
  schema.Add(QStringLiteral("t"), {"id"}, {"id"});
  schema.Bind(db);
  auto style = [](const char *object, int color, int text, const char *font, int size) {
    return QByteArray("<Style Object=\"") + object + "\"><Colors Color=\"" +
           QByteArray::number(color) + "\" TextColor=\"" + QByteArray::number(text) +
           "\"/><Font Name=\"" + font + "\" Size=\"" + QByteArray::number(size) + "\"/></Style>";
  };
  const QByteArray blanks(255, ' ');
  const QByteArray body =
      "<PageMetadata><Table Name=\"t\" PointLX=\"40\" PointLY=\"60\" WidthL=\"200\" HeightL=\"120\" "
      "FontColor=\"536870911\" FontSize=\"0\" FontStyle=\"---\" FontName=\"" + blanks +
      "\" PenColor=\"536870911\" BrushColor=\"255\"/></PageMetadata></ModelPage></VDBDModel>";
  for (bool earlier : {true, false}) {
    TvDBDModel model;
    schema.Bind(model);
    const QByteArray styles =
        earlier ? style("Page", 0xEEEEEE, 0x111111, "Courier", 9) +
                      style("entity", 0x00FFFF, 0x800000, "Arial", 12) +
                      style("EntitySelected", 0x00FF00, 0x0000FF, "Times", 20) +
                      style("Attr", 0x0000FF, 0x00FF00, "Courier", 8) +
                      style("AttrSelected", 0xFF0000, 0xFF0000, "Times", 30)
                : style("Table", 0x00FFFF, 0x800000, "Arial", 12);
    Load(model, "<?xml version=\"1.0\"?><VDBDModel><ModelPage Name=\"p\"><Options Notation=\"0\" "
                    "ShowEntIcons=\"1\" ShowAttrIcons=\"1\" BringFocusedToFront=\"0\" DrawPKFirst=\"1\">" +
                    styles + "</Options>" + body);
    TvDBDCustomModelPage *page = model.GetPages(0);
    TvDBDCustomModelOptions *o = page->Options();
    EXPECT_EQ(o->Attributes(vdbdTable)->BackgroundColor(), TColor(0x00FFFF)) << earlier;
    EXPECT_EQ(o->Attributes(vdbdTable)->Font()->Color(), TColor(0x800000)) << earlier;
    EXPECT_EQ(o->Attributes(vdbdTable)->Font()->Name(), QStringLiteral("Arial")) << earlier;
    TvDBDTable *t = model.TableByName(page, QStringLiteral("t"));
    ASSERT_NE(t, nullptr);
    if (!earlier) {
      // The current scheme keeps the table's own fill.
      EXPECT_EQ(t->BrushColor(), TColor(255));
      EXPECT_EQ(o->Attributes(vdbdView)->BackgroundColor(), TColor(Graphics::clWhite));
      continue;
    }
    for (TvDBDObjectType k : {vdbdView, vdbdFunction, vdbdProcedure}) {
      EXPECT_EQ(o->Attributes(k)->BackgroundColor(), TColor(0x00FFFF)) << k;
      EXPECT_EQ(o->Attributes(k)->Font()->Size(), 12) << k;
    }
    EXPECT_EQ(o->Attributes(vdbdPage)->Font()->Name(), QStringLiteral("Courier"));
    EXPECT_EQ(o->Attributes(vdbdSelected)->BackgroundColor(), TColor(0x00FF00));
    EXPECT_NE(o->Attributes(vdbdSelected)->Font()->Size(), 20);
    EXPECT_EQ(o->Attributes(vdbdField)->Font()->Name(), QStringLiteral("Courier"));
    EXPECT_EQ(o->Attributes(vdbdPrimaryKey)->Font()->Size(), 8);
    EXPECT_NE(o->Attributes(vdbdField)->BackgroundColor(), TColor(0x0000FF));
    // The table's own red fill is gone: it is in the "Entity" look.
    EXPECT_EQ(t->BrushColor(), TColor(0x00FFFF));
    EXPECT_EQ(t->FontColor(), TColor(0x800000));
    EXPECT_EQ(t->FontName(), QStringLiteral("Arial"));
  }
}

// Each page keeps its print settings in its "Options"; the model takes
// those of the last page read; a file without them leaves a new page's.
TEST_F(DiagramFileTest, PrintSettingsOfEachPage) {
  db.PrintOptions().TopMargin = 7;
  auto *first = qobject_cast<TvDBDModelPage *>(db.Add());
  auto *second = qobject_cast<TvDBDModelPage *>(db.Add());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->PrintOptions().TopMargin, 7); // a new page copies the model's
  db.AddTableRI(first, QStringLiteral("customers"), QPoint(20, 20));
  TvDBDPrintOptions &p = first->PrintOptions();
  p.LeftMargin = 15;
  p.PrintZoom = 80;
  p.PagesHorz = 3;
  p.PagesVert = 2;
  p.PageArrange = true;
  p.SkipEmptyPages = true;
  p.ShowBounds = false;
  p.TopColText = QStringLiteral("Orders & <customers>\r\n#DATE");
  p.BotColText = QString();
  p.TopColAlign = 6;
  second->PrintOptions().PrintSelected = true;
  db.SetCurrentPage(second);
  const QByteArray xml = Save(db);
  EXPECT_TRUE(xml.contains("PrnLeftMargin=\"15\" PrnRightMargin=\"10\" PrnTopMargin=\"7\""));
  TvDBDModel other;
  schema.Bind(other);
  Load(other, xml);
  ASSERT_EQ(other.PagesCount(), 2);
  auto *read = qobject_cast<TvDBDModelPage *>(other.GetPages(0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->PrintOptions(), first->PrintOptions());
  EXPECT_EQ(qobject_cast<TvDBDModelPage *>(other.GetPages(1))->PrintOptions(), second->PrintOptions());
  EXPECT_EQ(other.PrintOptions(), second->PrintOptions());
  EXPECT_EQ(Save(other), xml);

  // Without "PrnLeftMargin" no "Prn" attribute is read.
  TvDBDModel old;
  schema.Bind(old);
  old.PrintOptions().BottomMargin = 3;
  Load(old, "<?xml version=\"1.0\"?><VDBDModel><ModelPage Name=\"p\"><Options Notation=\"0\" "
            "ShowEntIcons=\"1\" ShowAttrIcons=\"1\" BringFocusedToFront=\"0\" DrawPKFirst=\"1\" "
            "PrnLeftMargin=\"\" PrnRightMargin=\"33\"/><PageMetadata/></ModelPage></VDBDModel>");
  auto *page = qobject_cast<TvDBDModelPage *>(old.GetPages(0));
  EXPECT_EQ(page->PrintOptions().RightMargin, 10);
  EXPECT_EQ(page->PrintOptions().BottomMargin, 3);
  EXPECT_EQ(old.PrintOptions(), page->PrintOptions());
  // A letter in one of them refuses the file.
  EXPECT_THROW(ReadDiagramXml("<?xml version=\"1.0\"?><VDBDModel><ModelPage Name=\"p\"><Options "
                              "Notation=\"0\" ShowEntIcons=\"1\" ShowAttrIcons=\"1\" "
                              "BringFocusedToFront=\"0\" DrawPKFirst=\"1\" PrnLeftMargin=\"1\" "
                              "PrnPagesHorz=\"x\"/></ModelPage></VDBDModel>"),
               EvDBDFileError);
}

// A diagram is written on one line; one of 1,000 tables is over 10 MB,
// which the XML parser refuses by default. It reads back whole, while a
// document type is still refused before parsing.
TEST(DiagramValues, ALargeDiagramOnOneLineReadsBack) {
  TvDBDFileModel file;
  TvDBDFilePage page;
  page.Name = QStringLiteral("big");
  TvDBDFileTable comment;
  comment.Kind = fbComment;
  comment.Width = 150;
  comment.Height = 50;
  comment.Comments = QString(11 * 1024 * 1024, QLatin1Char('x'));
  page.Tables << comment;
  for (int i = 0; i < 2000; ++i) {
    TvDBDFileTable note = comment;
    note.Comments = QStringLiteral("note %1 ").arg(i) + QString(1000, QLatin1Char('y'));
    page.Tables << note;
  }
  for (int i = 0; i < page.Tables.size(); ++i)
    page.Order << TvDBDFileObject{TvDBDFileObject::Box, i};
  file.Pages << page;
  const QByteArray xml = WriteDiagramXml(file);
  ASSERT_GT(xml.size(), 12 * 1024 * 1024);
  EXPECT_LE(xml.count('\n'), 2);
  const TvDBDFileModel read = ReadDiagramXml(xml);
  ASSERT_EQ(read.Pages.size(), 1);
  ASSERT_EQ(read.Pages[0].Tables.size(), 2001);
  EXPECT_EQ(read.Pages[0].Tables[0].Comments.size(), 11 * 1024 * 1024);
  EXPECT_EQ(read.Pages[0].Tables[2000].Comments.left(9), QStringLiteral("note 1999"));
  EXPECT_THROW(ReadDiagramXml("<?xml version=\"1.0\"?>\n<!DOCTYPE VDBDModel>\n<VDBDModel Version=\"1\"/>"),
               EvDBDFileError);
}
