// The boxes of a database diagram: their layout with the key and parameter
// separators, resizing and folding, the column and parameter hints, the
// merged column styles, the routines' looks, and comments with their edits
// and undo; pictures of the boxes in a light and a dark style.

#include "designer/model/vDBDModel.h"

#include "tests/designer/DiagramFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QSet>

namespace {

TvDBDAttributeMetadata Column(const QString &name, const QString &type = QStringLiteral("int"),
                              bool nullable = true) {
  TvDBDAttributeMetadata a;
  a.Name = name;
  a.DataType = type;
  a.Nullable = nullable;
  return a;
}

TvDBDAttributeMetadata Param(const QString &name, TvDBDParamType mode,
                             const QString &type = QStringLiteral("int")) {
  TvDBDAttributeMetadata a = Column(name, type);
  a.AttrType = atParam;
  a.ParamType = mode;
  return a;
}

TvDBDEntityMetadata Entity(const QString &name, const QList<TvDBDAttributeMetadata> &attrs,
                           const QStringList &key = {}) {
  TvDBDEntityMetadata e;
  e.Name = name;
  e.Attributes = attrs;
  e.PrimaryKey = key;
  return e;
}

class BoxesTest : public DiagramTest {
protected:
  void SetUp() override {
    mpage = db.Add();
    db.SetCurrentPage(mpage);
  }
  TvDBDModelOptions *Options() const { return qobject_cast<TvDBDModelOptions *>(mpage->Options()); }
  // The model's page drawn at a zoom, as on screen.
  QImage Draw(QSize size, QColor background = Qt::white) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    TvDBDScalingSystem scale;
    mpage->DrawTo(painter, QRegion(image.rect()), scale, pmNormal);
    return image;
  }

  TvDBDModel db;
  TvDBDCustomModelPage *mpage = nullptr;
};

} // namespace

TEST(EntityMetadata, OptionalInfoAndLookupsByKind) {
  TvDBDEntityMetadata e =
      Entity(QStringLiteral("p"), {Column("a"), Param("a", ptOut), Column("b", "int", false)});
  e.AlternateKeys << QStringList{"b"} << QStringList{"a", "b"};
  EXPECT_EQ(e.AttributeByName(QStringLiteral("a"), atParam), &e.Attributes[1]);
  EXPECT_EQ(e.AttributeByName(QStringLiteral("a"), atField), &e.Attributes[0]);
  EXPECT_EQ(e.AttributeByName(QStringLiteral("b"), atParam), nullptr);
  EXPECT_TRUE(e.IsAlternativeKey(QStringLiteral("b")));
  EXPECT_FALSE(e.IsAlternativeKey(QStringLiteral("a")));
  EXPECT_TRUE(e.IsInAlternativeKey(QStringLiteral("A")));
  // "(O)" only for a nullable column, and only when asked for.
  EXPECT_EQ(e.GetOptionalInfo(e.Attributes[0]), QString());
  e.AllowOptionalInfo = true;
  EXPECT_EQ(e.GetOptionalInfo(e.Attributes[0]), QStringLiteral("(O)"));
  EXPECT_EQ(e.GetOptionalInfo(e.Attributes[1]), QString());
  EXPECT_EQ(e.GetOptionalInfo(e.Attributes[2]), QString());
  e.ForeignKeys << TvDBDForeignKeyMetadata{
      QStringLiteral("fk"), {"a"}, QStringLiteral("t"), {"id"}};
  EXPECT_EQ(e.ForeignKeyByName(QStringLiteral("fk")), &e.ForeignKeys[0]);
  EXPECT_EQ(e.ForeignKeyByName(QStringLiteral("FK")), nullptr);
}

