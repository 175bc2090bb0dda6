#pragma once

#include "importlib/files/Infeed3CellRows.h"

#include <QHash>
#include <QString>

#include <vector>

enum TXMLDataLocation : int { tlAttributes = 0, tlSubNodes = 1 };

// Any XML file as a matrix of texts: an XPath expression selects the nodes
// that become rows, their values come from their attributes or from their
// child nodes. Row 0 is the header: "Node name", "Text" and then one value
// name per column in order of first appearance. The file is parsed without
// the network, without a DTD and without external entities.
class TXMLDocFile {
public:
  TXMLDocFile();
  ~TXMLDocFile();
  TXMLDocFile(const TXMLDocFile &) = delete;
  TXMLDocFile &operator=(const TXMLDocFile &) = delete;

  const QString &FileName() const { return FFileName; }
  void SetFileName(const QString &Value);
  const QString &XPath() const { return FXPath; }
  // Refills the matrix when the file is loaded.
  void SetXPath(const QString &Value);
  TXMLDataLocation DataLocation() const { return FDataLocation; }
  void SetDataLocation(TXMLDataLocation Value) { FDataLocation = Value; }

  // Parses the file; the matrix is filled by SetXPath. Raises EInfeedError
  // for a missing file name or file and for a file that is no well-formed
  // XML (the parser's message and line).
  void Load();
  // The same for a document in memory.
  void LoadFromBytes(const QByteArray &Bytes);
  bool Loaded() const { return FLoaded; }

  int ColCount() const { return int(FCells.size()); }
  int RowCount() const { return FRowCount; }
  // Empty outside the matrix.
  QString Cells(int ACol, int ARow) const;

private:
  void Fill();
  void Put(int Col, int Row, const QString &Text);
  // The column of a value name, added at the end when new.
  int ColumnOf(const QString &Name, QHash<QString, int> &Columns);
  void Release();

  QString FFileName;
  QString FXPath = QStringLiteral("/");
  TXMLDataLocation FDataLocation = tlAttributes;
  std::vector<std::vector<QString>> FCells;
  int FRowCount = 1;
  bool FLoaded = false;
  void *FDoc = nullptr; // xmlDocPtr
};

// The import component over a TXMLDocFile: a map line "Dest=N" takes
// matrix column N (1-based). The header row is the first record unless
// SkipFirstRows passes over it.
class TInfeed3XMLDoc : public TInfeed3CellRows {
public:
  explicit TInfeed3XMLDoc(QObject *Owner = nullptr);
  ~TInfeed3XMLDoc() override;

  const QString &XPath() const { return FXPath; }
  void SetXPath(const QString &Value) { FXPath = Value; }
  TXMLDataLocation DataLocation() const { return FDataLocation; }
  void SetDataLocation(TXMLDataLocation Value) { FDataLocation = Value; }

protected:
  void BeforeImportRun() override;
  void AfterImportRun() override;
  QString CellText(int Row, int Column) const override;
  QString SettingsSection() const override { return QStringLiteral("XML_OPTIONS"); }

private:
  QString FXPath;
  TXMLDataLocation FDataLocation = tlAttributes;
  std::unique_ptr<TXMLDocFile> FXMLFile;
};
