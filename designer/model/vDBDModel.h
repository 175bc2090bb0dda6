#pragma once

#include "designer/engine/vDBDClasses.h"
#include "designer/model/vDBDCommentEditor.h"
#include "designer/window/vDBDPrint.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The database model of the designer: entity metadata as the database
// describes a table, table boxes that show it, relations drawn for the
// foreign keys between them, and the model that makes them from metadata
// and lays them out. Metadata is plain data, so a worker may read it and
// hand it to the GUI thread; the boxes are made on the GUI thread only.

enum TvDBDParamType { ptIn, ptOut, ptInOut, ptReturn };
enum TvDBDAttributeType { atField, atParam };

// One column of an entity, or one parameter of a routine.
struct TvDBDAttributeMetadata {
  QString Name;
  QString DataType;
  bool Nullable = true;
  bool AutoIncrement = false;
  QString Domain{};
  TvDBDAttributeType AttrType = atField;
  TvDBDParamType ParamType = ptIn;
  QString ExtInfo{};
  friend bool operator==(const TvDBDAttributeMetadata &, const TvDBDAttributeMetadata &) = default;
};

// A foreign key: its columns refer to the columns of another entity.
struct TvDBDForeignKeyMetadata {
  QString Name;
  QStringList Columns;
  QString RefEntity;
  QStringList RefColumns;
  // The database of the referenced table when it is not the diagram's own:
  // the key marks its columns, but no box of the diagram stands for that
  // table, whatever its name.
  QString RefDatabase{};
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
  // The title of the box; the name when empty.
  QString DisplayName;
  // Whether nullable columns are marked "(O)".
  bool AllowOptionalInfo = false;
  // A view's query, a routine's body, a function's return type: kept for
  // the diagram file.
  QString BodySQL;
  QString ReturnDataType;

  // Case-sensitive, as the database compares column names of one table.
  const TvDBDAttributeMetadata *AttributeByName(const QString &name) const;
  const TvDBDAttributeMetadata *AttributeByName(const QString &name, TvDBDAttributeType type) const;
  const TvDBDForeignKeyMetadata *ForeignKeyByName(const QString &name) const;
  // Without case, as IsInPrimaryKey.
  bool IsInAlternativeKey(const QString &name) const;
  // Some alternative key is made of this one column alone.
  bool IsAlternativeKey(const QString &name) const;
  // "(O)" for a nullable column when AllowOptionalInfo is set.
  QString GetOptionalInfo(const TvDBDAttributeMetadata &attr) const;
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
class TvDBDBaseRelation;
class TvDBDVirtualRelation;

// The flags that choose a column's style.
enum TvDBDColumnFlag {
  cflPrimaryKey = 0x1,
  cflUnique = 0x2,
  cflForeignKey = 0x4,
  cflAutoInc = 0x8,
  cflNotNull = 0x10,
};

// The pictures of boxes, columns and parameters (16 x 16 logical units),
// shown while the page's ShowEntIcons and ShowAttrIcons are on. A null
// picture shows nothing.
struct TvDBDModelIcons {
  QImage TableIcon, ViewIcon, ProcedureIcon, FunctionIcon, CommentIcon;
  QImage FieldIcon, FieldPKIcon, FieldUniqueIcon, FieldFKIcon, FieldPFKIcon, FieldUFKIcon;
  QImage ParamInIcon, ParamOutIcon, ParamInOutIcon, ReturnIcon;
  // The program's own pictures.
  static TvDBDModelIcons Default();
  static constexpr int SizeL = 16;
};

// A box of a database object: the name in the title band and the object's
// columns or parameters below, in sections split by separator lines (the
// key columns above the others when the page draws keys first; a routine's
// parameters above its result columns). Its size follows its content, or
// the size the user gave it when that is larger.
class TvDBDBaseTable : public TvDBDSelectableObject {
  Q_OBJECT
public:
  TvDBDBaseTable(TvDBDCustomModelPage *APage, TvDBDComplexFloatObject *AParentObj);