TEST_F(BoxesTest, KeyAndParameterAreasFollowTheSeparators) {
  // An empty box: 60 wide (or its title), the least body, no rows.
  TvDBDTable *empty = db.AddTable(mpage, Entity(QStringLiteral("e"), {}));
  EXPECT_EQ(empty->WidthL(), 60);
  EXPECT_EQ(empty->HeightL(), empty->TitleHeightL() + 45);
  const int body = empty->TitleHeightL() + 4; // the first row's top
  const int row = empty->RowHeightL();
  const struct {
    const char *Name;
    QList<TvDBDAttributeMetadata> Attrs;
    QStringList Key;
    QList<int> Separators; // relative to the first row's top
  } tables[] = {
      // No key column: an empty key area of 16 above the separator.
      {"nokey", {Column("a"), Column("b")}, {}, {16}},
      // All key columns: the separator under them, 16 below it.
      {"allkey", {Column("a"), Column("b")}, {"a", "b"}, {2 * row}},
      // Otherwise on the last key column's lower edge; the next row 1 below.
      {"mixed", {Column("a"), Column("k"), Column("b")}, {"k"}, {row}},
  };
  for (const auto &t : tables) {
    TvDBDTable *box = db.AddTable(mpage, Entity(QString::fromLatin1(t.Name), t.Attrs, t.Key));
    QList<int> expected;
    for (int s : t.Separators)
      expected << body + s;
    EXPECT_EQ(box->SeparatorsLP(), expected) << t.Name;
  }
  // Keys first: the key column "k" stands above "a" and "b".
  TvDBDTable *mixed = db.TableByName(mpage, QStringLiteral("mixed"));
  EXPECT_EQ(mixed->Sections(), (QList<QList<int>>{{1}, {0, 2}}));
  EXPECT_EQ(mixed->AttributeAt(mixed->BasePointL() + QPoint(10, body + row + 1 + 2)), 0);
  EXPECT_EQ(mixed->AttributeAt(mixed->BasePointL() + QPoint(10, body + 2)), 1);
  // Without keys first: one section, no separator.
  Options()->SetDrawPKFirst(false);
  db.AddTable(mpage, mixed->Metadata());
  EXPECT_EQ(mixed->Sections(), (QList<QList<int>>{{0, 1, 2}}));
  EXPECT_TRUE(mixed->SeparatorsLP().isEmpty());

  // A procedure: empty parameter areas of 2 above or below its separator.
  auto *results = static_cast<TvDBDStoredProc *>(
      db.AddBox(mpage, vdbdProcedure, Entity(QStringLiteral("p1"), {Column("r1"), Column("r2")})));
  EXPECT_EQ(results->SeparatorsLP(), QList<int>{body + 2});
  auto *params = static_cast<TvDBDStoredProc *>(db.AddBox(
      mpage, vdbdProcedure, Entity(QStringLiteral("p2"), {Param("x", ptIn), Param("y", ptOut)})));
  EXPECT_EQ(params->SeparatorsLP(), QList<int>{body + 2 * row});
  EXPECT_EQ(params->HeightL(), std::max(body + 2 * row + 2 + 4, params->TitleHeightL() + 45));
  auto *both =
      db.AddBox(mpage, vdbdFunction,
                Entity(QStringLiteral("f"), {Column("r"), Param("x", ptReturn), Param("y", ptIn)}));
  EXPECT_EQ(both->Sections(), (QList<QList<int>>{{1, 2}, {0}}));
  EXPECT_EQ(both->SeparatorsLP(), QList<int>{body + 2 * row});
}

TEST_F(BoxesTest, ResizingAndFolding) {
  QList<TvDBDAttributeMetadata> columns;
  for (int i = 0; i < 6; ++i)
    columns << Column(QStringLiteral("c%1").arg(i));
  TvDBDTable *t =
      db.AddTable(mpage, Entity(QStringLiteral("t"), columns, {"c0"}), QPoint(100, 100));
  const QSize computed(t->WidthL(), t->HeightL());
  // 60 or less wide: the box moves to the rectangle's corner, its size stays.
  t->SetResizedRect(TRect(200, 220, 264, 300));
  EXPECT_EQ(t->BasePointL(), QPoint(200, 220));
  EXPECT_EQ(QSize(t->WidthL(), t->HeightL()), computed);
  // Wider: at least the size given; rows below the body are not shown.
  t->SetResizedRect(TRect(200, 220, 200 + 300 + 4, 220 + 60 + 4));
  EXPECT_EQ(t->WidthL(), 300);
  EXPECT_EQ(t->HeightL(), 60);
  QSet<int> shown;
  for (int y = 0; y < t->HeightL(); ++y)
    if (const int a = t->AttributeAt(t->BasePointL() + QPoint(5, y)); a >= 0)
      shown.insert(a);
  EXPECT_TRUE(shown.contains(0));
  EXPECT_FALSE(shown.contains(5));
  EXPECT_LT(shown.size(), 6);
  // Folded: only the title, and the box stays selected.
  t->SetSelected(true);
  t->SetHideSubitems(true);
  EXPECT_EQ(t->HeightL(), t->TitleHeightL());
  EXPECT_TRUE(t->Selected());
  EXPECT_EQ(t->AttributeAt(t->BasePointL() + QPoint(5, 5)), -1);
  t->SetHideSubitems(false);
  EXPECT_TRUE(t->Selected());
  EXPECT_EQ(t->HeightL(), 60);
}

