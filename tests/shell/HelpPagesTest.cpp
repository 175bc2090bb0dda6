// The program's own help set: every help topic the program's windows use
// has a page, and every page opens.

#include "shell/AppHelp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The topic numbers the sources give their windows, pages and commands.
QMap<int, QString> TopicsUsedBySources() {
  // Maps a topic to one file that uses it; a later file replaces an earlier one, which is enough
  // to name a place in the failure text.
  QMap<int, QString> topics;
  // Group 1 of each pattern is the topic number, written as digits; a number passed through a
  // variable or constant is not seen.
  const QList<QRegularExpression> patterns = {
      QRegularExpression(QStringLiteral("\\b(?:AssignHelpContext|SetHelpContext|ShowHelp|"
                                        "ShowHelpTopic)\\s*\\(\\s*(\\d+)\\s*\\)")),
      QRegularExpression(QStringLiteral("\\bHelpContext\\s*=\\s*(\\d+)\\s*;")),
      // The options dialogs' pages: NewPage(name, caption, tag, image, help, ...).
      QRegularExpression(
          QStringLiteral("\\bNewPage\\(\\s*\"\\w+\",[^,]+,\\s*\\d+,\\s*\\d+,\\s*(\\d+)\\s*,"))};
  const QString root = QStringLiteral(TESSALY_SOURCE_DIR);
  // A folder that is not listed here is not scanned, so its topics would go unchecked.
  for (const char *folder : {"app", "appcore", "foundation", "shell", "editor", "sqlwindows",
                             "dataview", "frames", "objecteditors", "options", "reports", "compare",
                             "wizards", "designer", "querybuilder", "admin"}) {
    QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      if (!file.open(QIODevice::ReadOnly))
        continue;
      // The file is searched as a whole, so a call broken over several lines still matches.
      const QString text = QString::fromUtf8(file.readAll());
      for (const QRegularExpression &pattern : patterns)
        for (auto m = pattern.globalMatch(text); m.hasNext();)
          topics.insert(m.next().captured(1).toInt(), QDir(root).relativeFilePath(file.fileName()));
    }
  }
  return topics;
}

TEST(HelpPages, EveryTopicTheProgramUsesHasAPage) {
  const QMap<int, QString> used = TopicsUsedBySources();
  // Without a lower bound a scan that found nothing would pass, since no topic could be missing.
  ASSERT_GT(used.size(), 50); // the scan found the windows' topics
  ASSERT_FALSE(HelpSetFolder().isEmpty());
  const QMap<int, QString> shipped = HelpSetTopics();
  QStringList missing;
  for (auto it = used.begin(); it != used.end(); ++it)
    if (!shipped.contains(it.key()))
      missing << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value());
  EXPECT_TRUE(missing.isEmpty()) << "topics without a page: "
                                 << missing.join(QStringLiteral(", ")).toStdString();
}

TEST(HelpPages, EachPageOpensAtItsTopicAndTheContentsOpen) {
  QList<QUrl> opened;
  // Addresses are collected instead of opened; returning true reports success to the caller.
  HelpAddressOpener() = [&opened](const QUrl &address) {
    opened << address;
    return true;
  };
  const QMap<int, QString> shipped = HelpSetTopics();
  for (auto it = shipped.begin(); it != shipped.end(); ++it) {
    opened.clear();
    ASSERT_TRUE(ShowHelpTopic(it.key())) << it.key();
    // Checked with ASSERT because the next lines read opened[0].
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFile::exists(opened[0].toLocalFile())) << opened[0].toString().toStdString();
    // Topic 120, for example, must open its file at the anchor hs120.
    EXPECT_EQ(opened[0].fragment(), QStringLiteral("hs%1").arg(it.key()));
  }
  opened.clear();
  EXPECT_TRUE(ShowHelpContents());
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral("/help/index.html")));
  // The pages link each other only to pages that exist.
  const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
  // The pattern stops at #, so page.html#hs120 is checked as page.html, and a link that begins
  // with # is passed over. Targets are looked up relative to the help folder.
  for (const QString &page : QDir(HelpSetFolder()).entryList({QStringLiteral("*.html")})) {
    QFile file(QDir(HelpSetFolder()).filePath(page));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    for (auto m = link.globalMatch(QString::fromUtf8(file.readAll())); m.hasNext();) {
      const QString target = m.next().captured(1);
      EXPECT_TRUE(QFile::exists(QDir(HelpSetFolder()).filePath(target)))
          << page.toStdString() << " -> " << target.toStdString();
    }
  }
  // The opener refers to the local list, so it is removed before the list goes.
  HelpAddressOpener() = nullptr;
}

} // namespace
