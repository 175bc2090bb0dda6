#include "importlib/office/Infeed3Docx.h"

#include "importlib/office/Infeed3DocumentXml.h"
#include "platform/office/Zip.h"
#include "platform/rtl/IniFiles.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>

using namespace DocumentXml;

namespace {

const QString SDocxOptions = QStringLiteral("DOCX_OPTIONS");
const QString SDocumentPart = QStringLiteral("word/document.xml");
const QString SDocumentRels = QStringLiteral("word/_rels/document.xml.rels");
// More grid columns than a table can have (the format allows 63), and the
// cell entries a document may give at most: a span repeats its cell.
constexpr int kMaxGridSpan = 16384;
constexpr qint64 kMaxCells = qint64(1) << 22;

// The relationships of the main part: id to target, and whether the target
// is outside the package.
using TRelations = std::map<QString, std::pair<QString, bool>>;

TRelations ReadRelations(TZipReader &Package) {
  TRelations relations;
  if (Package.Contains(SDocumentRels)) {
    const TXmlDocumentPart rels(TBaseDocumentFile::ReadPart(Package, SDocumentRels), SDocumentRels);
    for (xmlNode *r = Child(rels.Root(), "Relationship"); r; r = Next(r, "Relationship"))
      relations[Attr(r, "Id")] = {Attr(r, "Target"),
                                  Attr(r, "TargetMode") == QLatin1String("External")};
  }
  return relations;
}

// The part of a picture by its relationship, from inside the package only.
QString PicturePart(TZipReader &Package, const TRelations &Relations, const QString &Id) {
  const auto rel = Relations.find(Id);
  if (rel == Relations.end())
    throw EDocumentFileError(QStringLiteral("The picture %1 has no relationship").arg(Id));
  if (rel->second.second)
    throw EDocumentFileError(QStringLiteral("The picture %1 links to \"%2\" outside the package")
                                 .arg(Id, rel->second.first));
  const QString part = TBaseDocumentFile::ResolveTarget(SDocumentPart, rel->second.first);
  if (!Package.Contains(part))
    throw EDocumentFileError(QStringLiteral("The package has no part %1").arg(part));
  return part;
}

bool IsRunContainer(std::string_view Name) {
  return SameBytes(Name, "hyperlink") || SameBytes(Name, "ins") || SameBytes(Name, "smartTag") ||
         SameBytes(Name, "sdt") || SameBytes(Name, "sdtContent") || SameBytes(Name, "fldSimple");
}

// Walks the main part once, node by node: every table in document order (a
// table before the tables nested in it), the rows that are its own tr
// elements, the cells that are their tc elements, and of each cell the runs
// of its own paragraphs, also inside hyperlinks, insertions, smart tags,
// content controls and simple fields; paragraphs are joined with CR, a
// run's tabs and line breaks are tab and CR LF characters. A cell
// spanning n grid columns gives n entries; with Fill they and the cells
// going on with a vertical merge repeat the merged cell's text. A picture
// in a cell (a run's first drawing, in a run without text) becomes the
// Base64 of its part's bytes.
class TDocxTableWalk {
public:
  // What the walk keeps: every table's rows (dmWhole), only how many rows
  // each table has (dmShape, which checks the pictures' parts without
  // reading them), or the rows of the Target-th table as they come
  // (dmStream).
  enum TMode { dmWhole, dmShape, dmStream };
  TDocxTableWalk(TZipReader &Package, const TRelations &Relations, bool Fill, TMode Mode,
                 int Target = -1)
      : FPackage(Package), FRelations(Relations), FFill(Fill), FMode(Mode), FTarget(Target) {}

  // Takes the next node; false at the part's end.
  template <class TReader> bool Step(TReader &Reader) {
    if (!Reader.Read())
      return false;
    if (Reader.IsStart()) {
      const std::string_view name = Reader.LocalName();
      const int depth = Reader.Depth();
      Start(Reader, name, depth);
      if (Reader.IsEmptyElement())
        End(depth);
    } else if (Reader.IsEnd()) {
      End(Reader.Depth());
    } else if (Reader.IsText() && !FStack.empty()) {
      TTable &t = FStack.back();
      if (t.TextDepth >= 0 && t.Keep)
        t.RunText += Reader.Value();
    }
    return true;
  }

