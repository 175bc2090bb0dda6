#pragma once

#include "designer/engine/vDBDClasses.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The database model of the designer: entity metadata as the database
// describes a table, table boxes that show it, relations drawn for the
// foreign keys between them, and the model that makes them from metadata
// and lays them out. Metadata is plain data, so a worker may read it and
// hand it to the GUI thread; the boxes are made on the GUI thread only.

// One column of an entity.
struct TvDBDAttributeMetadata {
  QString Name;
  QString DataType;
  bool Nullable = true;
  bool AutoIncrement = false;
  friend bool operator==(const TvDBDAttributeMetadata &, const TvDBDAttributeMetadata &) = default;
};

// A foreign key: its columns refer to the columns of another entity.
struct TvDBDForeignKeyMetadata {
  QString Name;
  QStringList Columns;
  QString RefEntity;
  QStringList RefColumns;
  friend bool operator==(const TvDBDForeignKeyMetadata &,
                         const TvDBDForeignKeyMetadata &) = default;
};

// A table as the database describes it: columns in their order, the
// primary key, the other unique keys ("alternative" keys), the plain
// indexes ("inversion entries") and the foreign keys.
class TvDBDEntityMetadata {
public:
  QString Name;
  QList<TvDBDAttributeMetadata> Attributes;
  QStringList PrimaryKey;
  QList<QStringList> AlternateKeys;
  QList<QStringList> InversionEntries;
  QList<TvDBDForeignKeyMetadata> ForeignKeys;

  // Case-sensitive, as the database compares column names of one table.
  const TvDBDAttributeMetadata *AttributeByName(const QString &name) const;
  // Column names compare without case here.
  bool IsInPrimaryKey(const QString &name) const;
  bool IsInForeignKey(const QString &name) const;
  // The unique key made of these columns in any order: 0 the primary key,
  // n the n-th alternative key; -1 for none or an empty list.
  int UniqueKeyByAttrs(const QStringList &names) const;
  // The key marks after a column: "(FK)" for the only single-column
  // foreign key, "(FK1)", "(AK2.2)", "(IE1.2)" for the n-th key and the
  // column's place in it; foreign-key marks first; with allowOptional a
  // nullable column ends with "(O)".
  QString KeyMarks(const QString &name, bool allowOptional = false) const;

  friend bool operator==(const TvDBDEntityMetadata &, const TvDBDEntityMetadata &) = default;
};

class TvDBDModel;
class TvDBDRelation;

// A table box: the table's name in the title band, the key columns above
// a separator line and the other columns below it, each with its type and
// key marks. Its size follows its content.
class TvDBDTable : public TvDBDSelectableObject {
  Q_OBJECT
public:
  TvDBDTable(TvDBDCustomModelPage *APage, TvDBDComplexFloatObject *AParentObj);

  QString Name() const { return FMetadata.Name; }
  const TvDBDEntityMetadata &Metadata() const { return FMetadata; }
  // Takes the table's metadata and sizes the box to it.
  void SetMetadata(const TvDBDEntityMetadata &value);
  // The lines of the box: key columns first, then the others.
  QStringList KeyLines() const;
  QStringList ColumnLines() const;
  // The logical row height and title height of the box's font.
  int RowHeightL() const { return FRowHeightL; }
  int TitleHeightL() const { return FTitleHeightL; }
  // Only the title shows.
  bool HideSubitems() const { return FHideSubitems; }
  void SetHideSubitems(bool value);
  // A column's identity in diagram files: made once, kept while the column is.
  QString ColumnGUID(const QString &column);
  void SetColumnGUID(const QString &column, const QString &guid);

  TvDBDObjectType GetAttributeType() const override { return vdbdTable; }
  QString Hint() const override;
  QString UndoLookupName() const override { return Name(); }
  void DrawTo(TvDBDCanvas &canvas, const QRegion &clipRgn, const TvDBDScalingSystem &scale,
              TvdPaintMode mode, TvDBDBuffer *buffer) override;

protected:
  void InitLook() override;

private:
  void Layout();
  static void DrawSelection(TvDBDCanvas &canvas, const TRect &box, bool selected);
  QString LineText(const TvDBDAttributeMetadata &attr) const;

