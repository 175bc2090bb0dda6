#include "sqlwindows/VDBDRules.h"

#include "foundation/localization/MessageStrings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

QString BuildVDBDCaption(bool isShort, bool withDatabase, bool fileNameOnly, const QString &alias,
                         const QString &fileName) {
  const QString title =
      isShort ? GetMessageString(QStringLiteral("sVisualDDShort"), QStringLiteral("VDBD"))
              : GetMessageString(QStringLiteral("sVisualDD"),
                                 QStringLiteral("Visual Database Designer"));
  QString file = fileName.isEmpty()
                     ? GetMessageString(QStringLiteral("sUntitled"), QStringLiteral("Untitled"))
                     : fileName;
  if (fileNameOnly && !fileName.isEmpty())
    file = QFileInfo(fileName).fileName();
  if (withDatabase && !alias.isEmpty())
    return title + QStringLiteral(" [%1] [%2]").arg(alias, file);
  return title + QStringLiteral(" [%1]").arg(file);
}

QString NextDiagramName(const QString &folder, const QString &extension) {
  const QDir dir(folder);
  for (int n = 1;; ++n) {
    const QString name = QStringLiteral("Diagram%1").arg(n);
    if (!QFileInfo::exists(dir.filePath(name + QLatin1Char('.') + extension)))
      return name;
  }
}

QString NewPageName(const QStringList &names) {
  const QString base = QStringLiteral("New page");
  if (!names.contains(base))
    return base;
  for (int n = 1;; ++n) {
    const QString name = base + QStringLiteral(" - %1").arg(n);
    if (!names.contains(name))
      return name;
  }
}

QString ZoomText(int zoom) {
  return QString::number(zoom) + QLatin1Char('%');
}

bool ParseZoomText(const QString &text, int &zoom) {
  static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,5})\\s*%?\\s*$"));
  const QRegularExpressionMatch m = form.match(text);
  if (!m.hasMatch())
    return false;
  const int value = m.captured(1).toInt();
  if (value <= 0)
    return false;
  zoom = value;
  return true;
}

int ReverseProgressStep(int total) {
  return std::clamp(total / 100, 1, 10);
}

QString ObjectsAddedText(int count) {
  return GetMessageStringFmt(QStringLiteral("sObjsAddedFmt"), QStringLiteral("%d object(s) added"),
                             {count});
}

QString ObjectNotFoundText(const QString &name, const QString &database) {
  return GetMessageStringFmt(QStringLiteral("sObjectNotFoundInDatabase"),
                             QStringLiteral("Object '%s' not found in database '%s'"),
                             {name, database});
}

QString DiagramChangedText() {
  return GetMessageString(QStringLiteral("sDiagramChanged"),
                          QStringLiteral("The diagram has been changed.")) +
         QLatin1Char(' ') +
         GetMessageString(QStringLiteral("sSaveChanges"), QStringLiteral("Save changes?"));
}
