#include "importlib/office/Infeed3Docx.h"

#include "importlib/office/Infeed3DocumentXml.h"
#include "platform/office/Zip.h"
#include "platform/rtl/IniFiles.h"

#include <functional>
#include <map>

using namespace DocumentXml;

namespace {

const QString SDocxOptions = QStringLiteral("DOCX_OPTIONS");
const QString SDocumentPart = QStringLiteral("word/document.xml");
const QString SDocumentRels = QStringLiteral("word/_rels/document.xml.rels");
// More grid columns than a table can have (the format allows 63), and the
// cell entries a document may give at most: a span repeats its cell.
constexpr int kMaxGridSpan = 16384;
constexpr qint64 kMaxCells = qint64(1) << 22;

// The picture relationships of the main part: id to target.
using TRelations = std::map<QString, std::pair<QString, bool>>;

xmlNode *Find(xmlNode *Node, const char *LocalName) {
  for (xmlNode *c = FirstElement(Node); c; c = NextElement(c)) {
    if (Is(c, LocalName))
      return c;
    if (xmlNode *found = Find(c, LocalName))
      return found;
  }
  return nullptr;
}

class TDocxReader {
public:
  TDocxReader(TZipReader &Package, std::vector<TDocxTable> &Tables, bool Fill)
      : FPackage(Package), FTables(Tables), FFill(Fill) {}

  void Run(xmlNode *Root) {
    if (FPackage.Contains(SDocumentRels)) {
      const TXmlDocumentPart rels(TBaseDocumentFile::ReadPart(FPackage, SDocumentRels),
                                  SDocumentRels);
      for (xmlNode *r = Child(rels.Root(), "Relationship"); r; r = Next(r, "Relationship"))
        FRelations[Attr(r, "Id")] = {Attr(r, "Target"),
                                     Attr(r, "TargetMode") == QLatin1String("External")};
    }
    Walk(Root);
  }

private:
  // Tables in document order: a table before the tables nested in it.
  void Walk(xmlNode *Node) {
    for (xmlNode *c = FirstElement(Node); c; c = NextElement(c)) {
      if (Is(c, "tbl"))
        ReadTable(c);
      Walk(c);
    }
  }

  void ReadTable(xmlNode *Table) {
    FTables.emplace_back();
    const size_t index = FTables.size() - 1;
    for (xmlNode *tr = Child(Table, "tr"); tr; tr = Next(tr, "tr")) {
      TDocxRow row;
      for (xmlNode *tc = Child(tr, "tc"); tc; tc = Next(tc, "tc")) {
        TDocxCol col = CellText(tc);
        xmlNode *pr = Child(tc, "tcPr");
        const std::vector<TDocxRow> &rows = FTables[index].Rows;
        if (xmlNode *merge = Child(pr, "vMerge"); merge && FFill) {
          // A merge goes on without a value or with "continue".
          bool hasValue = false;
          const QString value = Attr(merge, "val", &hasValue);
          const size_t at = row.Cols.size();
          if ((!hasValue || value == QLatin1String("continue")) && !rows.empty() &&
              at < rows.back().Cols.size())
            col = rows.back().Cols[at];
        }
        int span = 1;
        if (xmlNode *grid = Child(pr, "gridSpan"))
          span = Attr(grid, "val").toInt();
        if (span > kMaxGridSpan)
          throw EDocumentFileError(QStringLiteral("A cell spans %1 columns").arg(span));
        FCells += std::max(span, 1);
        if (FCells > kMaxCells)
          throw EDocumentFileError(
              QStringLiteral("The document holds more cells than can be read (%1)").arg(kMaxCells));
        row.Cols.push_back(col);
        for (int i = 1; i < span; ++i)
          row.Cols.push_back(FFill ? TDocxCol{col.Text, false} : TDocxCol());
      }
      FTables[index].Rows.push_back(std::move(row));
    }
  }

