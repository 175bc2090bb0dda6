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
  // Opens the object's editor (brought to the front when open already).
  std::function<bool(TExplorerObject *Object, bool BringToFront)> OpenObject;
  // Connects a registered database without restoring its desktop; true
  // when it is active afterwards.
  std::function<bool(TManagerDatabase *Database)> ConnectDatabase;
  // Registers a copy of the database (through the registration dialog
  // when asked); the caller keeps the one given.
  std::function<void(TManagerDatabase *Database, bool ShowDialog)> RegisterNewDatabase;
  // Starts the creation of an object of a kind (an image) in the database.
  std::function<void(TManagerDatabase *Database, int ImageIndex)> CreateObject;
  // Starts the creation of a host-level object of a kind (an image) on the
  // registered host of that name, port and connection type.
  std::function<void(const QString &HostName, const QString &Port, TDBConnectionType ConnectionType,
                     int ImageIndex)>
      CreateHostObject;
  // Connects the host when needed and reloads its server objects.
  std::function<void(const QString &HostName, const QString &Port,
                     TDBConnectionType ConnectionType)>
      RefreshHostObjects;
  // Opens the editor of a host-level object (its description names the host).
  std::function<void(TExplorerObject *Object)> OpenHostObject;
  // Focuses the object of that display name in the explorer's tree.
  std::function<void(const QString &Name, TManagerDatabase *Database)> ShowObjectByName;

  // The registration manager. Between the two, unregistering a database
  // does not save the registrations (the manager saves once at the end).
  std::function<void()> BeginUnregisteringHost;
  std::function<void()> EndUnregisteringHost;
  // A database the manager registered: into the tree, and the windows hear of it.
  std::function<void(TManagerDatabase *Database)> DatabaseRegistered;
  // The registration properties of a registered database; on OK its nodes,
  // tabs and keys follow a changed alias or host. True when confirmed.
  std::function<bool(TManagerDatabase *Database)> EditRegistration;
  // The registrations were changed outside the explorer.
  std::function<void()> ExternalRegistrationChanged;
  // The database of the explorer's focused node (none: nullptr).
  std::function<TManagerDatabase *()> FocusedDatabase;
};
TFrameExplorerLinks &FrameExplorerLinks();

class THost;
// Connects the host through the explorer (which loads its server objects
// too), else directly; a failure is shown to the user.
void ConnectHostForFrames(THost *host);