  QString Name() const { return FMetadata.Name; }
  QString DisplayName() const {
    return FMetadata.DisplayName.isEmpty() ? FMetadata.Name : FMetadata.DisplayName;
  }
  const TvDBDEntityMetadata &Metadata() const { return FMetadata; }
  // Takes the object's metadata and sizes the box to it.
  void SetMetadata(const TvDBDEntityMetadata &value);
  // The lines of the box: key columns first, then the others.
  QStringList KeyLines() const;
  QStringList ColumnLines() const;
  // The box's sections in drawing order, each the indexes of its
  // attributes; an empty section shows as an empty area.
  QList<QList<int>> Sections() const;
  // The attribute whose line is at a point of the page, -1 for none.
  int AttributeAt(QPoint pointL) const;
  // Lines selected inside the box, by column or parameter name: a click on
  // a line selects it alone, Shift and a click adds or removes it; drawn
  // highlighted. They are forgotten when the box loses its selection, and
  // a name the object no longer has is dropped.
  QStringList SelectedColumns() const;
  bool ColumnSelected(const QString &name) const { return FSelectedColumns.contains(name); }
  void SelectColumn(const QString &name, bool on);
  void SelectAllColumns();
  void ClearColumnSelection();
  void SetSelected(bool value) override;
  void MouseDown(TvDBDDesignView *sender, TMouseButton button, TShiftState shift, QPoint ptL,
                 QPoint ptD, TObjectHitTest hit) override;
  // The hint of one column or parameter.
  QString AttributeHint(int index) const;
  // The flags of a column (cflPrimaryKey ...).
  int ColumnFlags(const TvDBDAttributeMetadata &attr) const;
  // The text of a column's or parameter's line, and the font it is drawn
  // in (from the box's font: a key or unique column may be bold).
  QString LineText(const TvDBDAttributeMetadata &attr) const;
  TvDBDFont RowFont(const TvDBDAttributeMetadata &attr, const TvDBDFont &font) const;
  // The logical row height and title height of the box's font.
  int RowHeightL() const { return FRowHeightL; }
  int TitleHeightL() const { return FTitleHeightL; }
  // The top of each separator line, relative to the box.
  QList<int> SeparatorsLP() const { return FSeparatorsLP; }
  // Where a line's text is drawn (page units); empty when it is not shown.
  TRect RowTextRectL(int index) const;
  // Only the title shows.
  bool HideSubitems() const { return FHideSubitems; }
  void SetHideSubitems(bool value);
  // A parent of an identifying relation: drawn with rounded corners.
  bool Linked() const { return FLinked; }
  void SetLinked(bool value);
  // The rectangle the user gave the box (page units), empty when none.
  const TRect &ResizedRect() const { return FResizedRect; }
  void SetResizedRect(const TRect &rectL);
  // Whether the box has room for all its rows (folded or not).
  bool AllRowsShown() const { return FAllRowsShown; }
  // How many rows have room in the box (folded or not).
  int ShownRowCount() const;
  // Makes a box the user sized tall enough for all its rows; its width and
  // place stay.
  void ShowAllRows();
  // A column's identity in diagram files: made once, kept while the column is.
  QString ColumnGUID(const QString &column);
  void SetColumnGUID(const QString &column, const QString &guid);
  // Whether key columns go first, under a separator.
  virtual bool KeysFirst() const;
  // The title's picture, null when the page shows none.
  const QImage *TitleIcon() const;
  // The picture of a column (by its keys) or a parameter (by its mode),
  // null when the page shows none.
  const QImage *AttributeIcon(const TvDBDAttributeMetadata &attr) const;
  // The shadow behind the body, 4 right of and below it; none while folded.
  static constexpr int ShadowL = 4;
  bool HasShadow() const { return !FHideSubitems; }

  QString Hint() const override;
  QString UndoLookupName() const override { return Name(); }
  void DrawTo(TvDBDCanvas &canvas, const QRegion &clipRgn, const TvDBDScalingSystem &scale,
              TvdPaintMode mode, TvDBDBuffer *buffer) override;
  bool InRegion(const QRegion &rgn, const TvDBDScalingSystem &scale) const override;
  QRegion GetObjInvalidateRgn(const TvDBDScalingSystem &scale) const override;

protected:
  void InitLook() override;
  // A change of the page's options lays the box out again.
  void ApplyChanges(TvDBDObjChangeFlags changes, bool &notifyParent) override;
  // The body's pen and corner rounding.
  virtual TPenStyle BodyPenStyle() const { return psSolid; }
  virtual int BodyRounding() const { return FLinked ? 8 : 0; }
  virtual bool IsRoutine() const { return false; }
  void Layout();

private:
  static void DrawSelection(TvDBDCanvas &canvas, const TRect &box, bool selected);
  // Where the rows' texts start: right of their pictures when any row has one.
  int RowTextLeftLP() const;