TEST_F(BoxesTest, HintsOfColumnsAndParameters) {
  TvDBDEntityMetadata e =
      Entity(QStringLiteral("t"),
             {Column("id", "int", false), Column("code", "char(3)"), Column("note", "")}, {"id"});
  e.Attributes[1].Domain = QStringLiteral("d_code");
  e.AlternateKeys << QStringList{"code"};
  TvDBDTable *t = db.AddTable(mpage, e);
  EXPECT_EQ(t->AttributeHint(0), QStringLiteral("id\rType: int\rPrimary key\rNot Null"));
  EXPECT_EQ(t->AttributeHint(1), QStringLiteral("code\rDomain: d_code\rType: char(3)\rUnique"));
  EXPECT_EQ(t->AttributeHint(2), QStringLiteral("note"));
  EXPECT_EQ(t->AttributeHint(3), QString());
  // The domain is shown instead of the type.
  EXPECT_EQ(t->ColumnLines().first(), QStringLiteral("code: d_code (AK)"));

  TvDBDBaseTable *f =
      db.AddBox(mpage, vdbdFunction,
                Entity(QStringLiteral("f"), {Param("a", ptIn), Param("b", ptInOut),
                                             Param("", ptReturn, "decimal(10,2)")}));
  EXPECT_EQ(f->AttributeHint(0), QStringLiteral("a\rType: int\rIn"));
  EXPECT_EQ(f->AttributeHint(1), QStringLiteral("b\rType: int\rInout"));
  // A return value has no direction line.
  EXPECT_EQ(f->AttributeHint(2), QStringLiteral("\rType: decimal(10,2)"));
  // Extra information shows only with ShowAttrInfo, without a trailing blank.
  EXPECT_EQ(t->KeyLines(), QStringList{QStringLiteral("id: int")});
  TvDBDEntityMetadata x = e;
  x.Attributes[0].ExtInfo = QStringLiteral("[auto]");
  db.AddTable(mpage, x);
  EXPECT_EQ(t->KeyLines(), QStringList{QStringLiteral("id: int [auto]")});
  Options()->SetShowAttrInfo(false);
  db.AddTable(mpage, x);
  EXPECT_EQ(t->KeyLines(), QStringList{QStringLiteral("id: int")});
  EXPECT_EQ(t->ColumnLines().first(), QStringLiteral("code: d_code"));
}

TEST_F(BoxesTest, MergedColumnStylesAreMadeOncePerFlagsAndFollowTheirStyles) {
  TvDBDCustomModelOptions *o = mpage->Options();
  // One flag or none: the element style itself.
  EXPECT_EQ(db.ColumnStyle(o, 0), o->Attributes(vdbdField));
  EXPECT_EQ(db.ColumnStyle(o, cflPrimaryKey), o->Attributes(vdbdPrimaryKey));
  EXPECT_EQ(db.ColumnStyle(o, cflNotNull), o->Attributes(vdbdNotNullField));
  // The primary and foreign key styles differ from the field style in the
  // font colour: the primary key's wins; the foreign key's brush shows.
  o->Attributes(vdbdField)->SetBackgroundColor(0xFFFFFF);
  o->Attributes(vdbdPrimaryKey)->SetBackgroundColor(0xFFFFFF);
  o->Attributes(vdbdForeignKey)->SetBackgroundColor(0x00EEEE);
  TFont font;
  font.Assign(const_cast<TFont *>(o->Attributes(vdbdPrimaryKey)->Font()));
  font.SetColor(0x0000AA);
  o->Attributes(vdbdPrimaryKey)->SetFont(&font);
  font.Assign(const_cast<TFont *>(o->Attributes(vdbdForeignKey)->Font()));
  font.SetColor(0x00AA00);
  o->Attributes(vdbdForeignKey)->SetFont(&font);
  const TvDBDObjectAttr *merged = db.ColumnStyle(o, cflPrimaryKey | cflForeignKey);
  EXPECT_EQ(merged->Font()->Color(), TColor(0x0000AA));
  EXPECT_EQ(merged->BackgroundColor(), TColor(0x00EEEE));
  EXPECT_EQ(db.ColumnStylesMade(), 1);
  // Asked again, the same object; another combination, another one.
  EXPECT_EQ(db.ColumnStyle(o, cflPrimaryKey | cflForeignKey), merged);
  EXPECT_EQ(db.ColumnStylesMade(), 1);
  EXPECT_NE(db.ColumnStyle(o, cflForeignKey | cflNotNull), merged);
  EXPECT_EQ(db.ColumnStylesMade(), 2);
  // An element style changed: made again with the new value.
  o->Attributes(vdbdForeignKey)->SetBackgroundColor(0x00DDDD);
  EXPECT_EQ(db.ColumnStyle(o, cflPrimaryKey | cflForeignKey)->BackgroundColor(), TColor(0x00DDDD));
  EXPECT_EQ(db.ColumnStylesMade(), 3);
  // Laying out and drawing a page of such boxes makes each combination's
  // style once.
  TvDBDEntityMetadata e = Entity(
      QStringLiteral("t"), {Column("a", "int", false), Column("b", "int", false)}, {"a", "b"});
  e.ForeignKeys << TvDBDForeignKeyMetadata{
      QStringLiteral("fk"), {"a"}, QStringLiteral("p"), {"id"}};
  const int made = db.ColumnStylesMade();
  TvDBDTable *t = db.AddTable(mpage, e, QPoint(10, 10));
  EXPECT_EQ(t->ColumnFlags(e.Attributes[0]), cflPrimaryKey | cflForeignKey | cflNotNull);
  for (int i = 0; i < 3; ++i)
    Draw(QSize(300, 200));
  EXPECT_EQ(db.ColumnStylesMade(), made + 2); // two combinations, once each
}

