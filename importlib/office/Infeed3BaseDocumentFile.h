#pragma once

#include "importlib/Infeed3.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TStream;
class TZipReader;

// The base of the office documents the import reads (XLSX, DOCX, ODS, ODT):
// zip packages of XML parts. Load opens the package and hands it to the
// format's reader, which reads the parts it needs by name, in memory; nothing
// of the package is written to disk. The package reader refuses entry names
// that climb out of the package or are absolute, checks every part against
// its CRC and caps what the package may unpack to.
class TBaseDocumentFile {
public:
  TBaseDocumentFile() = default;
  virtual ~TBaseDocumentFile();
  TBaseDocumentFile(const TBaseDocumentFile &) = delete;
  TBaseDocumentFile &operator=(const TBaseDocumentFile &) = delete;

  const QString &FileName() const { return FFileName; }
  // Always clears Loaded, also for the same name.
  void SetFileName(const QString &Value);
  // The format reader has run on a package with entries.
  bool Loaded() const { return FLoaded; }
  void Clear();
  // Raises "File name is not defined" or "File %s not found"; a second Load
  // of the same file reads nothing again; a package without entries leaves
  // Loaded false. Errors of the package or of its parts reach the caller.
  void Load();
  // The file's package opened for a reader that reads its parts later, with
  // the checks of Load; nullptr for a package without entries. The parts
  // that such a reader reads a block at a time (StreamedParts) hold only a
  // block in memory: they count against the streamed cap, the other parts
  // against the package cap as for Load.
  std::unique_ptr<TZipReader> OpenPackage() const;
  // Reads a package from a stream (not owned) in place of the file.
  void LoadStream(TStream &Stream);

  // The cap on the package's unpacked size (the sum of its parts).
  qint64 MaxPackageSize() const { return FMaxPackageSize; }
  void SetMaxPackageSize(qint64 Value) { FMaxPackageSize = Value; }
  // The cap on the unpacked size of the streamed parts of a package that
  // OpenPackage opens (a 100 MB spreadsheet's content part may unpack to
  // several GB, read a block at a time); each part's compression ratio is
  // capped by the package reader as well.
  qint64 MaxStreamedSize() const { return FMaxStreamedSize; }
  void SetMaxStreamedSize(qint64 Value) { FMaxStreamedSize = Value; }

  // The part a relationship target names, as an entry name of the package:
  // a target starting with "/" from the package root, any other from the
  // folder of SourcePart; "." and ".." are resolved. A target that leaves
  // the package (a scheme, or ".." above the root) raises.
  static QString ResolveTarget(const QString &SourcePart, const QString &Target);
  // The bytes of a part; raises when the package has no part of that name.
  static QByteArray ReadPart(TZipReader &Package, const QString &Name);
  // A part a block at a time (up to the count asked, 0 at its end), for the
  // large parts read node by node; the same refusal for a missing part.
  static std::function<qint64(char *, qint64)> StreamPart(TZipReader &Package, const QString &Name);

protected:
  // Reads the format's parts from the package.
  virtual void LoadFromPackage(TZipReader &Package) = 0;
  // The parts that the format's streaming readers read a block at a time.
  virtual QStringList StreamedParts() const { return {}; }

private:
  QString FFileName;
  bool FLoaded = false;
  qint64 FMaxPackageSize = qint64(1) << 31;
  qint64 FMaxStreamedSize = qint64(1) << 40;
};

// Sheet and table names compare with the letters a to z folded to upper
// case; other letters compare as they are.
bool SameNameAZ(const QString &A, const QString &B);

// A document that is not of its format (a part missing, a part not readable).
class EDocumentFileError : public EInfeedError {
public:
  using EInfeedError::EInfeedError;
};

// The base of the office document importers: one text per mapped column
// and record, by the column's map line.
class TInfeed3DocumentImport : public TInfeed3 {
public:
  using TInfeed3::TInfeed3;

protected:
  void BeforeImportRun() override;
  // Fills the import row with the text CellText gives for each map line of
  // a column (trimmed with AutoTrimValue), then applies every column's value
  // rules; FRowIsEmpty tells whether every text was empty.
  void LoadMappedRecord(const std::function<QString(int MapIndex)> &CellText);

private:
  // Of each column of the run's row: its map line and the column its value
  // goes to (-1 for none), found once a run.
  struct TMappedCol {
    int MapIndex = -1;
    int ValueIndex = -1;
  };
  std::vector<TMappedCol> FMapped;
};
