#pragma once

// Template files as the tests of the wizards load them: the file chosen in
// the open dialog the user sees, the message a template with a damaged count
// is told with, and one value of a template changed as a hand or a fault
// would change it.

#include <QDialog>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>

namespace tessaly::test {

// Chooses `file` in a file dialog and accepts it (false: no file dialog).
inline bool ChooseFileIn(QDialog *dialog, const QString &file) {
  auto *files = qobject_cast<QFileDialog *>(dialog);
  if (!files)
    return false;
  files->selectFile(file);
  QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
  return true;
}

// What the user is told of a template whose counts in `sections` are damaged.
inline QString DamagedTemplateMessage(const QString &file, const QStringList &sections) {
  return QStringLiteral("The template file '") + file +
         QStringLiteral("' is damaged: the count of [") + sections.join(QStringLiteral("], [")) +
         QStringLiteral("] is no number, below zero or larger than the items there. The items "
                        "there were loaded.");
}

// The file's text with the line "key=..." of section `section` (the first
// after the section's head) set to "key=value"; false when there is none.
inline bool SetTemplateLine(const QString &file, const QString &section, const QString &key,
                            const QString &value) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    return false;
  QByteArray text = f.readAll();
  f.close();
  const QByteArray head = "[" + section.toUtf8() + "]";
  qsizetype at = text.indexOf(head);
  if (at < 0)
    return false;
  at = text.indexOf("\n" + key.toUtf8() + "=", at);
  if (at < 0)
    return false;
  at += 1;
  qsizetype end = text.indexOf('\n', at);
  if (end < 0)
    end = text.size();
  else if (end > at && text.at(end - 1) == '\r')
    --end;
  text.replace(at, end - at, key.toUtf8() + "=" + value.toUtf8());
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  return f.write(text) == text.size();
}

// The messages loading the file shows: the damaged-template message, or none.
inline QStringList DamagedTemplateMessages(const QString &file, bool damaged,
                                           const QStringList &sections) {
  return damaged ? QStringList{DamagedTemplateMessage(file, sections)} : QStringList();
}

// A count of a template that holds two items, as a case of the tests: the
// count written over the saved one, how many of the items then load and
// whether the count is told as damaged.
struct TCountCase {
  const char *Count;
  int Loaded;
  bool Damaged;
};
inline const QList<TCountCase> &TwoItemCountCases() {
  static const QList<TCountCase> cases = {
      {"2", 2, false},  {"3", 2, true},          {"-1", 0, true},
      {"two", 0, true}, {"2000000000", 2, true}, {"1", 1, false},
  };
  return cases;
}

// A copy of `saved` beside it, named after `count` (the extension kept),
// with the line "key=..." of `section` set to "key=count"; empty when that
// fails.
inline QString CopyWithCount(const QString &saved, const QString &section, const QString &key,
                             const QString &count) {
  const QFileInfo info(saved);
  const QString file = info.dir().filePath(info.completeBaseName() + QStringLiteral("-count-") +
                                           count + QLatin1Char('.') + info.suffix());
  QFile::remove(file);
  if (!QFile::copy(saved, file) || !SetTemplateLine(file, section, key, count))
    return QString();
  return file;
}

} // namespace tessaly::test
