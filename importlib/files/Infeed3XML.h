#pragma once

#include "importlib/Infeed3.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

// Scoped: the export library names its document kinds alike.
enum class TZfdXMLDocType : int { xtDataPacket2 = 0, xtAccess = 1, xtUndefined = 2 };

class TXMLTagList;

// One element: its name as written, its attributes (name=value, in order)
// and its child elements.
class TXMLTag {
public:
  explicit TXMLTag(TXMLTag *Parent = nullptr);
  ~TXMLTag();

  TXMLTag *Parent() const { return FParent; }
  const QString &Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }
  // Attribute names in order of first appearance, and their values.
  const QStringList &AttrNames() const { return FAttrNames; }
  QString Attribute(const QString &Name) const;
  bool HasAttribute(const QString &Name) const;
  // Stores or replaces; an empty value removes the attribute (its name
  // stays in AttrNames).
  void SetAttribute(const QString &Name, const QString &Value);
  int AttributeCount() const { return int(FAttributes.size()); }
  // Made on first use: the many ROW tags of a packet have none.
  TXMLTagList &Children();
  const TXMLTagList &Children() const;
  void Clear();

private:
  TXMLTag *FParent;
  QString FName;
  std::vector<std::pair<QString, QString>> FAttributes;
  QStringList FAttrNames;
  std::unique_ptr<TXMLTagList> FChildren;
};

class TXMLTagList {
public:
  explicit TXMLTagList(TXMLTag *Parent = nullptr) : FParent(Parent) {}
  TXMLTag *Parent() const { return FParent; }
  TXMLTag *Add();
  TXMLTag *Items(int Index) const { return FItems.at(size_t(Index)).get(); }
  int Count() const { return int(FItems.size()); }
  void Clear() { FItems.clear(); }

private:
  TXMLTag *FParent;
  std::vector<std::unique_ptr<TXMLTag>> FItems;
};

// The two tabular XML forms: the data packet (DATAPACKET / METADATA /
// FIELDS / FIELD, DATAPACKET / ROWDATA / ROW with the values as ROW
// attributes), read by a scanner of its own, and the office-database form
// (a dataroot, one element per record, one text element per value), which
// is loaded into the same data-packet tree. Values keep their entities;
// DecodeValue resolves them.
class TXMLFile {
public:
  TXMLFile();
  ~TXMLFile();

  const QString &FileName() const { return FFileName; }
  void SetFileName(const QString &Value) { FFileName = Value; }
  TZfdXMLDocType FileType() const { return FFileType; }
  void SetFileType(TZfdXMLDocType Value) { FFileType = Value; }
  bool Eof() const { return FEof; }
  bool Loaded() const { return FLoaded; }
  const TXMLTag &Header() const { return FHeader; }
  const TXMLTagList &Tags() const { return FTags; }

  // Reads the file: decoded by its byte order mark or by the encoding its
  // declaration names (UTF-8 when none), line breaks kept. Raises
  // EInfeedError for a missing name or file.
  void Open();
  // The same for a text in memory (FileName names the folder of a schema).
  void OpenText(QString Text);
  void Close() { FEof = true; }
  // The next opening element from the current position as a tag of the
  // caller's, or null at a closing tag or the end.
  std::unique_ptr<TXMLTag> GetNextTag();
  // Opens and loads the form FileType names; raises the scanner's errors.
  void Load(bool FieldsOnly);
  // Finds the form: a data packet, else the office-database form, else
  // xtUndefined. Raises only the errors that no form can pass.
  bool ForceLoad(bool AFieldsOnly);
  bool IsCurrentFile() { return ForceLoad(true); }
  void Clear();

  // The FIELD and ROW tags (null lists while not loaded).
  const TXMLTagList *Fields() const;
  int FieldCount() const;
  const TXMLTagList *Rows() const;
  int RowCount() const;

  // Resolves every entity of a value in one pass: the five named ones and
  // numeric references; "&#160;" gives a blank, as the exporters mean it.
  // Unknown references stay as written.
  static QString DecodeValue(const QString &Value);

private:
  enum TScanMode { smTree, smSingleTag };
  TXMLTag *Scan(bool FieldsOnly, bool Silent, TScanMode Mode);
  void ParseDeclaration(const QString &Text, bool Silent);
  bool ParseTag(const QString &Text, bool Silent, TScanMode Mode, bool FieldsOnly,
                TXMLTag *&Current, TXMLTag *&Result, std::unique_ptr<TXMLTag> *Single);
  void ParseTagAttributes(QString Text, TXMLTag *Target);
  void ReadAccess(bool FieldsOnly);
  void ReadSchema(const QString &SchemaPath, TXMLTag *FieldsTag);
  void Fail(bool Silent, const QString &Message);
  const TXMLTag *PacketChild(const QString &Name) const;

  QString FFileName;
  QString FData;
  TXMLTag FHeader;
  TXMLTagList FTags;
  bool FLoaded = false;
  bool FEof = true;
  qsizetype FPosition = 0; // 0-based
  TZfdXMLDocType FFileType = TZfdXMLDocType::xtDataPacket2;
  bool FParsingFailed = false;
  std::unique_ptr<TXMLTag> FPending; // single-tag mode result
  // Attribute names shared by every tag that has them (a packet repeats
  // the same few names on each of its rows).
  QSet<QString> FNames;
};

// The import component for the tabular XML forms: a map line
// "Dest=Name" takes the value of field Name of each ROW. In write-on-fly
// mode the file is read one ROW at a time (data packets only).
class TInfeed3XML : public TInfeed3 {
public:
  explicit TInfeed3XML(QObject *Owner = nullptr);
  ~TInfeed3XML() override;

  bool WriteOnFly() const { return FWriteOnFly; }
  void SetWriteOnFly(bool Value) { FWriteOnFly = Value; }
  TZfdXMLDocType DocumentType() const { return FDocumentType; }
  void SetDocumentType(TZfdXMLDocType Value) { FDocumentType = Value; }
  // The file of the run (null outside a run).
  TXMLFile *XML() const { return FXML.get(); }

protected:
  void BeforeImportRun() override;
  void AfterImportRun() override;
  void BeginRead() override;
  bool HasMoreRecords() override;
  bool ShouldSkipRecord() override { return SkipFirstRows() > 0 && FCounter < SkipFirstRows(); }
  void LoadCurrentRecord() override;
  TInfeedRowResult StoreCurrentRecord() override { return StoreRowByCommonPattern(); }
  void AdvanceRecord() override { ++FCounter; }
  void EndRead() override { RequestFinalCommit(); }
  void ReadReaderSettings(TCustomIniFile &Ini) override;
  void WriteReaderSettings(TCustomIniFile &Ini) override;
  void TextToDateTimeValue(const QString &Text, QVariant &Value) override;

private:
  QString DecodeBinary(const QString &Text) const;

  bool FWriteOnFly = false;
  TZfdXMLDocType FDocumentType = TZfdXMLDocType::xtDataPacket2;
  std::unique_ptr<TXMLFile> FXML;
  std::unique_ptr<TXMLTag> FXMLTag;
  int FCounter = 0;
  struct TMappedSource {
    int RowIndex;
    QString MapName;
    QString Attribute;
  };
  std::vector<TMappedSource> FSources;
};