  TvDBDEntityMetadata FMetadata;
  int FRowHeightL = 16;
  int FTitleHeightL = 20;
  bool FHideSubitems = false;
  bool FLinked = false;
  TRect FResizedRect;
  int FNaturalHeightL = 0;
  bool FAllRowsShown = true;
  QList<int> FSeparatorsLP;
  QList<QList<int>> FSections;
  QList<int> FRowTopsLP; // by attribute index, -1 when not shown
  bool FRowIconsShown = false;
  QHash<QString, QString> FColumnGUIDs;
  QSet<QString> FSelectedColumns;
};

class TvDBDTable : public TvDBDBaseTable {
  Q_OBJECT
public:
  using TvDBDBaseTable::TvDBDBaseTable;
  TvDBDObjectType GetAttributeType() const override { return vdbdTable; }
};

// A view: dotted, with rounded corners.
class TvDBDView : public TvDBDBaseTable {
  Q_OBJECT
public:
  using TvDBDBaseTable::TvDBDBaseTable;
  TvDBDObjectType GetAttributeType() const override { return vdbdView; }

protected:
  TPenStyle BodyPenStyle() const override { return psDot; }
  int BodyRounding() const override { return 10; }
};

// A procedure: its parameters above its result columns; dash-dot with
// rounded corners, or a plain box in the older look (ProcOldStyle).
class TvDBDStoredProc : public TvDBDBaseTable {
  Q_OBJECT
public:
  using TvDBDBaseTable::TvDBDBaseTable;
  TvDBDObjectType GetAttributeType() const override { return vdbdProcedure; }
  bool KeysFirst() const override;
  bool OldStyle() const;

protected:
  TPenStyle BodyPenStyle() const override { return OldStyle() ? psSolid : psDashDot; }
  int BodyRounding() const override { return OldStyle() ? 0 : 10; }
  bool IsRoutine() const override { return true; }
};

// A function: as a procedure, always dash-dot-dot.
class TvDBDStoredFunc : public TvDBDStoredProc {
  Q_OBJECT
public:
  using TvDBDStoredProc::TvDBDStoredProc;
  TvDBDObjectType GetAttributeType() const override { return vdbdFunction; }

protected:
  TPenStyle BodyPenStyle() const override { return psDashDotDot; }
  int BodyRounding() const override { return OldStyle() ? 0 : 10; }
};

// A free note on the page: word-wrapped text in a dotted frame, at least
// 150 x 50. An empty text shows the default text. Its name is its GUID.
class TvDBDComment : public TvDBDSelectableObject {
  Q_OBJECT
public:
  TvDBDComment(TvDBDCustomModelPage *APage, TvDBDComplexFloatObject *AParentObj);
  ~TvDBDComment() override;

  static QString DefaultText();
  static constexpr int MinWidthL = 150;
  static constexpr int MinHeightL = 50;
  static constexpr int ResizeBorderL = 8;

  QString Name() const { return ObjGUID(); }
  QString CommentText() const { return Text(); }
  // An empty text brings the default text back.
  void SetCommentText(const QString &value);
  // A new comment showing the default text grows, from its least size,
  // until each line of that text fits on one line of the box at the fonts
  // present.
  void FitNewText();
  // Resized by the user: the text area is the rectangle less the resize
  // frame's border, at least the minimum size.
  void SetResizedRect(const TRect &rectL);
  const TRect &ResizedRect() const { return FResizedRect; }
  // The end of an in-place edit: one undo step holding the whole previous
  // text, nothing when the text is unchanged.
  void CommitEdit(const QString &text);
  // The in-place editor over the design window's view: placed on the text
  // area at that window's zoom, focused; false without a window.
  bool BeginEdit(TvDBDDesignView *view);
  TvDBDCommentEditor *Editor() const { return FEditor; }
  // Ends an open edit, taking its text.
  void EndEdit();

  TvDBDObjectType GetAttributeType() const override { return vdbdComment; }
  // The comment's picture at its top-left corner, null when the page shows none.
  const QImage *TitleIcon() const;
  QString Hint() const override;
  QString UndoLookupName() const override { return Name(); }
  void SetSelected(bool value) override;
  void DblClick(TvDBDDesignView *sender, TMouseButton button, TShiftState shift, QPoint ptL,
                QPoint ptD, TObjectHitTest hit) override;
  void SaveState(TUndoRec &rec) const override;
  void RestoreState(const TUndoRec &rec) override;
  void DrawTo(TvDBDCanvas &canvas, const QRegion &clipRgn, const TvDBDScalingSystem &scale,
              TvdPaintMode mode, TvDBDBuffer *buffer) override;

protected:
  void InitLook() override;

private:
  TRect FResizedRect;
  QPointer<TvDBDCommentEditor> FEditor; // freed with the comment
};

enum TvDBDRelationType { rtIdentifying, rtNonIdentifying, rtInformative, rtVirtual };
enum TvDBDRelationPartiality { rpMandatory, rpOptional };
enum TvDBDRelationCardinality { rcZeroOrMany, rcZeroOrOne, rcOneOrMany, rcExact };

// The end marks of a relation in a notation, in page units.
struct TvDBDNotationMarks {
  // IDEF1X: the dot at the child end (hollow when optional), the letter
  // beside it, the diamond at an optional parent end.
  bool HasDot = false;
  QPoint DotCentre;
  bool DotHollow = false;
  QString Letter;
  TRect LetterRect;
  TPointArray Diamond;
  // IE: the crow's foot, and a bar or a circle at either end.
  TPointArray CrowsFoot;
  TPointArray ChildBar, ParentBar;
  bool HasChildCircle = false, HasParentCircle = false;
  QPoint ChildCircle, ParentCircle;
};

// The line between two boxes for a reference from a child (holding the
// key columns) to a parent. The connector begins at the parent and ends at
// the child. The relation's type, ends and cardinality follow the columns;
// the notation of the page draws its end marks.
class TvDBDBaseRelation : public TvDBDConnector {
  Q_OBJECT
public:
  TvDBDBaseRelation(TvDBDCustomModelPage *APage, TvDBDComplexFloatObject *AParentObj);

