#pragma once

// The decisions of the database-bound windows that need no widget: which
// registered databases a window offers, the texts of its database menu and
// combo box, its settings section, its captions and its close question.
// The windows (BaseDBDependF.h, BaseDBDependObjectF.h) ask these; tests
// check them without a screen.

#include <QString>

#include <functional>

class TManagerDatabase;

struct TDBDependRules {
  // Offered in the menu and the combo box: never none or an erroneous
  // database; an inactive one only while ShowConnectedDBs is off.
  static bool IsDatabaseListed(const TManagerDatabase *database, bool showConnectedDBs);
  // "alias [name]" while that text measures 400 pixels or less, else the alias.
  static QString MenuCaption(const QString &alias, const QString &databaseName,
                             const std::function<int(const QString &)> &textWidth);
  // The host sub-menu's caption: the port follows only when it is not the
  // server kind's default one (compared as text, case-insensitive).
  static QString HostMenuCaption(const QString &host, const QString &port,
                                 const QString &defaultPort);
  static QString DatabaseDisplayText(const QString &alias, const QString &databaseName,
                                     bool aliasOnly);
  // The settings section of a window of an object kind in a database: the
  // alias made usable as one key name, "\" and the kind's key text.
  static QString SettingsSection(const QString &alias, const QString &objString);

  // The window caption: "<kind> - [<object>] - [<alias>]" in edit mode,
  // "New <kind> - [<alias>]" for a new object.
  static QString ObjectCaption(const QString &kindName, bool editMode, const QString &objectName,
                               const QString &alias);
  // The text of the object's button in the window bar: empty before the
  // mode is known and in edit mode without a name.
  static QString WindowBarCaption(bool editModeSet, bool editMode, const QString &objectName,
                                  const QString &kindName);
  // The close question of a changed object window.
  static QString CloseQuestion(const QString &kindName, bool editMode, const QString &objectName,
                               const QString &alias);
  static QString CloseDropQuestion(const QString &objectName);
  static QString SaveBeforeSwitchQuestion(const QString &kindName, const QString &objectName);
  static QString NotActiveQuestion(const QString &databaseName);
};
