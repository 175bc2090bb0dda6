#include "appcore/forms/SqlReferenceTopics.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/VantixCommonFunx.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include <array>

namespace {

const std::array<const char *, 16> kPages = {
    "sql-syntax.html#create-table",
    "sql-syntax.html#create-function-udf",
    "sql-syntax.html",
    "sql-syntax.html#select",
    "stored-programs-views.html#stored-routines-syntax",
    "stored-programs-views.html#stored-routines-syntax",
    "sql-syntax.html#create-view",
    "",
    "programs.html#mysqld",
    "sql-syntax.html#set-option",
    "sql-syntax.html#create-event",
    "",
    "",
    "sql-syntax.html#create-server",
    "index.html",
    "sql-syntax.html#create-trigger",
};

QString ProgramFolder() {
  QString folder = QCoreApplication::applicationDirPath();
  if (folder.isEmpty())
    folder = QDir::currentPath();
  return folder;
}

} // namespace

int SqlReferenceTopicCount() {
  return int(kPages.size());
}

QString GetSqlReferencePage(int Index) {
  if (Index < 0 || Index >= SqlReferenceTopicCount())
    return QString();
  return QString::fromLatin1(kPages[size_t(Index)]);
}

QString &SqlReferenceFolderOverride() {
  static QString folder;
  return folder;
}

QString SqlReferenceFolder() {
  if (!SqlReferenceFolderOverride().isEmpty())
    return QDir::cleanPath(SqlReferenceFolderOverride()) + QLatin1Char('/');
  const QString beside = QDir(ProgramFolder()).filePath(QStringLiteral("SQLDoc"));
  QString folder = beside;
  if (!QFileInfo(beside).isDir()) {
    const QString shipped = FindResourceDir(QStringLiteral("SQLDoc"));
    if (!shipped.isEmpty())
      folder = shipped;
  }
  return folder + QLatin1Char('/');
}

QUrl SqlReferenceUrl(int Index) {
  if (Index < 0 || Index >= SqlReferenceTopicCount())
    return QUrl();
  const QString page = GetSqlReferencePage(Index);
  const qsizetype hash = page.indexOf(QLatin1Char('#'));
  const QString file = hash < 0 ? page : page.left(hash);
  // The anchor is the address's fragment: inside the file name a "#" would
  // be percent-encoded and the browser would look for a file of that name.
  QUrl url = QUrl::fromLocalFile(SqlReferenceFolder() + file);
  if (hash >= 0)
    url.setFragment(page.mid(hash + 1));
  return url;
}

bool ShowSqlReferenceTopic(int Index) {
  const QUrl url = SqlReferenceUrl(Index);
  if (!url.isValid())
    return false;
  // The desktop's opener reports a missing file only on its own output,
  // which the user never sees.
  const QString path = url.toLocalFile();
  if (!QFileInfo::exists(path)) {
    ShowErrorMessage(GetMessageStringFmt(QStringLiteral("sFileNotExist"),
                                         QStringLiteral("The file '%s' does not exist."), {path}));
    return false;
  }
  return QDesktopServices::openUrl(url);
}

void OpenDocumentWithShell(const QString &FileName) {
  QDesktopServices::openUrl(
      QUrl::fromUserInput(FileName, QDir::currentPath(), QUrl::AssumeLocalFile));
}