  QString Name() const { return FName; }
  QString DisplayName() const { return FDisplayName.isEmpty() ? FName : FDisplayName; }
  void SetDisplayName(const QString &value) { FDisplayName = value; }
  TvDBDBaseTable *ParentBox() const { return qobject_cast<TvDBDBaseTable *>(BeginObj()); }
  TvDBDBaseTable *ChildBox() const { return qobject_cast<TvDBDBaseTable *>(EndObj()); }
  // The child's columns and the parent's columns, pair by pair.
  const QStringList &ChildColumns() const { return FChildColumns; }
  const QStringList &ParentColumns() const { return FParentColumns; }

  TvDBDRelationType RelationType() const { return FRelationType; }
  TvDBDRelationPartiality PartParent() const { return FPartParent; }
  TvDBDRelationPartiality PartChild() const { return FPartChild; }
  TvDBDRelationCardinality ChildCardinalityType() const { return FCardinality; }
  int ChildCardinality() const { return FChildCardinality; }
  bool OneToOne() const { return FOneToOne; }
  // The pen of a relation type; -1 for a value outside the four.
  static int PenStyleOf(int type);

  // The name label: centred on the longest horizontal segment, its top 4
  // below it; drawn when the page draws key names.
  TRect LabelRectL() const;
  // The end marks of the page's notation.
  TvDBDNotationMarks Marks() const;
  static TvDBDNotationMarks MarksOf(const TPointArray &childToParentL, int notation,
                                    TvDBDRelationPartiality partChild,
                                    TvDBDRelationPartiality partParent,
                                    TvDBDRelationCardinality cardinality, int childCardinality,
                                    bool oneToOne, QSize letterSize);

  QString Hint() const override;
  void DrawTo(TvDBDCanvas &canvas, const QRegion &clipRgn, const TvDBDScalingSystem &scale,
              TvdPaintMode mode, TvDBDBuffer *buffer) override;

protected:
  // Derives the type, ends and cardinality from the boxes' columns.
  void Derive();
  QString FName;
  QString FDisplayName;
  QStringList FChildColumns;
  QStringList FParentColumns;
  TvDBDRelationType FRelationType = rtIdentifying;
  TvDBDRelationPartiality FPartParent = rpMandatory;
  TvDBDRelationPartiality FPartChild = rpMandatory;
  TvDBDRelationCardinality FCardinality = rcZeroOrMany;
  int FChildCardinality = -1;
  bool FOneToOne = false;

private:
  int LetterHeightL() const;
};

// A foreign key of the database.
class TvDBDRelation : public TvDBDBaseRelation {
  Q_OBJECT
public:
  using TvDBDBaseRelation::TvDBDBaseRelation;

  const TvDBDForeignKeyMetadata &Key() const { return FKey; }
  TvDBDBaseTable *ParentTable() const { return ParentBox(); }
  TvDBDBaseTable *ChildTable() const { return ChildBox(); }
  bool Identifying() const { return FRelationType == rtIdentifying; }
  void Link(TvDBDBaseTable *parent, TvDBDBaseTable *child, const TvDBDForeignKeyMetadata &key);

  TvDBDObjectType GetAttributeType() const override { return vdbdForeignKey; }
  QString UndoLookupName() const override { return FKey.Name; }

private:
  TvDBDForeignKeyMetadata FKey;
};

// A reference kept only in the diagram; the database never sees it.
class TvDBDVirtualRelation : public TvDBDBaseRelation {
  Q_OBJECT
public:
  TvDBDVirtualRelation(TvDBDCustomModelPage *APage, TvDBDComplexFloatObject *AParentObj);

  QString RefDatabaseName() const { return FRefDatabaseName; }
  void SetRefDatabaseName(const QString &value) { FRefDatabaseName = value; }
  void Link(const QString &name, TvDBDBaseTable *parent, TvDBDBaseTable *child,
            const QStringList &childColumns, const QStringList &parentColumns);

  TvDBDObjectType GetAttributeType() const override { return vdbdRelation; }
  QString Hint() const override;
  QString UndoLookupName() const override { return FName; }

private:
  QString FRefDatabaseName;
};

// A page of the database model: search by name, the automatic layout of
// its objects and the re-styling of its objects from its options.
class TvDBDModelPage : public TvDBDCustomModelPage {
  Q_OBJECT
public:
  TvDBDModelPage(TvDBDCustomModel *AModel, int APageIndex);