  TvDBDEntityMetadata FMetadata;
  int FRowHeightL = 16;
  int FTitleHeightL = 20;
  bool FHideSubitems = false;
  QHash<QString, QString> FColumnGUIDs;
};

// A relation: the connector from the referenced (parent) table to the
// table with the foreign key (child); solid when the key columns are part
// of the child's primary key (identifying), dashed otherwise; a dot marks
// the child's end.
class TvDBDRelation : public TvDBDConnector {
  Q_OBJECT
public:
  TvDBDRelation(TvDBDCustomModelPage *APage, TvDBDComplexFloatObject *AParentObj);

  QString Name() const { return FKey.Name; }
  const TvDBDForeignKeyMetadata &Key() const { return FKey; }
  TvDBDTable *ParentTable() const { return qobject_cast<TvDBDTable *>(BeginObj()); }
  TvDBDTable *ChildTable() const { return qobject_cast<TvDBDTable *>(EndObj()); }
  bool Identifying() const { return FIdentifying; }
  void Link(TvDBDTable *parent, TvDBDTable *child, const TvDBDForeignKeyMetadata &key);

  TvDBDObjectType GetAttributeType() const override { return vdbdRelation; }
  QString Hint() const override;
  QString UndoLookupName() const override { return FKey.Name; }
  void DrawTo(TvDBDCanvas &canvas, const QRegion &clipRgn, const TvDBDScalingSystem &scale,
              TvdPaintMode mode, TvDBDBuffer *buffer) override;

private:
  TvDBDForeignKeyMetadata FKey;
  bool FIdentifying = false;
};

// The designer's model: table boxes made from entity metadata, relations
// linked between the boxes of one page, and the automatic layout.
class TvDBDModel : public TvDBDCustomModel {
  Q_OBJECT
public:
  explicit TvDBDModel(QObject *AOwner = nullptr);

  // Code -1 with a name: a database object named in the diagram does not exist.
  std::function<void(TvDBDModel *sender, int code, const QString &text)> OnError;
  // A table's metadata from the database; false when it has no such table.
  std::function<bool(const QString &name, TvDBDEntityMetadata &entity)> GetTableMetadata;

  TvDBDTable *TableByName(TvDBDCustomModelPage *page, const QString &name) const;
  QList<TvDBDTable *> Tables(TvDBDCustomModelPage *page) const;
  QList<TvDBDRelation *> Relations(TvDBDCustomModelPage *page) const;
  // A new visible box of the table at a point of the page (the default
  // place right of the page's content when none is given), or the box that
  // is already there, with the metadata taken; relations are not linked.
  TvDBDTable *AddTable(TvDBDCustomModelPage *page, const TvDBDEntityMetadata &entity,
                       QPoint pointL = QPoint(-1, -1));
  // Takes the tables off the page's picture (one undo step; the database is
  // not touched): they and their relations are hidden, and adding the
  // table again shows the same box. Returns how many were hidden.
  int HideObjects(TvDBDCustomModelPage *page, const QList<TvDBDTable *> &tables);
  // Links one relation per foreign key whose two tables are on the page
  // (once each; relations whose key vanished are removed), in one pass.
  void LinkRelations(TvDBDCustomModelPage *page);
  // Lays the tables out (all of the page's when the list is empty): parents
  // in a row above their children, each child under the middle of its
  // parents, unrelated tables after them; rows keep the page about as wide
  // as it is high; boxes never overlap.
  void ArrangeObjects(TvDBDCustomModelPage *page, const QList<TvDBDTable *> &tables = {});
  // Widens the page's drawing area (MaxAreaRect) to hold the rectangle.
  static void GrowAreaToObjects(TvDBDCustomModelPage *page, const TRect &rectL);
};

// The places ArrangeObjects gives boxes of these sizes, linked by pairs of
// (parent, child) indexes, gap units apart, from the origin.
QList<QPoint> ArrangeBoxes(const QList<QSize> &sizes, const QList<QPair<int, int>> &links,
                           int gap, QPoint origin);