TEST_F(BoxesTest, RoutinesAndViewsHaveTheirOwnLook) {
  TvDBDEntityMetadata e = Entity(QStringLiteral("r"), {Param("a", ptIn)});
  TvDBDStoredProc *proc =
      static_cast<TvDBDStoredProc *>(db.AddBox(mpage, vdbdProcedure, e, QPoint(20, 20)));
  TvDBDStoredProc *func =
      static_cast<TvDBDStoredProc *>(db.AddBox(mpage, vdbdFunction, e, QPoint(20, 120)));
  TvDBDBaseTable *view =
      db.AddBox(mpage, vdbdView, Entity(QStringLiteral("v"), {Column("a")}), QPoint(20, 220));
  EXPECT_EQ(db.ProcedureByName(mpage, QStringLiteral("r")), proc);
  EXPECT_EQ(db.FunctionByName(mpage, QStringLiteral("r")), func);
  EXPECT_EQ(db.ViewByName(mpage, QStringLiteral("v")), view);
  EXPECT_EQ(db.TableByName(mpage, QStringLiteral("v")), nullptr);
  // A procedure and a function share a name; asked for a procedure by the
  // function's name only, the function is found.
  db.AddBox(mpage, vdbdFunction, Entity(QStringLiteral("only_f"), {}), QPoint(300, 20));
  EXPECT_EQ(db.ProcedureByName(mpage, QStringLiteral("only_f"))->GetAttributeType(), vdbdFunction);
  EXPECT_EQ(proc->SeparatorsLP().size(), 1);
  // In the older look a procedure is a plain box without separators; a
  // function keeps its dash-dot-dot body.
  db.SetProcOldStyle(true);
  EXPECT_TRUE(proc->SeparatorsLP().isEmpty());
  EXPECT_TRUE(func->SeparatorsLP().isEmpty());
  // The bodies drawn: the procedure's frame is now solid at its left edge,
  // the function's still broken.
  const QImage image = Draw(QSize(320, 320));
  auto gapsDown = [&](int x, int top, int bottom) {
    int gaps = 0;
    for (int y = top; y < bottom; ++y)
      gaps += !IsDark(image, x, y);
    return gaps;
  };
  const TRect p = proc->ObjRectL(), f = func->ObjRectL();
  EXPECT_EQ(gapsDown(p.Left, p.Top + 12, p.Bottom - 12), 0);
  EXPECT_GT(gapsDown(f.Left, f.Top + 12, f.Bottom - 12), 3);
}

TEST_F(BoxesTest, CommentsTextsResizingAndUndo) {
  TvDBDComment *c = db.AddComment(mpage, QPoint(40, 40));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->CommentText(), QStringLiteral("Comment\r\nDouble click to edit"));
  EXPECT_EQ(c->Hint(), QStringLiteral("Comment:\rComment\r\nDouble click to edit"));
  EXPECT_EQ(c->Name(), c->ObjGUID());
  // At least 150 x 50, wider where the default text needs it.
  EXPECT_GE(c->WidthL(), 150);
  EXPECT_GE(c->HeightL(), 50);
  EXPECT_EQ(db.CommentByName(mpage, c->Name()), c);
  // Resized smaller than the least size: 150 x 50, the rectangle widened.
  c->SetResizedRect(TRect(40, 40, 140, 70));
  EXPECT_EQ(QSize(c->WidthL(), c->HeightL()), QSize(150, 50));
  EXPECT_EQ(c->ResizedRect(), TRect(40, 40, 198, 98));
  c->SetResizedRect(TRect(40, 40, 40 + 208, 40 + 108));
  EXPECT_EQ(QSize(c->WidthL(), c->HeightL()), QSize(200, 100));
  // An edit, then an edit of a long text, then an empty one: undo steps back
  // through the whole texts.
  const QString longText = QString(3000, QLatin1Char('x')) + QStringLiteral("\r\nend");
  c->CommitEdit(QStringLiteral("first"));
  c->CommitEdit(longText);
  c->CommitEdit(QString());
  EXPECT_EQ(c->CommentText(), TvDBDComment::DefaultText());
  db.Undo();
  EXPECT_EQ(c->CommentText(), longText);
  db.Undo();
  EXPECT_EQ(c->CommentText(), QStringLiteral("first"));
  // The same text again records nothing.
  const int entries = db.UndoCount();
  c->CommitEdit(QStringLiteral("first"));
  EXPECT_EQ(db.UndoCount(), entries);
}