  TvDBDModelOptions *ModelOptions() const;
  TvDBDModel *DBModel() const;
  // The page's print settings: a new page copies the model's.
  TvDBDPrintOptions &PrintOptions() { return FPrintOptions; }
  const TvDBDPrintOptions &PrintOptions() const { return FPrintOptions; }
  // The first box or comment, in object order, whose name begins with
  // aName (in lower case both without aCaseSens); none for an empty name.
  TvDBDFloatObject *FindObject(const QString &aName, bool aCaseSens) const override;
  // The force layout (TvQDArrange) of the given objects, or of all the
  // page's visible objects when the list is empty; the objects laid out end
  // selected.
  void ArrangeObjects(const THashedList &aItems) override;
  void ArrangeObjects(const QList<TvDBDFloatObject *> &items);
  // The selected objects (or all) take their element style again: fill,
  // font and pen.
  void ResetObjectStyle(bool toSelectedOnly);
  // After a change of the element styles: optionally the reset above, then
  // the selection is marked again and the page repainted.
  void ApplyStyleOptions(bool resetObjStyle, bool resetToSelectedOnly);

private:
  TvDBDPrintOptions FPrintOptions;
};

// The designer's model: boxes made from the database's metadata, relations
// linked between the boxes of one page, comments and virtual relations, and
// the automatic layout.
class TvDBDModel : public TvDBDCustomModel {
  Q_OBJECT
public:
  explicit TvDBDModel(QObject *AOwner = nullptr);
  ~TvDBDModel() override;

  // The print settings that every new page copies; after a diagram file
  // was read, those of its last page.
  TvDBDPrintOptions &PrintOptions() { return FPrintOptions; }
  const TvDBDPrintOptions &PrintOptions() const { return FPrintOptions; }
  // A page's ShowOnlyNames changed (the boxes folded or unfolded).
  std::function<void(TvDBDModel *sender)> OnChange;
  // The pictures of boxes, columns and parameters; setting them lays every
  // box out again.
  const TvDBDModelIcons &Icons() const { return FIcons; }
  void SetIcons(const TvDBDModelIcons &icons);
  // Folds or unfolds every box of the page to its ShowOnlyNames.
  void ShowOnlyNamesChanged(TvDBDCustomModelPage *page);

  // Code -1 with a name: a database object named in the diagram does not exist.
  std::function<void(TvDBDModel *sender, int code, const QString &text)> OnError;
  // A table's metadata from the database; false when it has no such table.
  std::function<bool(const QString &name, TvDBDEntityMetadata &entity)> GetTableMetadata;
  // Any object's metadata (vdbdTable, vdbdView, vdbdProcedure,
  // vdbdFunction); tables fall back on GetTableMetadata when unset.
  std::function<bool(TvDBDObjectType kind, const QString &name, TvDBDEntityMetadata &entity)>
      GetEntityMetadata;
  bool FetchEntity(TvDBDObjectType kind, const QString &name, TvDBDEntityMetadata &entity) const;
  // Routines in the older look: plain boxes without separators.
  bool ProcOldStyle() const { return FProcOldStyle; }
  void SetProcOldStyle(bool value);

  TvDBDTable *TableByName(TvDBDCustomModelPage *page, const QString &name) const;
  TvDBDView *ViewByName(TvDBDCustomModelPage *page, const QString &name) const;
  // A procedure or a function of that name.
  TvDBDStoredProc *ProcedureByName(TvDBDCustomModelPage *page, const QString &name) const;
  TvDBDStoredFunc *FunctionByName(TvDBDCustomModelPage *page, const QString &name) const;
  TvDBDBaseTable *BoxByName(TvDBDCustomModelPage *page, TvDBDObjectType kind,
                            const QString &name) const;
  TvDBDComment *CommentByName(TvDBDCustomModelPage *page, const QString &name) const;
  // The relation of that name; one beginning at beginObj when there are several.
  TvDBDBaseRelation *RelationByName(TvDBDCustomModelPage *page, const QString &name,
                                    TvDBDFloatObject *beginObj = nullptr) const;
  QList<TvDBDTable *> Tables(TvDBDCustomModelPage *page) const;
  QList<TvDBDBaseTable *> Boxes(TvDBDCustomModelPage *page) const;
  QList<TvDBDRelation *> Relations(TvDBDCustomModelPage *page) const;
  QList<TvDBDVirtualRelation *> VirtualRelations(TvDBDCustomModelPage *page) const;
  QList<TvDBDComment *> Comments(TvDBDCustomModelPage *page) const;
  // A new visible box of the table at a point of the page (the default
  // place right of the page's content when none is given), or the box that
  // is already there, with the metadata taken; relations are not linked.
  TvDBDTable *AddTable(TvDBDCustomModelPage *page, const TvDBDEntityMetadata &entity,
                       QPoint pointL = QPoint(-1, -1));
  // The same for views, procedures and functions. A given point is put on
  // the page's grid unless alignToGrid is false (a place read from a
  // diagram file stays as it was saved).
  TvDBDBaseTable *AddBox(TvDBDCustomModelPage *page, TvDBDObjectType kind,
                         const TvDBDEntityMetadata &entity, QPoint pointL = QPoint(-1, -1),
                         bool alignToGrid = true);
  // Reverse engineering: the object of that name read from the database and
  // put at a point (see AddBox). Width -1 leaves the box's resize rectangle
  // as it is, 0 x 0 clears it, another size sets it. An object the database
  // does not have is reported through OnError(-1, name) and nothing is added.
  TvDBDBaseTable *AddObjectRI(TvDBDCustomModelPage *page, TvDBDObjectType kind, const QString &name,
                              QPoint pointL, int width = -1, int height = -1);
  TvDBDTable *AddTableRI(TvDBDCustomModelPage *page, const QString &name, QPoint pointL,
                         int width = -1, int height = -1) {
    return static_cast<TvDBDTable *>(AddObjectRI(page, vdbdTable, name, pointL, width, height));
  }

