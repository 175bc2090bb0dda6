#include "foundation/localization/ControlPackStrings.h"

#include "foundation/storage/VantixCommonFunx.h"

#include <QHash>
#include <QReadWriteLock>

namespace {
QReadWriteLock &tableLock() {
  static QReadWriteLock lock;
  return lock;
}
QHash<QString, QString> &table() {
  static QHash<QString, QString> t;
  return t;
}

struct Replacement {
  const QString &resource;
  const char *ident;
  const char *builtIn;
};
} // namespace

void SetResourceStringReplacement(const QString &resourceName, const QString &text) {
  QWriteLocker locker(&tableLock());
  table().insert(resourceName, text);
}

void RemoveResourceStringReplacement(const QString &resourceName) {
  QWriteLocker locker(&tableLock());
  table().remove(resourceName);
}

void ClearResourceStringReplacements() {
  QWriteLocker locker(&tableLock());
  table().clear();
}

QString ResourceStringText(const QString &resourceName, const QString &builtIn) {
  QReadLocker locker(&tableLock());
  const auto it = table().constFind(resourceName);
  return it == table().constEnd() ? builtIn : *it;
}

void LocalizeDevExpressStrings() {
  static const Replacement replacements[] = {
      {SMsgDlgWarning, "sWarning", "Warning"},
      {SMsgDlgError, "sError", "Error"},
      {SMsgDlgInformation, "sInformation", "Information"},
      {SMsgDlgConfirm, "sQuestion", "Question"},
      {SMsgDlgYes, "sYes", "Yes"},
      {SMsgDlgNo, "sNo", "No"},
      {SMsgDlgOK, "sOK", "OK"},
      {SMsgDlgCancel, "sCancel", "Cancel"},
      {SMsgDlgHelp, "sHelp", "&Help"},
      {SMsgDlgDetails, "sDetails", "Details"},
      {SMsgDlgAbort, "sAbort", "&Abort"},
      {SMsgDlgRetry, "sRetry", "&Retry"},
      {SMsgDlgIgnore, "sSkip", "&Skip"},
      {SMsgDlgAll, "sAll", "&All"},
      {SMsgDlgNoToAll, "sNoForAll", "No &for all"},
      {SMsgDlgYesToAll, "sYesForAll", "Yes &for all"},
      {SMsgDlgHelpNone, "sHelpFileNotDefined", "Help file is not defined"},
  };
  for (const Replacement &r : replacements)
    SetResourceStringReplacement(r.resource, GetLocalizedString(QString::fromLatin1(r.ident),
                                                                QString::fromLatin1(r.builtIn)));
}
