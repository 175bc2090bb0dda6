#pragma once

#include "exportlib/core/Outfeed4.h"

#include <QMap>

#include <functional>
#include <memory>
#include <vector>

// Field names of at most 10 characters: a longer name is cut, and a cut name
// met before gets "~n" in place of its last characters.
class TShortFieldNameGenerator {
public:
  QString GetShortFieldName(const QString &Name);

private:
  // upper-cased name -> its counter
  QMap<QString, int> FNames;
};

// One field of the table: its 32-byte descriptor.
struct TDBFFieldDef {
  QByteArray Name; // at most 10 bytes
  char Type = 'C'; // C, N, D, L or M
  int Displacement = 0;
  int Length = 0;
  int Decimals = 0;
  QByteArray Bytes() const;
};

// A code page a dBASE table can name in its header (the language driver
// byte at offset 29, as the format's readers know them).
struct TDBFCodePage {
  int CodePage;
  quint8 LanguageDriver;
  const char *Name;
};
// The code pages offered, in the order the automatic choice tries them
// after the system's ANSI code page.
const std::vector<TDBFCodePage> &DBFCodePages();
// The language driver byte of a code page; 0 for one the list lacks.
quint8 DBFLanguageDriver(int codePage);

// Writes the rows as a dBASE III table, with the BLOB columns in a memo
// file (".dbt") beside it when the output is a file. The run refuses the
// UTF-16 and UTF-32 character sets before any file is made (a field of a
// fixed byte length holds no such text), fails on a number longer than its
// field (cutting it would write another number), and cuts UTF-8 text only
// between characters. Text goes in one code page that the header names:
// CodePage, or with CodePage 0 (the default) the first of DBFCodePages that
// holds every text of the run (the rows are read once more for it); a
// value the code page cannot hold fails the run with its column and record
// (never a "?"). With the UTF-8 charset type the text is UTF-8 and the
// header names no code page.
class TOutfeed4DBF : public TOutfeed4Text {
  Q_OBJECT
  Q_PROPERTY(QStringList Captions READ Captions WRITE SetCaptions)
  Q_PROPERTY(QStringList ColumnsLength READ ColumnsLength WRITE SetColumnsLength)
  Q_PROPERTY(QStringList ColumnsPrecision READ ColumnsPrecision WRITE SetColumnsPrecision)
  Q_PROPERTY(int DefaultFloatSize READ DefaultFloatSize WRITE SetDefaultFloatSize)
  Q_PROPERTY(int DefaultFloatDecimal READ DefaultFloatDecimal WRITE SetDefaultFloatDecimal)
  Q_PROPERTY(bool ExportTimeAsStr READ ExportTimeAsStr WRITE SetExportTimeAsStr)
  Q_PROPERTY(QString NullValue READ NullValue WRITE SetNullValue)
  Q_PROPERTY(int CodePage READ CodePage WRITE SetCodePage)
public:
  explicit TOutfeed4DBF(QObject *AOwner = nullptr);
  ~TOutfeed4DBF() override;

  const QStringList &ColumnsPrecision() const { return FColumnsPrecision; }
  void SetColumnsPrecision(const QStringList &value) { FColumnsPrecision = value; }
  int DefaultFloatSize() const { return FDefaultFloatSize; }
  void SetDefaultFloatSize(int value) { FDefaultFloatSize = value; }
  int DefaultFloatDecimal() const { return FDefaultFloatDecimal; }
  void SetDefaultFloatDecimal(int value) { FDefaultFloatDecimal = value; }
  bool ExportTimeAsStr() const { return FExportTimeAsStr; }
  void SetExportTimeAsStr(bool value) { FExportTimeAsStr = value; }
  QString NullValue() const { return Formats()->NULLString(); }
  void SetNullValue(const QString &value) { Formats()->SetNULLString(value); }
  int CodePage() const { return FCodePage; }
  void SetCodePage(int value) { FCodePage = value; }
  // The code page of the last run's text; 0 for UTF-8.
  int UsedCodePage() const { return FUsedCodePage; }
  // The texts of the last run cut to the 254 bytes of a text field.
  int CutTexts() const { return FCutTexts; }

  const std::vector<TDBFFieldDef> &FieldDefs() const { return FFields; }

  void Execute() override;
  void BeginExport() override;
  void BeforeExportRows() override;
  void WriteDataRow() override;
  void AfterExportRows() override;
  void EndExport() override;
  void SaveProperties(TQIniFile *iniFile) override;
  void LoadProperties(TQIniFile *iniFile) override;

private:
  void CheckCharset() const;
  bool TimeAsText(const TOutfeedColumn *column) const;
  std::vector<int> TextLengths();
  void ForEachText(const std::vector<int> &columns,
                   const std::function<void(int, const QString &)> &take);
  int ChooseCodePage();
  QByteArray Encode(const QString &text, const QString &what) const;
  void Precision(const TOutfeedColumn *column, int &size, int &decimals) const;
  QByteArray FieldBytes(const TDBFFieldDef &def, const QString &text,
                        const TOutfeedColumn *column) const;
  QByteArray NumberBytes(const TDBFFieldDef &def, const TOutfeedColumn *column,
                         const TOutfeedCol *col) const;
  QByteArray DateBytes(const TDBFFieldDef &def, const TOutfeedCol *col) const;
  int WriteMemo(const TOutfeedColumn *column);
  void DropMemo();

  QStringList FColumnsPrecision;
  int FDefaultFloatSize = 15;
  int FDefaultFloatDecimal = 4;
  bool FExportTimeAsStr = false;
  int FCodePage = 0;
  int FUsedCodePage = 0;
  mutable int FCutTexts = 0; // counted as the fields are written

  std::vector<TDBFFieldDef> FFields;
  std::vector<bool> FAsText; // a time column written as text
  qint64 FHeaderPos = 0;
  quint32 FRecCount = 0;
  std::unique_ptr<TOutfeedFormats> FSavedFormats;
  // The memo file while the run writes it, renamed when the run ends.
  std::unique_ptr<TStream> FMemo;
  QString FMemoFile, FMemoTarget;
  quint32 FNextBlock = 1;
};