  // Reverse engineering in bulk. Between BeginReverse and the matching
  // EndReverse (they nest) each kind's name list is asked of the window
  // once, and the relations of the pages the ...RIForRevers family added to
  // are linked in one pass at the last EndReverse, when every box exists.
  // Outside the bracket each addition asks the list again and links the
  // page's relations at once.
  void BeginReverse();
  void EndReverse();
  bool InReverse() const { return FReverseDepth > 0; }
  // Whether the database has an object of that kind and name, by the
  // window's name list (GetTablesList ...); true when that callback is
  // unset, so that the metadata fetch decides.
  bool CheckIsObjectExists(TvDBDObjectType kind, const QString &name);
  bool CheckIsTableExists(const QString &name) { return CheckIsObjectExists(vdbdTable, name); }
  // The object of that name read from the database, its box visible at the
  // model's default place (right of the page's content) or, when one is on
  // the page already, at its own place; with inNewTab (a page opened for
  // the run) a reused box goes to the default place too. names, when
  // given, is the list the existence check uses instead of the window's.
  // A missing object is reported through OnError(-1, name): nil.
  TvDBDBaseTable *AddObjectRIForRevers(TvDBDCustomModelPage *page, TvDBDObjectType kind,
                                       const QString &name, bool inNewTab,
                                       const QStringList *names = nullptr);
  TvDBDTable *AddTableRIForRevers(TvDBDCustomModelPage *page, const QString &name, bool inNewTab,
                                  const QStringList *tables = nullptr) {
    return static_cast<TvDBDTable *>(AddObjectRIForRevers(page, vdbdTable, name, inNewTab, tables));
  }
  TvDBDView *AddViewRIForRevers(TvDBDCustomModelPage *page, const QString &name, bool inNewTab,
                                const QStringList *views = nullptr) {
    return static_cast<TvDBDView *>(AddObjectRIForRevers(page, vdbdView, name, inNewTab, views));
  }
  TvDBDStoredProc *AddProcRIForRevers(TvDBDCustomModelPage *page, const QString &name,
                                      const QStringList *procs = nullptr) {
    return static_cast<TvDBDStoredProc *>(
        AddObjectRIForRevers(page, vdbdProcedure, name, false, procs));
  }
  TvDBDStoredFunc *AddFuncRIForRevers(TvDBDCustomModelPage *page, const QString &name,
                                      const QStringList *funcs = nullptr) {
    return static_cast<TvDBDStoredFunc *>(
        AddObjectRIForRevers(page, vdbdFunction, name, false, funcs));
  }
  // A new comment at a point, recorded as one undo step; the undo state
  // is as it was before.
  TvDBDComment *AddComment(TvDBDCustomModelPage *page, QPoint pointL,
                           const QString &text = QString());
  // A reference between two boxes of the page kept in the diagram only.
  TvDBDVirtualRelation *AddVirtualRelation(TvDBDCustomModelPage *page, const QString &name,
                                           TvDBDBaseTable *parent, TvDBDBaseTable *child,
                                           const QStringList &childColumns,
                                           const QStringList &parentColumns);
  // Takes the boxes off the page's picture (one undo step; the database is
  // not touched): they and their relations are hidden, and adding the
  // object again shows the same box. Returns how many were hidden.
  int HideObjects(TvDBDCustomModelPage *page, const QList<TvDBDTable *> &tables);
  int HideObjects(TvDBDCustomModelPage *page, const QList<TvDBDFloatObject *> &objects);
  // Links one relation per foreign key whose two boxes are on the page
  // (once each; relations whose key vanished are removed), in one pass.
  void LinkRelations(TvDBDCustomModelPage *page);
  // Lays the boxes out (all of the page's when the list is empty): parents
  // in a row above their children, each child under the middle of its
  // parents, unrelated boxes after them; rows keep the page about as wide
  // as it is high; boxes never overlap.
  void ArrangeObjects(TvDBDCustomModelPage *page, const QList<TvDBDTable *> &tables = {});
  // Widens the page's drawing area (MaxAreaRect) to hold the rectangle.
  static void GrowAreaToObjects(TvDBDCustomModelPage *page, const TRect &rectL);
  // Moves the ends of a line along their sides when another line between
  // the same two objects would hide it (or it the other one); a line that
  // nothing hides keeps its route.
  static void KeepLineInSight(TvDBDConnector *line);
  // Routes anew the lines of the page with an end among the objects just
  // laid out (every line when the list is empty).
  static void RerouteConnectors(TvDBDCustomModelPage *page,
                                const QList<TvDBDFloatObject *> &arranged);

