#pragma once

// The registration settings of a database that the explorer reads and
// writes by their stored names, and the images and folders of the object
// kinds it builds nodes of.

#include <QList>

#include <initializer_list>
#include <QString>

class TManagerDatabase;

bool DBStaticRefreshOnConnect(const TManagerDatabase *db);
void SetDBStaticRefreshOnConnect(TManagerDatabase *db, bool value);
bool DBRefreshOnConnect(const TManagerDatabase *db);
void SetDBRefreshOnConnect(TManagerDatabase *db, bool value);
bool DBAskedNotToRefreshOnConnect(const TManagerDatabase *db);
void SetDBAskedNotToRefreshOnConnect(TManagerDatabase *db, bool value);
bool DBTreeBySchemas(const TManagerDatabase *db);
// The images of the kinds the user hid from the tree.
QList<int> DBTreeHiddenObjs(const TManagerDatabase *db);
QString DBScriptDir(const TManagerDatabase *db);
QString DBStringSetting(const TManagerDatabase *db, const char *name);
void SetDBStringSetting(TManagerDatabase *db, const char *name, const QString &value);

// The item image and the folder image of an object-type code, the special
// folders included (41 schemas, 29 favorite objects, 111 favorite queries,
// 170 local scripts, 177 shared scripts).
int ExplorerItemImage(int objectType);
int ExplorerFolderImage(int objectType);
// The object-type code of a folder or item image, the special folders included.
int ExplorerObjectType(int image);
// An image of a database node: the Databases folder of a host is of the
// database kind as well, but names no database.
bool IsDatabaseNodeImage(int image);

// Whether the value is one of the values (images and kinds in lists).
bool OneOf(int value, std::initializer_list<int> values);