  // dmWhole: the tables and their rows, the first RowLimit rows of each
  // where it is not negative.
  std::vector<TDocxTable> Tables;
  int RowLimit = -1;
  // The rows of each table met so far.
  std::vector<int> RowCounts;
  // dmStream: the target's rows from Base on, kept until they are let go,
  // and whether the target has ended.
  std::deque<TDocxRow> Rows;
  int Base = 0;
  bool TargetEnded = false;

private:
  struct TTable {
    int Index = 0, Depth = 0;
    // Its texts are kept.
    bool Keep = false;
    // The last row read, which a vertical merge goes on from.
    TDocxRow Last;
    bool HasLast = false;
    int RowDepth = -1;
    TDocxRow Row;
    int CellDepth = -1;
    TDocxCol Col;
    bool FirstParagraph = true;
    // The cell's first properties, and their first merge and span.
    bool SeenProps = false, SeenMerge = false, MergeHasValue = false, SeenSpan = false;
    int PropsDepth = -1;
    QString MergeValue, Span;
    // The paragraph, and the deepest of the containers open in it whose
    // runs are its own.
    int ParagraphDepth = -1, Reach = -1;
    bool ParagraphHasText = false;
    // The run, its text and its first drawing's first picture.
    int RunDepth = -1, TextDepth = -1, DrawingDepth = -1;
    bool RunHasText = false, SeenDrawing = false, SeenBlip = false;
    QString RunText, BlipId;
  };

  template <class TReader> void Start(TReader &Reader, std::string_view Name, int Depth) {
    if (SameBytes(Name, "tbl")) {
      TTable table;
      table.Index = int(RowCounts.size());
      table.Depth = Depth;
      table.Keep = FMode == dmWhole || (FMode == dmStream && table.Index == FTarget);
      RowCounts.push_back(0);
      if (FMode == dmWhole)
        Tables.emplace_back();
      FStack.push_back(std::move(table));
      return;
    }
    if (FStack.empty())
      return;
    TTable &t = FStack.back();
    if (t.RowDepth < 0) {
      if (Depth == t.Depth + 1 && SameBytes(Name, "tr")) {
        t.RowDepth = Depth;
        t.Row = TDocxRow();
      }
      return;
    }
    if (t.CellDepth < 0) {
      if (Depth == t.RowDepth + 1 && SameBytes(Name, "tc")) {
        t.CellDepth = Depth;
        t.Col = TDocxCol();
        t.FirstParagraph = true;
        t.SeenProps = t.SeenMerge = t.MergeHasValue = t.SeenSpan = false;
        t.MergeValue.clear();
        t.Span.clear();
      }
      return;
    }
    if (Depth == t.CellDepth + 1) {
      if (SameBytes(Name, "tcPr") && !t.SeenProps) {
        t.SeenProps = true;
        t.PropsDepth = Depth;
      } else if (SameBytes(Name, "p")) {
        t.ParagraphDepth = t.Reach = Depth;
        t.ParagraphHasText = false;
      }
      return;
    }
    if (t.PropsDepth >= 0 && Depth == t.PropsDepth + 1) {
      if (SameBytes(Name, "vMerge") && !t.SeenMerge) {
        t.SeenMerge = true;
        t.MergeHasValue = Reader.HasAttr("val");
        t.MergeValue = Reader.Attr("val");
      } else if (SameBytes(Name, "gridSpan") && !t.SeenSpan) {
        t.SeenSpan = true;
        t.Span = Reader.Attr("val");
      }
      return;
    }
    if (t.ParagraphDepth < 0)
      return;
    if (t.RunDepth < 0) {
      if (Depth == t.Reach + 1) {
        if (IsRunContainer(Name)) {
          t.Reach = Depth;
        } else if (SameBytes(Name, "r")) {
          t.RunDepth = Depth;
          t.RunText.clear();
          t.BlipId.clear();
          t.RunHasText = t.SeenDrawing = t.SeenBlip = false;
        }
      }
      return;
    }
    if (Depth == t.RunDepth + 1) {
      if (SameBytes(Name, "t")) {
        t.RunHasText = true;
        t.TextDepth = Depth;
      } else if (SameBytes(Name, "tab") || SameBytes(Name, "br") || SameBytes(Name, "cr")) {
        // Tabs and line breaks are elements of their own between a run's
        // texts; they are the characters of the value.
        t.RunHasText = true;
        if (t.Keep)
          t.RunText += SameBytes(Name, "tab") ? QStringView(u"\t") : QStringView(u"\r\n");
      } else if (SameBytes(Name, "drawing") && !t.SeenDrawing) {
        t.SeenDrawing = true;
        t.DrawingDepth = Depth;
      }
    } else if (t.DrawingDepth >= 0 && Depth > t.DrawingDepth && !t.SeenBlip &&
               SameBytes(Name, "blip")) {
      t.SeenBlip = true;
      t.BlipId = QString::fromUtf8(Reader.QualifiedAttrBytes("r:embed"));
    }
  }

