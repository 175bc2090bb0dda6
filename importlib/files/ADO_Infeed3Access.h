#pragma once

#include "importlib/Infeed3.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

enum TInfeedAccessSourceType : int { isTable, isSQL };
enum TInfeedAccessVersion : int { avAccess97_2003, avAccess2007 };

// One open Access database read through libmdb: the rows of a table read
// by its name, or of a query that libmdbsql runs. Values come as text
// (dates as "yyyy-MM-dd HH:mm:ss", numbers with a full stop), OLE values as
// their bytes.
class TAccessSource {
public:
  struct TField {
    QString Name;
    int MdbType; // libmdb's column type
    int Size;
  };

  // Checks the file (an Access database of a known version and page
  // size) before libmdb reads it; raises EInfeedError.
  static void CheckFile(const QString &FileName);
  // The user tables (no system tables).
  static QStringList TableNames(const QString &FileName);

  TAccessSource(const QString &FileName, TInfeedAccessSourceType Kind, const QString &Source);
  ~TAccessSource();
  TAccessSource(const TAccessSource &) = delete;
  TAccessSource &operator=(const TAccessSource &) = delete;

  const std::vector<TField> &Fields() const { return FFields; }
  // The field of that name (letter case ignored), -1 when none.
  int FieldIndex(const QString &Name) const;
  // The next row; false at the end.
  bool Fetch();
  bool IsNull(int Field) const;
  QByteArray Value(int Field) const;

private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
  std::vector<TField> FFields;
};

// The import component for Access databases (.mdb, .accdb): the rows of
// table TableName, or of the SQL text (as far as libmdbsql runs it); a map
// line "Dest=Field" takes the field of that name. OLE values arrive as
// bytes. Login and Password are kept for the stored configuration; the
// reader needs neither.
class TADO_Infeed3Access : public TInfeed3 {
public:
  explicit TADO_Infeed3Access(QObject *Owner = nullptr);
  ~TADO_Infeed3Access() override;

  const QString &TableName() const { return FTableName; }
  void SetTableName(const QString &Value) { FTableName = Value; }
  QStringList &SQL() { return FSQL; }
  void SetSQL(const QStringList &Value) { FSQL = Value; }
  TInfeedAccessSourceType SourceType() const { return FSourceType; }
  void SetSourceType(TInfeedAccessSourceType Value) { FSourceType = Value; }
  const QString &Login() const { return FLogin; }
  void SetLogin(const QString &Value) { FLogin = Value; }
  const QString &Password() const { return FPassword; }
  void SetPassword(const QString &Value) { FPassword = Value; }
  TInfeedAccessVersion Version() const { return FVersion; }

  void GetTableNames(QStringList &Names) const;
  // Per field of the source: name, type text ("Text(50)", "Number", ...),
  // size and type.
  void GetFieldNames(QStringList &FieldNames, QStringList &FieldTypesString, QList<int> &FieldSizes,
                     QList<TInfeedFieldType> &FieldTypes) const;

  static TInfeedFieldType FieldTypeOf(int MdbType);
  static QString AccessFieldTypeText(TInfeedFieldType Type, int Size);

  // The stored form of a password: a checksum and the password XOR-ed
  // with the password key, in hexadecimal. A stored text that is not in
  // that form is the password as it stands.
  static QString ScrambleStoredPassword(const QString &Password);
  static QString UnscrambleStoredPassword(const QString &Stored);
  // The key of the stored form: ten 16-bit units, a setting of the
  // library (the same for writing and reading).
  static QList<quint16> PasswordKey();
  static void SetPasswordKey(const QList<quint16> &Key);

protected:
  bool ValidateSettings() override;
  void FileNameChanged() override;
  void BeginRead() override;
  bool HasMoreRecords() override { return FHaveRow; }
  bool ShouldSkipRecord() override { return FSkipCounter > 0; }
  void LoadCurrentRecord() override;
  TInfeedRowResult StoreCurrentRecord() override { return StoreRowByCommonPattern(); }
  void AdvanceRecord() override;
  void EndRead() override;
  void ReadReaderSettings(TCustomIniFile &Ini) override;
  void WriteReaderSettings(TCustomIniFile &Ini) override;

private:
  QString SourceText() const;
  QString ValueText(int Field, const QByteArray &Raw) const;

  QStringList FSQL;
  QString FTableName;
  QString FPassword;
  QString FLogin;
  TInfeedAccessSourceType FSourceType = isTable;
  TInfeedAccessVersion FVersion = avAccess97_2003;
  std::unique_ptr<TAccessSource> FSource;
  bool FHaveRow = false;
  int FSkipCounter = 0;
  struct TMappedSource {
    int RowIndex;
    QString MapName;
    int Field;
  };
  std::vector<TMappedSource> FSources;
};
