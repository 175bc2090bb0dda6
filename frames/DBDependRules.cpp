#include "frames/DBDependRules.h"

#include "appcore/CoreFunx.h"
#include "metadata/BaseMeta.h"

bool TDBDependRules::IsDatabaseListed(const TManagerDatabase *database, bool showConnectedDBs) {
  if (!database || database->Erroneous())
    return false;
  return database->Active() || !showConnectedDBs;
}

QString TDBDependRules::MenuCaption(const QString &alias, const QString &databaseName,
                                    const std::function<int(const QString &)> &textWidth) {
  const QString full = alias + QStringLiteral(" [") + databaseName + QLatin1Char(']');
  return textWidth(full) < 401 ? full : alias;
}

QString TDBDependRules::HostMenuCaption(const QString &host, const QString &port,
                                        const QString &defaultPort) {
  if (port.compare(defaultPort, Qt::CaseInsensitive) != 0)
    return host + QLatin1Char(':') + port;
  return host;
}

QString TDBDependRules::DatabaseDisplayText(const QString &alias, const QString &databaseName,
                                            bool aliasOnly) {
  if (aliasOnly)
    return alias;
  return alias + QStringLiteral(" [") + databaseName + QLatin1Char(']');
}

QString TDBDependRules::SettingsSection(const QString &alias, const QString &objString) {
  return EscapeRegKeyName(alias) + QLatin1Char('\\') + objString;
}

QString TDBDependRules::ObjectCaption(const QString &kindName, bool editMode,
                                      const QString &objectName, const QString &alias) {
  QString caption = editMode ? kindName + QStringLiteral(" - [%1]").arg(objectName)
                             : QStringLiteral("New ") + kindName;
  return caption + QStringLiteral(" - [%1]").arg(alias);
}

QString TDBDependRules::WindowBarCaption(bool editModeSet, bool editMode, const QString &objectName,
                                         const QString &kindName) {
  if (!editModeSet || (editMode && objectName.isEmpty()))
    return QString();
  return editMode ? objectName : QStringLiteral("New ") + kindName;
}

QString TDBDependRules::CloseQuestion(const QString &kindName, bool editMode,
                                      const QString &objectName, const QString &alias) {
  if (!editMode)
    return QStringLiteral("Save changes?");
  return kindName + QStringLiteral(" [%1] - [%2] %3. %4")
                        .arg(objectName, alias, QStringLiteral("has been changed"),
                             QStringLiteral("Save changes?"));
}

QString TDBDependRules::CloseDropQuestion(const QString &objectName) {
  return QStringLiteral("The object '%1' is being modified! Drop the object nevertheless?")
      .arg(objectName);
}

QString TDBDependRules::SaveBeforeSwitchQuestion(const QString &kindName,
                                                 const QString &objectName) {
  return QStringLiteral("%1 '%2' has been changed. Do you wish to save it right now?")
      .arg(kindName, objectName);
}

QString TDBDependRules::NotActiveQuestion(const QString &databaseName) {
  return QStringLiteral(
             "The database '%1' is not active. Do you wish to connect to this database right now?")
      .arg(databaseName);
}