TEST_F(BoxesTest, AddingACommentKeepsTheUndoStateAndUndoHidesIt) {
  for (bool blocked : {false, true}) {
    db.SetUndoBlocked(blocked);
    const int entries = db.UndoCount();
    TvDBDComment *c = db.AddComment(mpage, QPoint(10, 10), QStringLiteral("note"));
    EXPECT_EQ(db.UndoBlocked(), blocked);
    EXPECT_EQ(db.UndoCount(), blocked ? entries : entries + 1);
    EXPECT_TRUE(c->Visible());
    if (!blocked) {
      db.Undo();
      EXPECT_FALSE(c->Visible());
    }
  }
  db.SetUndoBlocked(false);
}

TEST_F(BoxesTest, PicturesOfTheBoxes) {
  // The same diagram on two pages: one in the default styles, one whose
  // element styles are dark (dark fills, light texts and lines).
  auto fill = [&](TvDBDCustomModelPage *p) {
    TvDBDEntityMetadata orders =
        Entity(QStringLiteral("orders"),
               {Column("id", "int(11)", false), Column("customer_id", "int(11)", false),
                Column("note", "varchar(200)")},
               {"id"});
    orders.ForeignKeys << TvDBDForeignKeyMetadata{
        QStringLiteral("fk_c"), {"customer_id"}, QStringLiteral("customers"), {"id"}};
    db.AddTable(p,
                Entity(QStringLiteral("customers"),
                       {Column("id", "int(11)", false), Column("name", "varchar(40)")}, {"id"}),
                QPoint(20, 20));
    db.AddTable(p, orders, QPoint(260, 20));
    db.AddBox(p, vdbdView,
              Entity(QStringLiteral("open_orders"),
                     {Column("id", "int(11)"), Column("total", "decimal(10,2)")}),
              QPoint(20, 200));
    db.AddBox(p, vdbdProcedure,
              Entity(QStringLiteral("add_order"),
                     {Param("p_customer", ptIn), Param("p_id", ptOut),
                      Param("p_total", ptInOut, "decimal(10,2)"), Column("result", "int")}),
              QPoint(260, 200));
    db.AddBox(p, vdbdFunction,
              Entity(QStringLiteral("order_total"),
                     {Param("p_id", ptIn), Param("", ptReturn, "decimal(10,2)")}),
              QPoint(500, 200));
    db.AddComment(p, QPoint(500, 20),
                  QStringLiteral("Orders refer to customers;\r\nthe function sums a total."))
        ->SetResizedRect(TRect(500, 20, 690, 100));
    db.LinkRelations(p);
  };
  fill(mpage);
  ASSERT_EQ(db.Relations(mpage).size(), 1);
  const QImage light = Draw(QSize(700, 380));
  TvDBDCustomModelPage *darkPage = db.Add();
  for (int i = 0; i < vdbdObjectTypeCount; ++i) {
    TvDBDObjectAttr *attr = darkPage->Options()->Attributes(TvDBDObjectType(i));
    attr->SetBackgroundColor(i == vdbdSelected ? 0x806040 : 0x302820);
    attr->SetPenColor(0xC0C0C0);
    TFont font;
    font.Assign(const_cast<TFont *>(attr->Font()));
    font.SetColor(i == vdbdPrimaryKey ? 0x80E0FF : 0xF0F0F0);
    attr->SetFont(&font);
  }
  fill(darkPage);
  std::swap(mpage, darkPage);
  const QImage dark = Draw(QSize(700, 380), QColor(0x20, 0x20, 0x20));
  std::swap(mpage, darkPage);
  if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty()) {
    QDir().mkpath(dir);
    light.save(QDir(dir).filePath(QStringLiteral("designer-boxes-light.png")));
    dark.save(QDir(dir).filePath(QStringLiteral("designer-boxes-dark.png")));
  }
  // Every box drew its title inside its rectangle, dark on light and light
  // on dark.
  for (TvDBDBaseTable *b : db.Boxes(mpage)) {
    const TRect r = b->ObjRectL();
    int lightInk = 0, darkInk = 0;
    for (int x = r.Left + 2; x < r.Right - 2; ++x) {
      lightInk += IsDark(light, x, r.Top + b->TitleHeightL() / 2);
      darkInk += !IsDark(dark, x, r.Top + b->TitleHeightL() / 2);
    }
    EXPECT_GT(lightInk, 5) << b->Name().toStdString();
    EXPECT_GT(darkInk, 5) << b->Name().toStdString();
    EXPECT_LT(darkInk, r.Width() / 2) << b->Name().toStdString();
  }
}

