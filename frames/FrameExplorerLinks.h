#pragma once

// What the shared frames and dialogs ask of the database explorer, which
// lives in a library above them and fills these when it is installed.
// Unset (no explorer), an object has its default text only and nothing is
// refreshed.

#include "appcore/BaseServer.h"

#include <functional>

class TExplorerObject;
class TManagerDatabase;

struct TFrameExplorerLinks {
  // The statement set of an object (bit n: statement kind n).
  std::function<int(TExplorerObject *Object)> SqlSet;
  // The object's CREATE, ALTER or DROP script.
  std::function<QString(TExplorerObject *Object, TSqlGenerateType Kind)> Script;
  // Refreshes the nodes of an object type of the database (forced, with
  // the collection changed and the same nodes refreshed).
  std::function<void(int ObjectType, TManagerDatabase *Database)> RefreshObjects;
};
TFrameExplorerLinks &FrameExplorerLinks();