  // The runs of the cell's paragraphs, also inside hyperlinks, insertions,
  // smart tags and content controls; paragraphs are joined with CR.
  TDocxCol CellText(xmlNode *Cell) {
    TDocxCol col;
    bool firstParagraph = true;
    for (xmlNode *p = Child(Cell, "p"); p; p = Next(p, "p")) {
      bool paragraphHasText = false;
      std::function<void(xmlNode *)> runs = [&](xmlNode *Parent) {
        for (xmlNode *r = FirstElement(Parent); r; r = NextElement(r)) {
          if (Is(r, "hyperlink") || Is(r, "ins") || Is(r, "smartTag") || Is(r, "sdt") ||
              Is(r, "sdtContent") || Is(r, "fldSimple")) {
            runs(r);
            continue;
          }
          if (!Is(r, "r"))
            continue;
          QString text;
          bool hasText = false;
          for (xmlNode *t = Child(r, "t"); t; t = Next(t, "t")) {
            text += Text(t);
            hasText = true;
          }
          if (hasText) {
            if (!paragraphHasText && !firstParagraph && !col.Text.isEmpty())
              col.Text += u'\r';
            paragraphHasText = true;
            col.Text += text;
          } else if (xmlNode *drawing = Child(r, "drawing")) {
            if (xmlNode *blip = Find(drawing, "blip")) {
              col.Text = Picture(Attr(blip, "r", "embed"));
              col.DisplayAsIcon = true;
            }
          }
        }
      };
      runs(p);
      firstParagraph = false;
    }
    return col;
  }

  // A picture by its relationship, from inside the package only.
  QString Picture(const QString &Id) {
    const auto rel = FRelations.find(Id);
    if (rel == FRelations.end())
      throw EDocumentFileError(QStringLiteral("The picture %1 has no relationship").arg(Id));
    if (rel->second.second)
      throw EDocumentFileError(QStringLiteral("The picture %1 links to \"%2\" outside the package")
                                   .arg(Id, rel->second.first));
    const QString part = TBaseDocumentFile::ResolveTarget(SDocumentPart, rel->second.first);
    return QString::fromLatin1(TBaseDocumentFile::ReadPart(FPackage, part).toBase64());
  }

  TZipReader &FPackage;
  std::vector<TDocxTable> &FTables;
  bool FFill;
  TRelations FRelations;
  qint64 FCells = 0;
};

} // namespace

void TDocxFile::LoadFromPackage(TZipReader &Package) {
  FTables.clear();
  if (!Package.Contains(SDocumentPart))
    return;
  const TXmlDocumentPart doc(ReadPart(Package, SDocumentPart), SDocumentPart);
  TDocxReader(Package, FTables, FNeedFillMerge).Run(doc.Root());
}

// --------------------------------------------------------------- importer

TInfeed3Docx::TInfeed3Docx(QObject *Owner) : TInfeed3DocumentImport(Owner) {}

TInfeed3Docx::~TInfeed3Docx() = default;

void TInfeed3Docx::BeforeImportRun() {
  FDocxFile = std::make_unique<TDocxFile>();
  FDocxFile->SetFileName(FileName());
  FDocxFile->SetNeedFillMerge(FNeedFillMerge);
  FDocxFile->Load();
  const int count = static_cast<int>(FDocxFile->Tables().size());
  if (FTableNumber < 1 || FTableNumber > count)
    throw EInfeedError(QStringLiteral("Table %1 is not in the document, which has %2 tables")
                           .arg(FTableNumber)
                           .arg(count));
  FTable = &FDocxFile->Tables()[FTableNumber - 1];
  FTotalRecCount = std::max(0, static_cast<int>(FTable->Rows.size()) - SkipFirstRows());
  // A binary field takes a cell's text as Base64 (a picture's bytes), byte
  // for byte.
  FSavedDecodeBase64 = DecodeBase64Blobs();
  SetDecodeBase64Blobs(true);
  try {
    TInfeed3::BeforeImportRun();
  } catch (...) {
    SetDecodeBase64Blobs(FSavedDecodeBase64);
    throw;
  }
}

void TInfeed3Docx::AfterImportRun() {
  FTable = nullptr;
  FDocxFile.reset();
  SetDecodeBase64Blobs(FSavedDecodeBase64);
  TInfeed3::AfterImportRun();
}

void TInfeed3Docx::LoadCurrentRecord() {
  LoadMappedRecord([&](int MapIndex) {
    const QString value = MapLineValue(Map()[MapIndex]);
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok)
      throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
    if (!FTable || FCounter >= int(FTable->Rows.size()))
      return QString();
    const TDocxRow &source = FTable->Rows[FCounter];
    return n >= 1 && n <= int(source.Cols.size()) ? source.Cols[n - 1].Text : QString();
  });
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