// A box is as wide as its longest line in the font that line is drawn in:
// key and unique columns may be bold and were cut off at the box's edge.
TEST_F(BoxesTest, EveryLineFitsItsBoxInTheFontItIsDrawnIn) {
  TvDBDEntityMetadata e = Entity(QStringLiteral("customers"),
                                 {Column("id", "int(11)", false), Column("name", "varchar(40)"),
                                  Column("email_address_of_the_customer", "varchar(80)", false)},
                                 {"id"});
  e.AlternateKeys << QStringList{"email_address_of_the_customer"};
  TvDBDTable *t = db.AddTable(mpage, e);
  ASSERT_NE(t, nullptr);
  bool someBold = false;
  for (const TvDBDAttributeMetadata &a : t->Metadata().Attributes) {
    const TvDBDFont font = t->RowFont(a, t->Font());
    someBold |= font.Style.testFlag(fsBold);
    const QFontMetrics metrics(MakeQFont(font, ScreenLogicalDpi()));
    EXPECT_LE(metrics.horizontalAdvance(t->LineText(a)) + 4, t->WidthL()) << a.Name.toStdString();
  }
  // The case the rule is for: some line is bold.
  EXPECT_TRUE(someBold);
  // A larger font measures the lines again: the box grows with its text, and
  // every line still fits.
  const int width = t->WidthL(), height = t->HeightL();
  t->SetFontSize(t->Font().Size() * 2);
  EXPECT_GT(t->WidthL(), width);
  EXPECT_GT(t->HeightL(), height);
  for (const TvDBDAttributeMetadata &a : t->Metadata().Attributes) {
    const QFontMetrics metrics(MakeQFont(t->RowFont(a, t->Font()), ScreenLogicalDpi()));
    EXPECT_LE(metrics.horizontalAdvance(t->LineText(a)) + 4, t->WidthL()) << a.Name.toStdString();
  }
}

// At a zoom the font size is rounded, the boxes are not: each line is drawn
// in a font that fits its scaled row, and at 100% in the font it was laid
// out in.
TEST_F(BoxesTest, EveryLineFitsItsRowAtEveryZoom) {
  TvDBDEntityMetadata e = Entity(QStringLiteral("customers"),
                                 {Column("id", "int(11)", false), Column("name", "varchar(40)"),
                                  Column("email_address_of_the_customer", "varchar(80)", false),
                                  Column("w", "mediumtext")},
                                 {"id"});
  TvDBDTable *t = db.AddTable(mpage, e);
  ASSERT_NE(t, nullptr);
  t->SetBasePointL(QPoint(37, 53));
  int overflowing = 0; // before fitting: the case the fitting is for
  for (const int size : {7, 8, 9, 10, 11, 12, 14}) {
    t->SetFontSize(size);
    for (const int zoom : {30, 50, 66, 77, 90, 100, 110, 125, 150, 175, 200}) {
      TvDBDScalingSystem scale;
      scale.SetZoom(zoom);
      for (int i = 0; i < t->Metadata().Attributes.size(); ++i) {
        const TvDBDAttributeMetadata &a = t->Metadata().Attributes[i];
        TvDBDFont font = t->RowFont(a, t->Font());
        font.SetSize(scale.L2D(t->FontSize()));
        if (font.Size() <= 0)
          continue; // greeked, no text
        const QString text = t->LineText(a);
        const TRect rect = scale.LR2DR(t->RowTextRectL(i));
        const QSizeF room(rect.Width(), rect.Height());
        const QFont drawn = MakeQFont(font, ScreenLogicalDpi());
        const QFont fitted = FitFontToRect(drawn, text, room);
        const QFontMetricsF metrics(fitted);
        const std::string where = a.Name.toStdString() + " size " + std::to_string(size) +
                                  " zoom " + std::to_string(zoom);
        EXPECT_LE(metrics.horizontalAdvance(text), room.width()) << where;
        EXPECT_LE(metrics.height(), room.height()) << where;
        if (zoom == 100)
          EXPECT_EQ(fitted.pixelSize(), drawn.pixelSize()) << where;
        else
          EXPECT_GE(fitted.pixelSize(), drawn.pixelSize() * 3 / 4) << where;
        if (QFontMetricsF(drawn).horizontalAdvance(text) > room.width())
          ++overflowing;
      }
    }
  }
  EXPECT_GT(overflowing, 0);
}