  // The end of the element at Depth: the open elements of the walk lie at
  // different depths.
  void End(int Depth) {
    if (FStack.empty())
      return;
    TTable &t = FStack.back();
    if (Depth == t.Depth) {
      if (t.Index == FTarget)
        TargetEnded = true;
      FStack.pop_back();
    } else if (Depth == t.DrawingDepth) {
      t.DrawingDepth = -1;
    } else if (Depth == t.TextDepth) {
      t.TextDepth = -1;
    } else if (Depth == t.RunDepth) {
      EndRun(t);
    } else if (t.ParagraphDepth >= 0 && Depth == t.Reach && t.Reach > t.ParagraphDepth) {
      --t.Reach;
    } else if (Depth == t.ParagraphDepth) {
      t.ParagraphDepth = t.Reach = -1;
      t.FirstParagraph = false;
    } else if (Depth == t.PropsDepth) {
      t.PropsDepth = -1;
    } else if (Depth == t.CellDepth) {
      EndCell(t);
    } else if (Depth == t.RowDepth) {
      EndRow(t);
    }
  }

  void EndRun(TTable &T) {
    T.RunDepth = T.TextDepth = T.DrawingDepth = -1;
    if (T.RunHasText) {
      if (!T.ParagraphHasText && !T.FirstParagraph && !T.Col.Text.isEmpty())
        T.Col.Text += u'\r';
      T.ParagraphHasText = true;
      T.Col.Text += T.RunText;
    } else if (T.SeenBlip) {
      const QString part = PicturePart(FPackage, FRelations, T.BlipId);
      T.Col.Text = T.Keep
                       ? QString::fromLatin1(TBaseDocumentFile::ReadPart(FPackage, part).toBase64())
                       : QString();
      T.Col.DisplayAsIcon = true;
    }
  }

  void EndCell(TTable &T) {
    T.CellDepth = T.PropsDepth = T.ParagraphDepth = T.Reach = -1;
    TDocxCol col = std::move(T.Col);
    if (T.SeenMerge && FFill) {
      // A merge goes on without a value or with "continue".
      const size_t at = T.Row.Cols.size();
      if ((!T.MergeHasValue || T.MergeValue == QLatin1String("continue")) && T.HasLast &&
          at < T.Last.Cols.size())
        col = T.Last.Cols[at];
    }
    const int span = T.SeenSpan ? T.Span.toInt() : 1;
    if (span > kMaxGridSpan)
      throw EDocumentFileError(QStringLiteral("A cell spans %1 columns").arg(span));
    FCells += std::max(span, 1);
    if (FCells > kMaxCells)
      throw EDocumentFileError(
          QStringLiteral("The document holds more cells than can be read (%1)").arg(kMaxCells));
    T.Row.Cols.push_back(col);
    for (int i = 1; i < span; ++i)
      T.Row.Cols.push_back(FFill ? TDocxCol{col.Text, false} : TDocxCol());
  }