  // Operations on the database, done by the designer window through these
  // callbacks; each operation does nothing when its callback is unset.
  // A question answered yes (true) or cancelled; unset means cancel.
  std::function<bool(const QString &question)> OnConfirmation;
  // A message the user only reads.
  std::function<void(const QString &text)> OnMessage;
  // The tools' guidance in the window's status line; empty clears it.
  std::function<void(const QString &text)> ShowHint;
  using TDropEvent =
      std::function<void(TvDBDModel *sender, const QStringList &names, bool &refresh)>;
  TDropEvent DropTables, DropViews, DropProcs, DropFuncs;
  using TNamesEvent = std::function<void(TvDBDModel *sender, QStringList &names)>;
  TNamesEvent GetTablesList, GetViewsList, GetProcsList, GetFuncsList;
  // refColumns and columns are the lines picked in the parent and the
  // child (empty when none was): the window proposes them for the key.
  std::function<void(TvDBDModel *sender, bool &created, QString &objName, TvDBDBaseTable *parent,
                     TvDBDBaseTable *child, const QStringList &refColumns,
                     const QStringList &columns)>
      CreateRelation;
  // The column lists are comma text (a name holding a comma, a blank or a
  // double quote in double quotes), here and in EditVirtualRelation.
  std::function<bool(TvDBDModel *sender, QString &relName, const QString &childName,
                     QString &fieldNames, QString &refDatabaseName, QString &refTableName,
                     QString &refFieldNames)>
      CreateVirtualRelation;

  // The window makes an object (a table, view, procedure or function) and
  // names it; created false adds nothing.
  using TCreateEvent = std::function<void(TvDBDModel *sender, bool &created, QString &objName)>;
  TCreateEvent CreateTable, CreateView, CreateProc, CreateFunc;
  // The window edits an object by name; refresh true when it changed.
  using TEditEvent = std::function<void(TvDBDModel *sender, const QString &name, bool &refresh)>;
  TEditEvent EditTable, EditView, EditProc, EditFunc;
  // The window adds columns to a table, or edits one of its columns.
  TEditEvent AddTableColumn;
  std::function<void(TvDBDModel *sender, const QString &table, const QString &column,
                     bool &refresh)>
      EditTableColumn;
  std::function<void(TvDBDModel *sender, const QString &table, const QStringList &columns,
                     bool &refresh)>
      DropTableColumns;
  // The window edits or drops a foreign key by name and its parent table.
  std::function<void(TvDBDModel *sender, const QString &relName, const QString &pkTable,
                     bool &refresh)>
      EditRelation, DropRelation;
  std::function<void(TvDBDModel *sender, QString &relName, const QString &pkTable,
                     QString &fieldNames, QString &refDatabaseName, QString &refTableName,
                     QString &refFieldNames, bool &refresh)>
      EditVirtualRelation;

  // A new object of the kind at a point of the page, when the window made
  // one: read from the database, selected alone. Nothing otherwise.
  TvDBDBaseTable *DoCreateObject(TvDBDCustomModelPage *page, TvDBDObjectType kind, QPoint pointL);
  TvDBDBaseTable *DoCreateTable(TvDBDCustomModelPage *page, QPoint pointL) {
    return DoCreateObject(page, vdbdTable, pointL);
  }
  TvDBDBaseTable *DoCreateView(TvDBDCustomModelPage *page, QPoint pointL) {
    return DoCreateObject(page, vdbdView, pointL);
  }
  TvDBDBaseTable *DoCreateStoredProc(TvDBDCustomModelPage *page, QPoint pointL) {
    return DoCreateObject(page, vdbdProcedure, pointL);
  }
  TvDBDBaseTable *DoCreateStoredFunc(TvDBDCustomModelPage *page, QPoint pointL) {
    return DoCreateObject(page, vdbdFunction, pointL);
  }
  // The box's object edited by the window of its kind; when it changed the
  // box reads its metadata again (a box whose object is gone is freed) and
  // the page's relations are linked. Returns whether it was refreshed.
  bool DoEditObject(TvDBDBaseTable *box);
  // Columns added by the window: the box reads its metadata again; returns
  // the names of the new columns.
  QStringList DoAddTableColumns(TvDBDBaseTable *table);
  // A column edited by the window: the box reads its metadata again; when
  // the column alone went and one other came, the column was renamed, and
  // the virtual relations that join it on any page follow the new name.
  bool DoEditTableColumn(TvDBDBaseTable *table, const QString &column);
  // The column of the boxes of that kind and name renamed in the virtual
  // relations of every page that join it (undo recording blocked).
  void RenameVirtualRelationColumn(TvDBDObjectType kind, const QString &boxName,
                                   const QString &oldName, const QString &newName);
  // The selected columns of a table dropped in the database by the window
  // (DropTableColumns); when it reports a change the box reads its
  // metadata again. Returns whether it was refreshed.
  bool DoDropSelectedColumns(TvDBDBaseTable *table);
  // A foreign key edited or dropped by the window: the child reads its
  // metadata again and the page's relations are linked anew. A drop
  // involving a view always refreshes.
  bool DoEditRelation(TvDBDRelation *relation);
  bool DoDropRelation(TvDBDRelation *relation);
  // The virtual relation's name and columns as the window edited them.
  bool DoEditVirtualRelation(TvDBDVirtualRelation *relation);

