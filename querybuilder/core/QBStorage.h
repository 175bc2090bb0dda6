#pragma once

// Where a query builder keeps its layout by itself, and the text form of
// its SQL in a layout file.

#include "platform/registry/Registry.h"
#include "platform/rtl/Classes.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

enum TQBStorageType { qstNone, qstIniFile, qstRegistry };

class TQBStorage : public TPersistent {
public:
  TQBStorage() = default;
  HKEY RegistryRoot() const { return FRegistryRoot; }
  void SetRegistryRoot(HKEY V) { FRegistryRoot = V; }
  const QString &RegistryPath() const { return FRegistryPath; }
  void SetRegistryPath(const QString &V) { FRegistryPath = V; }
  const QString &IniFileName() const { return FIniFileName; }
  void SetIniFileName(const QString &V) { FIniFileName = V; }
  bool IncludeSQL() const { return FIncludeSQL; }
  void SetIncludeSQL(bool V) { FIncludeSQL = V; }
  TQBStorageType StorageType() const { return FStorageType; }
  void SetStorageType(TQBStorageType V) { FStorageType = V; }
  // The layout is to be kept in the registry or in a file (a path or name
  // given).
  bool UsesRegistry() const;
  bool UsesIniFile() const;
  void Assign(TPersistent *Source) override;

private:
  HKEY FRegistryRoot = HKEY_CURRENT_USER;
  QString FRegistryPath;
  QString FIniFileName;
  bool FIncludeSQL = true;
  TQBStorageType FStorageType = qstNone;
};

// The SQL text as one INI value: in double quotes (inner ones doubled),
// control characters as "#" and their decimal code outside the quotes:
// "SELECT *" CR LF "FROM t" is stored as ""SELECT *"#13#10"FROM t"". A "#"
// right after a double quote is stored by its code (#35) as well, so that
// it cannot be read as the start of a code list.
QString EncodeLayoutSQL(const QString &Text);
// The text of a stored value (one enclosing pair of quotes already removed,
// as the INI reader does).
QString DecodeLayoutSQL(const QString &Value);

// The points of a link from a section's (or key's) names "PointX<n>" and
// their values, in the order of n. Names that are no point, negative values
// and points without their Y are left out.
struct TLayoutPointName {
  QString Name;
  int Value = -1;
  bool Valid = false;
};
QList<QPoint> LayoutPoints(const QList<TLayoutPointName> &XNames,
                           const QList<TLayoutPointName> &YNames);
// The number in a name "Point<n>" / "PointX<n>" (-1 for none).
int LayoutPointNumber(const QString &Name, const QString &Prefix);

// The SQL of a registry layout: UTF-16 little-endian code units without a
// terminator; an odd last byte gives a character of its own.
QByteArray LayoutSQLToBinary(const QString &Text);
QString LayoutSQLFromBinary(const QByteArray &Data);