  // The cap on cells counts what the walk holds: every kept row of a whole
  // read, the row at hand of a shape or a stream (which lets its rows go as
  // the records pass them).
  void EndRow(TTable &T) {
    T.RowDepth = -1;
    ++RowCounts[size_t(T.Index)];
    if (FMode != dmWhole)
      FCells = 0;
    if (!T.Keep) {
      T.Row = TDocxRow();
      return;
    }
    T.Last = T.Row;
    T.HasLast = true;
    if (FMode != dmWhole) {
      Rows.push_back(std::move(T.Row));
    } else {
      std::vector<TDocxRow> &rows = Tables[size_t(T.Index)].Rows;
      if (RowLimit < 0 || int(rows.size()) < RowLimit)
        rows.push_back(std::move(T.Row));
      else
        FCells -= qint64(T.Row.Cols.size());
    }
    T.Row = TDocxRow();
  }

  TZipReader &FPackage;
  const TRelations &FRelations;
  bool FFill;
  TMode FMode;
  int FTarget;
  std::vector<TTable> FStack;
  qint64 FCells = 0;
};

// Runs a walk that Make gives over the main part's bytes where they can be
// read so (see TXmlByteReader), else, from the start again with a new walk,
// over the parser's nodes: true when the bytes were read.
bool RunWalk(TZipReader &Package, const std::function<std::unique_ptr<TDocxTableWalk>()> &Make,
             std::unique_ptr<TDocxTableWalk> &Walk) {
  try {
    Walk = Make();
    TXmlByteReader bytes(TBaseDocumentFile::StreamPart(Package, SDocumentPart));
    while (Walk->Step(bytes)) {
    }
    return true;
  } catch (const EXmlNotSure &) {
  }
  Walk = Make();
  TXmlPartReader reader(TBaseDocumentFile::StreamPart(Package, SDocumentPart), SDocumentPart);
  while (Walk->Step(reader)) {
  }
  return false;
}

} // namespace

QStringList TDocxFile::StreamedParts() const {
  return {SDocumentPart};
}

void TDocxFile::LoadFromPackage(TZipReader &Package) {
  ReadTables(Package, -1);
}

void TDocxFile::LoadHead(int Rows) {
  FTables.clear();
  if (const std::unique_ptr<TZipReader> package = OpenPackage())
    ReadTables(*package, Rows);
}

void TDocxFile::ReadTables(TZipReader &Package, int RowLimit) {
  FTables.clear();
  if (!Package.Contains(SDocumentPart))
    return;
  const TRelations relations = ReadRelations(Package);
  std::unique_ptr<TDocxTableWalk> walk;
  RunWalk(
      Package,
      [&] {
        auto made = std::make_unique<TDocxTableWalk>(Package, relations, FNeedFillMerge,
                                                     TDocxTableWalk::dmWhole);
        made->RowLimit = RowLimit;
        return made;
      },
      walk);
  FTables = std::move(walk->Tables);
}

// The rows of one table read from the main part as the records ask for
// them, in order: a row is read once the part has gone past it, and the
// rows above the one Release names are let go. Bytes: the part is read at
// the level of its bytes, as the first pass showed it can be.
class TInfeed3Docx::TTableStream {
public:
  TTableStream(TZipReader &Package, TRelations Relations, bool Fill, int Table, bool Bytes)
      : FRelations(std::move(Relations)),
        FWalk(Package, FRelations, Fill, TDocxTableWalk::dmStream, Table) {
    if (Bytes)
      FBytes =
          std::make_unique<TXmlByteReader>(TBaseDocumentFile::StreamPart(Package, SDocumentPart));
    else
      FParser = std::make_unique<TXmlPartReader>(
          TBaseDocumentFile::StreamPart(Package, SDocumentPart), SDocumentPart);
  }
  // Row N (from 0) of the table; null past its rows.
  const TDocxRow *Row(int N) {
    while (!FEnded && !FWalk.TargetEnded && FWalk.Base + int(FWalk.Rows.size()) <= N)
      FEnded = !Step();
    const int at = N - FWalk.Base;
    return at >= 0 && at < int(FWalk.Rows.size()) ? &FWalk.Rows[size_t(at)] : nullptr;
  }
  void Release(int N) {
    while (FWalk.Base < N && !FWalk.Rows.empty()) {
      FWalk.Rows.pop_front();
      ++FWalk.Base;
    }
  }

private:
  bool Step() {
    if (FParser)
      return FWalk.Step(*FParser);
    try {
      return FWalk.Step(*FBytes);
    } catch (const EXmlNotSure &) {
      // the first pass read these bytes to their end
      throw EDocumentFileError(
          QStringLiteral("The part %1 changed while it was read").arg(SDocumentPart));
    }
  }
  TRelations FRelations;
  TDocxTableWalk FWalk;
  std::unique_ptr<TXmlByteReader> FBytes;
  std::unique_ptr<TXmlPartReader> FParser;
  bool FEnded = false;
};

