#pragma once

#include "importlib/files/Infeed3CellRows.h"

#include <QString>

#include <memory>
#include <vector>

struct THTMLCell {
  QString Text; // the cell's inner text
};

struct THTMLRow {
  std::vector<THTMLCell> Cells;
};

struct THTMLTable {
  std::vector<THTMLRow> Rows;
};

// The tables of an HTML page in document order of their TABLE elements,
// each as rows of cell texts. The page is parsed without scripts, without
// the network and without external entities; it is decoded by the
// character set it declares (a byte order mark, a meta element), else as
// UTF-8 when it is valid UTF-8, else in the system ANSI code page.
class THTMLFile {
public:
  const QString &FileName() const { return FFileName; }
  void SetFileName(const QString &Value) { FFileName = Value; }
  bool Loaded() const { return FLoaded; }
  const std::vector<THTMLTable> &TableList() const { return FTableList; }

  void Clear();
  // Adds the page's tables to the list (callers Clear first). With a
  // RowCount R > 0 each table keeps at most its first R + 1 rows. Raises
  // EInfeedError for a missing file name or file. LoadingTimeOut is kept
  // for callers: the page is read at once.
  void Load(int LoadingTimeOut = 0, int RowCount = 0);
  // The same for a page already in memory (FileName is not used).
  void LoadFromBytes(const QByteArray &Bytes, int RowCount = 0);

  // The character set a page declares (lower case), empty when none.
  static QByteArray DeclaredCharset(const QByteArray &Bytes);

private:
  QString FFileName;
  bool FLoaded = false;
  std::vector<THTMLTable> FTableList;
};

// The import component for the tables of an HTML page: rows of table
// TableNumber (1-based; 0 selects none), a map line "Dest=N" takes the
// N-th cell of each row.
class TInfeed3HTML : public TInfeed3CellRows {
public:
  explicit TInfeed3HTML(QObject *Owner = nullptr);
  ~TInfeed3HTML() override;

  int TableNumber() const { return FTableNumber; }
  void SetTableNumber(int Value) { FTableNumber = Value; }
  int LoadingTimeOut() const { return FLoadingTimeOut; }
  void SetLoadingTimeOut(int Value) { FLoadingTimeOut = Value; }
  // A page the caller loaded (the wizard's preview) is read instead of the
  // file and stays the caller's.
  void SetHTMLFile(THTMLFile *Value) { FExternal = Value; }

protected:
  void BeforeImportRun() override;
  void AfterImportRun() override;
  QString CellText(int Row, int Column) const override;
  QString SettingsSection() const override { return QStringLiteral("HTML_OPTIONS"); }

private:
  const THTMLTable *CurrentTable() const;

  int FTableNumber = 0;
  int FLoadingTimeOut = 0;
  THTMLFile *FExternal = nullptr;
  std::unique_ptr<THTMLFile> FOwnHTML;
  THTMLFile *FHTML = nullptr;
};