  // Drops the selected boxes of the page in the database after the
  // question: tables, views, procedures and functions each in one call.
  // When the window reports a change, the boxes of objects the database no
  // longer has leave every page. Returns whether anything was asked to drop.
  bool DoDropSelectedObjects(TvDBDCustomModelPage *page);
  // Hides the selection: frees it while undo is blocked, else makes it
  // invisible (one undo step).
  int DoHideObjects(TvDBDCustomModelPage *page);
  // A foreign key from the child to the parent, proposed as
  // "parent_child"; when the window made it, both boxes read their
  // metadata again and the page's relations are linked.
  bool DoCreateRelation(TvDBDBaseTable *parent, TvDBDBaseTable *child,
                        const QStringList &refColumns = {}, const QStringList &columns = {});
  // A virtual relation proposed as "vr_parent_child"; nothing when refused.
  TvDBDVirtualRelation *DoCreateVirtualRelation(TvDBDBaseTable *parent, TvDBDBaseTable *child,
                                                const QStringList &refColumns = {},
                                                const QStringList &columns = {});
  // Every box of the page (a snapshot taken first) reads its metadata
  // again; boxes whose objects are gone are freed; then the relations are
  // linked once. The undo state is as it was.
  void RefreshPage(TvDBDCustomModelPage *page);
  void RefreshCurrentPage() { RefreshPage(CurrentPage()); }

  // The style of a column with these flags: the element style of its one
  // flag, or for several flags one style merged from theirs (the primary
  // key's differences win), made once per flag combination and made again
  // when an element style changed.
  const TvDBDObjectAttr *ColumnStyle(TvDBDCustomModelOptions *options, int flags) const;
  int ColumnStylesMade() const { return FColumnStylesMade; }

private:
  struct TColumnStyle {
    QString Signature;
    std::unique_ptr<TvDBDObjectAttr> Style;
  };
  mutable QHash<QPair<const TvDBDCustomModelOptions *, int>, std::shared_ptr<TColumnStyle>>
      FColumnStyles;
  mutable int FColumnStylesMade = 0;
  // The bulk bracket: its depth, the name lists asked so far by kind, and
  // the pages whose relations wait for its end.
  int FReverseDepth = 0;
  QHash<int, QSet<QString>> FReverseNames;
  QList<QPointer<TvDBDCustomModelPage>> FReversePages;
  bool FProcOldStyle = false;
  TvDBDModelIcons FIcons;
  TvDBDPrintOptions FPrintOptions;
};

// The two-click tool that draws a relation or a virtual relation: the
// parent box first, then the child; a click on anything else is refused
// with a message and keeps the step. The model's hint guides the user.
// The lines selected in each box when it is picked (a click on a line
// selects it) become the relation's columns.
class TvDBDRelationTool : public QObject {
  Q_OBJECT
public:
  TvDBDRelationTool(TvDBDModel *model, bool isVirtual);
  ~TvDBDRelationTool() override;

  enum TResult { trRepaint, trRefused, trFirstPicked, trDone };
  // A press on the page: target is the object under the mouse (a box, or
  // nothing); plainLeft is a left press without Shift, Ctrl or Alt;
  // pointL, when given, is where the box was clicked.
  TResult MouseDown(TvDBDFloatObject *target, bool plainLeft,
                    std::optional<QPoint> pointL = std::nullopt);
  int Step() const { return FParent ? 2 : 1; }
  // Back to the first pick: a parent picked on a page no longer shown is
  // no pick of the page the user now clicks on.
  void Restart();
  QString Hint() const;
  static QString FirstHint() {
    return QStringLiteral("Creating relation: Select parent table (Step 1 of 2)");
  }
  static QString SecondHint() {
    return QStringLiteral("Creating relation: Select child table (Step 2 of 2)");
  }
  static QString RefusedText() { return QStringLiteral("Relation must begin and end at tables!"); }

private:
  QPointer<TvDBDModel> FModel;
  bool FVirtual = false;
  QPointer<TvDBDBaseTable> FParent;
  QStringList FParentColumns;
};

// The places ArrangeObjects gives boxes of these sizes, linked by pairs of
// (parent, child) indexes, gap units apart, from the origin.
QList<QPoint> ArrangeBoxes(const QList<QSize> &sizes, const QList<QPair<int, int>> &links, int gap,
                           QPoint origin);
