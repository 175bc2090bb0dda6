/*
 * Reads and writes the explorer's per-database settings as named properties of the database
 * object, and translates between object-type codes and tree images. The setting functions share a
 * few helpers that accept a null database: a read then gives false or an empty value, and a write
 * does nothing. The image functions look in one small table first and fall back to the general
 * mapping, so a row of the table takes precedence in both directions.
 */
#include "explorer/ExplorerDatabase.h"

#include "appcore/ObjectTypeImages.h"
#include "metadata/BaseMeta.h"

#include <QRegularExpression>

namespace {

bool BoolSetting(const TManagerDatabase *db, const char *name) {
  return db && db->property(name).toBool();
}

void SetBoolSetting(TManagerDatabase *db, const char *name, bool value) {
  if (db)
    db->setProperty(name, value);
}

struct TSpecialFolder {
  int Code;
  int Item;
  int Folder;
};

// Codes and images are separate numberings that overlap: 41 as a code has item image 63 and folder
// image 77, but 41 as an image is the folder of code 31. No image stands in two rows, so the
// reverse lookup does not depend on row order.
constexpr TSpecialFolder SpecialFolders[] = {{41, 63, 77},    {29, 29, 29},    {111, 187, 186},
                                             {170, 375, 374}, {177, 377, 376}, {31, 30, 41}};

} // namespace

bool DBStaticRefreshOnConnect(const TManagerDatabase *db) {
  return BoolSetting(db, "StaticRefreshOnConnect");
}

void SetDBStaticRefreshOnConnect(TManagerDatabase *db, bool value) {
  SetBoolSetting(db, "StaticRefreshOnConnect", value);
}

bool DBRefreshOnConnect(const TManagerDatabase *db) {
  return BoolSetting(db, "RefreshOnConnect");
}

void SetDBRefreshOnConnect(TManagerDatabase *db, bool value) {
  SetBoolSetting(db, "RefreshOnConnect", value);
}

bool DBAskedNotToRefreshOnConnect(const TManagerDatabase *db) {
  return BoolSetting(db, "AskedNotToRefreshOnConnect");
}

void SetDBAskedNotToRefreshOnConnect(TManagerDatabase *db, bool value) {
  SetBoolSetting(db, "AskedNotToRefreshOnConnect", value);
}

bool DBTreeBySchemas(const TManagerDatabase *db) {
  return BoolSetting(db, "TreeBySchemas");
}

// Commas, semicolons and whitespace separate in any mix, and parts that are not integers are
// dropped: "41, 63;x" gives 41 and 63.
QList<int> DBTreeHiddenObjs(const TManagerDatabase *db) {
  QList<int> result;
  if (!db)
    return result;
  static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
  for (const QString &part :
       db->property("TreeHiddenObjs").toString().split(separators, Qt::SkipEmptyParts)) {
    bool ok = false;
    const int image = part.toInt(&ok);
    if (ok)
      result.append(image);
  }
  return result;
}

QString DBScriptDir(const TManagerDatabase *db) {
  return DBStringSetting(db, "ScriptDir");
}

QString DBStringSetting(const TManagerDatabase *db, const char *name) {
  return db ? db->property(name).toString() : QString();
}

void SetDBStringSetting(TManagerDatabase *db, const char *name, const QString &value) {
  if (db)
    db->setProperty(name, value);
}

int ExplorerItemImage(int objectType) {
  for (const TSpecialFolder &f : SpecialFolders)
    if (f.Code == objectType)
      return f.Item;
  return GetObjectTypeImageIndex(objectType);
}

int ExplorerFolderImage(int objectType) {
  for (const TSpecialFolder &f : SpecialFolders)
    if (f.Code == objectType)
      return f.Folder;
  return ItemIconToFolderIcon(GetObjectTypeImageIndex(objectType));
}

bool IsDatabaseNodeImage(int image) {
  return IsDatabaseImageIndex(image) && image != ExplorerFolderImage(0);
}

int ExplorerObjectType(int image) {
  for (const TSpecialFolder &f : SpecialFolders)
    if (f.Item == image || f.Folder == image)
      return f.Code;
  // Image 393 has no row in the table, yet it belongs to code 177 too.
  if (image == 376 || image == 393)
    return 177;
  return ImageIndexToObjectType(image);
}

bool OneOf(int value, std::initializer_list<int> values) {
  for (int v : values)
    if (v == value)
      return true;
  return false;
}