// Pictures by kind, keys and parameter mode, shown while the page's icon
// switches are on; a custom set is drawn where the layout puts it.
TEST_F(BoxesTest, IconsOfBoxesColumnsAndParameters) {
  TvDBDEntityMetadata e = Entity(QStringLiteral("t"),
                                 {Column("id", "int", false), Column("pfk", "int", false),
                                  Column("ufk"), Column("fk"), Column("u"), Column("plain")},
                                 {"id", "pfk"});
  e.AlternateKeys << QStringList{"ufk"} << QStringList{"u"};
  e.ForeignKeys
      << TvDBDForeignKeyMetadata{QStringLiteral("f1"), {"pfk"}, QStringLiteral("p"), {"id"}}
      << TvDBDForeignKeyMetadata{QStringLiteral("f2"), {"ufk"}, QStringLiteral("p"), {"id"}}
      << TvDBDForeignKeyMetadata{QStringLiteral("f3"), {"fk"}, QStringLiteral("p"), {"id"}};
  TvDBDTable *t = db.AddTable(mpage, e, QPoint(20, 20));
  const TvDBDModelIcons &icons = db.Icons();
  const QImage *expected[] = {&icons.FieldPKIcon, &icons.FieldPFKIcon,    &icons.FieldUFKIcon,
                              &icons.FieldFKIcon, &icons.FieldUniqueIcon, &icons.FieldIcon};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(t->AttributeIcon(t->Metadata().Attributes[i]), expected[i]) << i;
    EXPECT_FALSE(expected[i]->isNull()) << i;
  }
  EXPECT_EQ(t->TitleIcon(), &icons.TableIcon);
  TvDBDBaseTable *f = db.AddBox(
      mpage, vdbdFunction,
      Entity(QStringLiteral("f"), {Param("a", ptIn), Param("b", ptOut), Param("c", ptInOut),
                                   Param("", ptReturn), Column("r")}),
      QPoint(400, 20));
  const QImage *params[] = {&icons.ParamInIcon, &icons.ParamOutIcon, &icons.ParamInOutIcon,
                            &icons.ReturnIcon, &icons.FieldIcon};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(f->AttributeIcon(f->Metadata().Attributes[i]), params[i]) << i;
  EXPECT_EQ(f->TitleIcon(), &icons.FunctionIcon);
  EXPECT_EQ(db.AddBox(mpage, vdbdView, Entity(QStringLiteral("v"), {}))->TitleIcon(),
            &icons.ViewIcon);
  EXPECT_EQ(db.AddBox(mpage, vdbdProcedure, Entity(QStringLiteral("p"), {}))->TitleIcon(),
            &icons.ProcedureIcon);
  EXPECT_EQ(db.AddComment(mpage, QPoint(20, 400))->TitleIcon(), &icons.CommentIcon);

  // A set of plain colours: the title's picture green, the columns' red,
  // drawn left of the texts.
  TvDBDModelIcons custom;
  QImage red(16, 16, QImage::Format_ARGB32), green(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  green.fill(Qt::green);
  custom.TableIcon = green;
  custom.FieldIcon = custom.FieldPKIcon = custom.FieldPFKIcon = custom.FieldFKIcon =
      custom.FieldUFKIcon = custom.FieldUniqueIcon = red;
  db.SetIcons(custom);
  const int withIcons = t->WidthL();
  const int firstRow = t->TitleHeightL() + 4;
  QImage image = Draw(QSize(800, 500));
  const QPoint base = t->BasePointL();
  EXPECT_EQ(image.pixelColor(base + QPoint(4 + 8, t->TitleHeightL() / 2)), QColor(Qt::green));
  EXPECT_EQ(image.pixelColor(base + QPoint(4 + 8, firstRow + t->RowHeightL() / 2)),
            QColor(Qt::red));
  // The switches off: no pictures, narrower boxes.
  Options()->SetShowAttrIcons(false);
  EXPECT_EQ(t->AttributeIcon(t->Metadata().Attributes[0]), nullptr);
  EXPECT_LT(t->WidthL(), withIcons);
  Options()->SetShowEntIcons(false);
  EXPECT_EQ(t->TitleIcon(), nullptr);
  image = Draw(QSize(800, 500));
  EXPECT_NE(image.pixelColor(base + QPoint(4 + 8, t->TitleHeightL() / 2)), QColor(Qt::green));
  EXPECT_NE(image.pixelColor(base + QPoint(4 + 8, firstRow + t->RowHeightL() / 2)),
            QColor(Qt::red));
  // A picture the set lacks shows nothing and takes no room.
  Options()->SetShowAttrIcons(true);
  custom.FieldIcon = QImage();
  db.SetIcons(custom);
  EXPECT_EQ(t->AttributeIcon(t->Metadata().Attributes[5]), nullptr);
  EXPECT_NE(t->AttributeIcon(t->Metadata().Attributes[0]), nullptr);
}

