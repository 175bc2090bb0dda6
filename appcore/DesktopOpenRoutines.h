#pragma once

// The routines the desktop restore of the server kind opens windows with.
// The window libraries register theirs when the program starts; a routine
// that is not registered opens nothing, and the restore goes on with the
// next window.

#include <QHash>
#include <QString>

#include <functional>

class TMetaDatabase;
class THost;

struct TDesktopOpenRoutines {
  // The show routine of an object editor, by object-type code (1 tables,
  // 2 user-defined functions, 8 procedures, 9 functions, 30 views,
  // 39 triggers, 85 events): the object's name as stored, the database.
  QHash<int, std::function<void(const QString &name, TMetaDatabase *db)>> ShowObjectEditor;
  // Opens a stored report (name, report type) of the database.
  std::function<void(const QString &name, int reportType, TMetaDatabase *db)> OpenReport;
  // Opens the tool window of a kind (2 query builder, 3 SQL editor,
  // 6 designer) for the database, reusing one already bound to it.
  std::function<void(int toolKind, TMetaDatabase *db)> OpenToolWindow;
  // Opens a host object (kind 43 tablespaces, 160 federated servers,
  // 169 log-file groups) through the explorer.
  std::function<void(THost *host, int objectType, const QString &name)> OpenHostObject;
  // Lets the windows appear one by one; the event loop's by default.
  std::function<void()> ProcessMessages;
};

TDesktopOpenRoutines &DesktopOpenRoutines();