// --------------------------------------------------------------- importer

TInfeed3Docx::TInfeed3Docx(QObject *Owner) : TInfeed3DocumentImport(Owner) {}

TInfeed3Docx::~TInfeed3Docx() = default;

void TInfeed3Docx::BeforeImportRun() {
  // A first pass over the main part counts the tables and their rows and
  // checks the pictures' parts; the records then take the rows of their
  // table from a second pass as they come, so that the run holds only the
  // rows it is at, not the document. Both read the part's bytes themselves
  // where the first finds that they can be read so.
  FStream.reset();
  FPackage.reset();
  TDocxFile file;
  file.SetFileName(FileName());
  std::unique_ptr<TZipReader> package = file.OpenPackage();
  std::vector<int> rows;
  TRelations relations;
  bool bytes = false;
  if (package && package->Contains(SDocumentPart)) {
    relations = ReadRelations(*package);
    std::unique_ptr<TDocxTableWalk> shape;
    bytes = RunWalk(
        *package,
        [&] {
          return std::make_unique<TDocxTableWalk>(*package, relations, FNeedFillMerge,
                                                  TDocxTableWalk::dmShape);
        },
        shape);
    rows = shape->RowCounts;
  }
  const int count = static_cast<int>(rows.size());
  if (FTableNumber < 1 || FTableNumber > count)
    throw EInfeedError(QStringLiteral("Table %1 is not in the document, which has %2 tables")
                           .arg(FTableNumber)
                           .arg(count));
  FTotalRecCount = std::max(0, rows[size_t(FTableNumber - 1)] - SkipFirstRows());
  FStream = std::make_unique<TTableStream>(*package, std::move(relations), FNeedFillMerge,
                                           FTableNumber - 1, bytes);
  FPackage = std::move(package);
  // A binary field takes a cell's text as Base64 (a picture's bytes), byte
  // for byte.
  FSavedDecodeBase64 = DecodeBase64Blobs();
  SetDecodeBase64Blobs(true);
  try {
    TInfeed3DocumentImport::BeforeImportRun();
  } catch (...) {
    SetDecodeBase64Blobs(FSavedDecodeBase64);
    throw;
  }
}

void TInfeed3Docx::AfterImportRun() {
  FStream.reset();
  FPackage.reset();
  SetDecodeBase64Blobs(FSavedDecodeBase64);
  TInfeed3::AfterImportRun();
}

void TInfeed3Docx::LoadCurrentRecord() {
  LoadMappedRecord([&](int MapIndex) {
    const QString value = MapValue(Map()[MapIndex]);
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok)
      throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
    const TDocxRow *source = FStream ? FStream->Row(FCounter) : nullptr;
    return source && n >= 1 && n <= int(source->Cols.size()) ? source->Cols[n - 1].Text : QString();
  });
  // Records go down the table one row at a time.
  if (FStream)
    FStream->Release(FCounter);
}

void TInfeed3Docx::ReadReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::ReadReaderSettings(Ini);
  SetSkipFirstRows(Ini.ReadInteger(SDocxOptions, QStringLiteral("SkipRows"), SkipFirstRows()));
  FTableNumber = Ini.ReadInteger(SDocxOptions, QStringLiteral("TableNumber"), FTableNumber);
  FNeedFillMerge = Ini.ReadBool(SDocxOptions, QStringLiteral("NeedFillMerge"), FNeedFillMerge);
}

void TInfeed3Docx::WriteReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::WriteReaderSettings(Ini);
  Ini.WriteInteger(SDocxOptions, QStringLiteral("SkipRows"), SkipFirstRows());
  Ini.WriteInteger(SDocxOptions, QStringLiteral("TableNumber"), FTableNumber);
  Ini.WriteBool(SDocxOptions, QStringLiteral("NeedFillMerge"), FNeedFillMerge);
}