TEST_F(BoxesTest, ShadowsAndFoldingByThePageOption) {
  const TvDBDEntityMetadata e = Entity(QStringLiteral("t"), {Column("a"), Column("b")}, {"a"});
  TvDBDTable *t = db.AddTable(mpage, e, QPoint(40, 40));
  TvDBDTable *u = db.AddTable(mpage, Entity(QStringLiteral("u"), {Column("x")}), QPoint(300, 40));
  // The shadow: 4 right of and below the body, in the palette's grey text.
  const TRect r = t->ObjRectL();
  QImage image = Draw(QSize(500, 300));
  const QColor shadow = image.pixelColor(r.Right + 3, r.Bottom + 3);
  EXPECT_NE(shadow, QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(r.Right + 6, r.Bottom + 6), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(r.Right + 2, r.Top + 1), QColor(Qt::white)); // only from 4 down
  EXPECT_TRUE(
      t->GetObjInvalidateRgn(TvDBDScalingSystem()).contains(QPoint(r.Right + 3, r.Bottom + 3)));

  // "Only names" folds every box of the page and tells the model's
  // listener once; the same value again does nothing.
  int changes = 0;
  db.OnChange = [&](TvDBDModel *) { ++changes; };
  t->SetSelected(true);
  Options()->SetShowOnlyNames(true);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(t->HideSubitems());
  EXPECT_TRUE(u->HideSubitems());
  EXPECT_TRUE(t->Selected());
  EXPECT_EQ(t->HeightL(), t->TitleHeightL());
  Options()->SetShowOnlyNames(true);
  EXPECT_EQ(changes, 1);
  // A folded box has no shadow; a new box comes folded.
  image = Draw(QSize(500, 300));
  const TRect folded = t->ObjRectL();
  EXPECT_EQ(image.pixelColor(folded.Right + 3, folded.Bottom + 3), QColor(Qt::white));
  EXPECT_TRUE(db.AddTable(mpage, Entity(QStringLiteral("v"), {Column("y")}))->HideSubitems());
  Options()->SetShowOnlyNames(false);
  EXPECT_EQ(changes, 2);
  for (TvDBDBaseTable *b : db.Boxes(mpage))
    EXPECT_FALSE(b->HideSubitems()) << b->Name().toStdString();
  EXPECT_EQ(t->ObjRectL(), r);
  // Another page's boxes are not touched.
  TvDBDCustomModelPage *other = db.Add();
  TvDBDTable *w = db.AddTable(other, e);
  Options()->SetShowOnlyNames(true);
  EXPECT_FALSE(w->HideSubitems());
  db.OnChange = nullptr;
}

// The page's drawing switches lay the boxes out again when they change.
TEST_F(BoxesTest, DrawingSwitchesTakeEffectAtOnce) {
  TvDBDTable *t =
      db.AddTable(mpage, Entity(QStringLiteral("t"), {Column("a"), Column("k")}, {"k"}));
  EXPECT_EQ(t->Sections(), (QList<QList<int>>{{1}, {0}}));
  Options()->SetDrawPKFirst(false);
  EXPECT_EQ(t->Sections(), (QList<QList<int>>{{0, 1}}));
  EXPECT_TRUE(t->SeparatorsLP().isEmpty());
  TvDBDEntityMetadata x = t->Metadata();
  x.Attributes[0].ExtInfo = QStringLiteral("[a long piece of extra information]");
  t->SetMetadata(x);
  const int wide = t->WidthL();
  Options()->SetShowAttrInfo(false);
  EXPECT_LT(t->WidthL(), wide);
}

TEST_F(BoxesTest, SelectedLinesFollowTheirBoxAndItsColumnsAndAreDrawnMarked) {
  QList<TvDBDAttributeMetadata> columns;
  for (const char *name : {"id", "a", "b", "c"})
    columns << Column(QString::fromLatin1(name));
  TvDBDTable *t =
      db.AddTable(mpage, Entity(QStringLiteral("t"), columns, {"id"}), QPoint(20, 20));
  t->SetSelected(true);
  const QImage selectedBox = Draw(QSize(300, 200));
  // In the object's column order, whatever the order of selection; an
  // unknown name is refused.
  t->SelectColumn(QStringLiteral("c"), true);
  t->SelectColumn(QStringLiteral("a"), true);
  t->SelectColumn(QStringLiteral("nope"), true);
  EXPECT_EQ(t->SelectedColumns(), QStringList({"a", "c"}));
  EXPECT_TRUE(t->ColumnSelected(QStringLiteral("a")));
  // The marked lines change the picture; only while selected.
  EXPECT_NE(Draw(QSize(300, 200)), selectedBox);
  // A column that went is no longer selected; the others stay.
  QList<TvDBDAttributeMetadata> fewer = {columns[0], columns[2], columns[3]};
  t->SetMetadata(Entity(QStringLiteral("t"), fewer, {"id"}));
  EXPECT_EQ(t->SelectedColumns(), QStringList{QStringLiteral("c")});
  t->SelectAllColumns();
  EXPECT_EQ(t->SelectedColumns(), QStringList({"id", "b", "c"}));
  // The box leaves the selection: so do its lines.
  t->SetSelected(false);
  EXPECT_TRUE(t->SelectedColumns().isEmpty());
  t->SetSelected(true);
  EXPECT_TRUE(t->SelectedColumns().isEmpty());
}
