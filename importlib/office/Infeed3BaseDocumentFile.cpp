/*
 * Opens zip-based documents under a cap on their unpacked size and hands the package to
 * LoadFromPackage for its content. ResolveTarget turns a reference made inside one part into a
 * part name, and ReadPart and StreamPart fetch a part whole or piece by piece. On the import side
 * LoadMappedRecord fills the current row from cell texts a callback supplies, using a column map
 * that is kept between the records of a run.
 */
#include "importlib/office/Infeed3BaseDocumentFile.h"

#include "platform/office/Zip.h"

#include <QFileInfo>

#include <limits>

#include <memory>
#include <QRegularExpression>

bool SameNameAZ(const QString &A, const QString &B) {
  if (A.size() != B.size())
    return false;
  // Folds only a to z, so e (101) matches E (69) while accented letters must match exactly,
  // whatever the locale.
  auto fold = [](QChar c) { return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c; };
  for (qsizetype i = 0; i < A.size(); ++i)
    if (fold(A[i]) != fold(B[i]))
      return false;
  return true;
}

TBaseDocumentFile::~TBaseDocumentFile() = default;

void TBaseDocumentFile::SetFileName(const QString &Value) {
  FFileName = Value;
  FLoaded = false;
}

void TBaseDocumentFile::Clear() {
  FFileName.clear();
  FLoaded = false;
}

namespace {

std::unique_ptr<TZipReader> OpenFile(const QString &FileName, qint64 MaxSize) {
  if (FileName.isEmpty())
    throw EInfeedError(QStringLiteral("File name is not defined"));
  if (!QFileInfo(FileName).isFile())
    throw EInfeedError(QStringLiteral("File %1 not found").arg(FileName));
  auto package = std::make_unique<TZipReader>(FileName, MaxSize);
  if (package->Count() == 0)
    return nullptr;
  return package;
}

} // namespace

std::unique_ptr<TZipReader> TBaseDocumentFile::OpenPackage() const {
  const QStringList streamed = StreamedParts();
  if (streamed.isEmpty())
    return OpenFile(FFileName, FMaxPackageSize);
  // both caps are checked below; the reader's own is their sum
  const qint64 most = std::numeric_limits<qint64>::max();
  // Compared by subtraction because the sum itself could overflow. Caps of 100 and 50 give the
  // reader 150; a sum past the maximum is held at the maximum.
  const qint64 both =
      FMaxPackageSize > most - FMaxStreamedSize ? most : FMaxPackageSize + FMaxStreamedSize;
  std::unique_ptr<TZipReader> package = OpenFile(FFileName, both);
  if (!package)
    return nullptr;
  // The joint cap alone would let one group use the other's share: with caps of 100 and 1000, 600
  // bytes of ordinary parts pass the reader's 1100 but fail here. A name counts as streamed only
  // on an exact match, case included.
  qint64 whole = 0, parts = 0;
  for (int i = 0; i < package->Count(); ++i) {
    const TZipEntry &e = package->Entry(i);
    (streamed.contains(e.Name) ? parts : whole) += e.UncompressedSize;
  }
  if (whole > FMaxPackageSize)
    throw EZipError(
        QStringLiteral("The archive unpacks to more than %1 bytes.").arg(FMaxPackageSize));
  if (parts > FMaxStreamedSize)
    throw EZipError(
        QStringLiteral("The archive unpacks to more than %1 bytes.").arg(FMaxStreamedSize));
  return package;
}

void TBaseDocumentFile::Load() {
  if (FFileName.isEmpty())
    throw EInfeedError(QStringLiteral("File name is not defined"));
  if (!QFileInfo(FFileName).isFile())
    throw EInfeedError(QStringLiteral("File %1 not found").arg(FFileName));
  if (FLoaded)
    return;
  const std::unique_ptr<TZipReader> package = OpenFile(FFileName, FMaxPackageSize);
  if (!package)
    return;
  // The reader lives only until Load returns. FLoaded is set after this call, so an exception
  // leaves the document unloaded and the next Load tries again.
  LoadFromPackage(*package);
  FLoaded = true;
}

void TBaseDocumentFile::LoadStream(TStream &Stream) {
  FLoaded = false;
  TZipReader package(&Stream, FMaxPackageSize);
  if (package.Count() == 0)
    return;
  LoadFromPackage(package);
  FLoaded = true;
}

