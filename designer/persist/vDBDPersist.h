#pragma once

#include "designer/model/vDBDModel.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QIODevice;

// Diagram files: the XML form whose root element is "VDBDModel". A file is
// read into plain records first and checked whole; only a file that reads
// without error replaces the model's content, so a broken file leaves the
// diagram as it was. Tables are made again from the database's metadata
// (the model's GetTableMetadata); a table the database no longer has is
// reported once through OnError(-1, name) and left out with its relations.

// A diagram file that cannot be read.
class EvDBDFileError : public Exception {
public:
  using Exception::Exception;
};

// One object's deviation from its element style; Valid when the file gave
// all six values.
struct TVisualInfo {
  QString FontName = QString(255, QLatin1Char(' '));
  TColor FontColor = Graphics::clNone;
  int FontSize = 0;
  QString FontStyle = QStringLiteral("---");
  TColor PenColor = Graphics::clNone;
  TColor BrushColor = Graphics::clNone;
  bool Valid = false;
  friend bool operator==(const TVisualInfo &, const TVisualInfo &) = default;
};

struct TvDBDFileStyle {
  QString Object;
  TColor Color = Graphics::clWhite;
  TColor TextColor = Graphics::clBlack;
  QString FontName;
  int FontSize = 10;
};

struct TvDBDFileViewPort {
  int Zoom = 100;
  int XOrg = 0;
  int YOrg = 0;
  QString Name;
};

// One item of a box: a column, or a routine's parameter or result column.
struct TvDBDFileColumn {
  QString GUID;
  QString Name;
  QString DataType;
  bool NotNull = false;
  bool PrimaryKey = false;
  bool Unique = false;
  int AttrType = 0;  // 0 a column, 1 a parameter
  int ParamType = 0; // in, out, inout, return
  TVisualInfo Visual;
};

// The kinds of boxes, by their element names.
enum TvDBDFileBoxKind { fbTable, fbView, fbStoredProc, fbStoredFunc, fbComment };

struct TvDBDFileTable {
  TvDBDFileBoxKind Kind = fbTable;
  QString Name;
  QString GUID;
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool HideSubItems = false;
  QString BodySQL;
  QString ReturnDataType;
  QString Comments; // a comment's text
  TVisualInfo Visual;
  TVisualInfo Caption, Frame;
  QList<TvDBDFileColumn> Columns;
};

// A foreign key's line as the file keeps it: from the child (PKTable, the
// table that holds the key) to the parent (FKTable, the referenced table);
// the sides, ratios and points run from the child to the parent too. Files
// written by earlier versions name the tables and run the line the other
// way round; the reader takes either.
struct TvDBDFileRelation {
  QString GUID;
  QString Name;
  QString DisplayName;
  int X = 0, Y = 0;
  QString PKTable, FKTable;
  int BeginSide = 0;
  double BeginRatio = 0.5;
  int EndSide = 0;
  double EndRatio = 0.5;
  int RelationType = 1; // 0 identifying, 1 non-identifying
  int PartParent = 0;
  int PartChild = 0;
  int ChildCardinalityType = 0;
  int ChildCardinality = -1;
  // ("ParentAttribute", "ChildAttribute"): a column of PKTable's and the
  // column of FKTable's it pairs with.
  QList<QPair<QString, QString>> Links;
  QList<QPoint> Points;
};

// A reference kept in the diagram only: from the child (PKTable, its
// FieldNames) to the parent (RefTableName, RefFieldNames); its sides and
// points run from the child to the parent (the other way round in files of
// earlier versions).
struct TvDBDFileVirtualRelation {
  QString GUID;
  QString RelName;
  int X = 0, Y = 0;
  QString PKTable;
  QString RefTableName;
  QStringList RefFieldNames;
  QString RefDatabaseName;
  QStringList FieldNames;
  int BeginSide = 0;
  double BeginRatio = 0.5;
  int EndSide = 0;
  double EndRatio = 0.5;
  QList<QPoint> Points;
};

// One page's objects in page order: boxes, relations and virtual relations.
struct TvDBDFileObject {
  enum TKind { Box, Relation, VirtualRelation };
  TKind Kind = Box;
  int Index = 0; // into Tables, Relations or VirtualRelations
};

struct TvDBDFilePage {
  QString GUID;
  QString Name;
  int Notation = 0;
  bool ShowEntIcons = true, ShowAttrIcons = true, BringFocusedToFront = false, DrawPKFirst = true,
       ShowOnlyNames = false, DrawFKNames = false, ShowAttrInfo = true;
  QList<TvDBDFileStyle> Styles;
  // The page's print settings ("Prn" attributes); absent from older files.
  bool HasPrintOptions = false;
  TvDBDPrintOptions Print;
  bool DrawGrid = true, SnapToGrid = true;
  int GridXSize = 10, GridYSize = 10;
  TRect Area{0, 0, 10000, 10000};
  QList<TvDBDFileViewPort> ViewPorts;
  QList<TvDBDFileTable> Tables;
  QList<TvDBDFileRelation> Relations;
  QList<TvDBDFileVirtualRelation> VirtualRelations;
  QList<TvDBDFileObject> Order;
};

struct TvDBDFileModel {
  int ActivePage = -1; // -1: none written
  QList<TvDBDFilePage> Pages;
};

// The records as XML text (UTF-8, declaration version "1.0" without
// encoding, no indentation).
QByteArray WriteDiagramXml(const TvDBDFileModel &file);
// Raises EvDBDFileError for text that is not well-formed, has a document
// type, another root, a missing required attribute or a value that does
// not convert.
TvDBDFileModel ReadDiagramXml(const QByteArray &text);

// The older binary form (its first byte 2) as records: one page of tables,
// procedures and views at their points, and relations by name and child
// table. Raises EvDBDFileError for a record cut off inside.
TvDBDFileModel ReadDiagramBinary(const QByteArray &data);

// How much of a diagram being read has been fetched from the database, in
// percent (each value once, rising, ending at 100).
using TvDBDLoadProgress = std::function<void(int percent)>;

// The model as records, and records made into the model's content.
TvDBDFileModel DiagramOfModel(const TvDBDModel &model);
void ApplyDiagram(TvDBDModel &model, const TvDBDFileModel &file,
                  const TvDBDLoadProgress &progress = {});

// The model written to a device, and read from one (see above; the device
// holds at most MaxDiagramFileSize bytes).
void SaveToStreamNewFormat(const TvDBDModel &model, QIODevice &device);
void LoadFromStream(TvDBDModel &model, QIODevice &device, const TvDBDLoadProgress &progress = {});
// The diagram's text: two diagrams with the same text are the same.
QString GetDiagramText(const TvDBDModel &model);
// The same without what only the view holds: the page shown, each
// window's zoom and scroll position on a page, and how far a page's
// area has grown. Two diagrams with the same content text differ for the
// user in nothing but where they look.
QString GetDiagramContentText(const TvDBDModel &model);
inline constexpr qint64 MaxDiagramFileSize = 256LL * 1024 * 1024;

// Ratios: "." whatever the locale, never an exponent; read with "." or ","
// and an exponent.
QString RatioToText(double value);
bool TextToRatio(const QString &text, double &value);