// A relative target starts from the folder of SourcePart: xl/worksheets/sheet1.xml with
// ../drawings/d.xml gives xl/drawings/d.xml. A leading slash starts from the package root, and the
// result never begins with one.
QString TBaseDocumentFile::ResolveTarget(const QString &SourcePart, const QString &Target) {
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
  QString target = Target;
  // Some writers use the Windows delimiter; a part name never holds one.
  target.replace(u'\\', u'/');
  if (target.isEmpty() || scheme.match(target).hasMatch() || target.startsWith(QLatin1String("//")))
    throw EDocumentFileError(
        QStringLiteral("The target \"%1\" is not a part of the package").arg(Target));
  QStringList parts;
  if (!target.startsWith(u'/')) {
    parts = SourcePart.split(u'/', Qt::SkipEmptyParts);
    if (!parts.isEmpty())
      parts.removeLast();
  }
  // A fragment or query never names a part.
  target = target.section(u'#', 0, 0).section(u'?', 0, 0);
  for (const QString &segment : target.split(u'/', Qt::SkipEmptyParts)) {
    if (segment == QLatin1String("."))
      continue;
    if (segment == QLatin1String("..")) {
      if (parts.isEmpty())
        throw EDocumentFileError(
            QStringLiteral("The target \"%1\" is outside the package").arg(Target));
      parts.removeLast();
      continue;
    }
    parts.append(segment);
  }
  if (parts.isEmpty())
    throw EDocumentFileError(
        QStringLiteral("The target \"%1\" is not a part of the package").arg(Target));
  return parts.join(u'/');
}

QByteArray TBaseDocumentFile::ReadPart(TZipReader &Package, const QString &Name) {
  const int index = Package.IndexOf(Name);
  if (index < 0)
    throw EDocumentFileError(QStringLiteral("The package has no part %1").arg(Name));
  return Package.Read(index);
}

std::function<qint64(char *, qint64)> TBaseDocumentFile::StreamPart(TZipReader &Package,
                                                                    const QString &Name) {
  const int index = Package.IndexOf(Name);
  if (index < 0)
    throw EDocumentFileError(QStringLiteral("The package has no part %1").arg(Name));
  auto entry = std::make_shared<TZipEntryReader>(Package, index);
  // std::function needs a copyable callable, so the reader is held by a shared pointer; copies of
  // the function go on with the same reader.
  return [entry](char *Buffer, qint64 Count) { return entry->Read(Buffer, Count); };
}

void TInfeed3DocumentImport::BeforeImportRun() {
  // LoadMappedRecord compares only the column count, so without this a changed map with as many
  // columns would keep the old indexes.
  FMapped.clear();
  TInfeed3::BeforeImportRun();
}

void TInfeed3DocumentImport::LoadMappedRecord(
    const std::function<QString(int MapIndex)> &CellText) {
  TInfeedRow &row = *ImportRow();
  // The row's columns and the map stay as the run built them.
  if (FMapped.size() != size_t(row.Count())) {
    FMapped.assign(size_t(row.Count()), TMappedCol());
    for (int i = 0; i < row.Count(); ++i) {
      std::intptr_t k = -1, index = -1;
      // Two lookups: the column's key gives its map line, and the name of that line gives the
      // index its value is stored under.
      if (row.MapNameIdxHash().TryGetValue(row.Get(i)->Key(), k) && k >= 0 && k < Map().size()) {
        FMapped[size_t(i)].MapIndex = int(k);
        if (row.MapNameIdxHash().TryGetValue(MapName(Map()[int(k)]), index))
          FMapped[size_t(i)].ValueIndex = int(index);
      }
    }
  }
  row.ClearValues();
  FRowIsEmpty = true;
  for (int i = 0; i < row.Count(); ++i) {
    TInfeedCol *col = row.Get(i);
    const TMappedCol &mapped = FMapped[size_t(i)];
    if (mapped.MapIndex >= 0) {
      QString text = CellText(mapped.MapIndex);
      // Trimming comes before the test, so a cell of blanks counts as empty with AutoTrimValue and
      // as data without it.
      if (AutoTrimValue())
        text = text.trimmed();
      if (!text.isEmpty())
        FRowIsEmpty = false;
      row.SetValueAt(mapped.ValueIndex, text, IsBinaryColumn(col->ColumnIndex()));
    }
    // Runs for unmapped columns too, and after the value is set; FRowIsEmpty reflects the source
    // texts alone.
    ApplyFieldFormat(col);
  }
}
