#include "appcore/forms/SqlReferenceTopics.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QObject>

#include <gtest/gtest.h>

namespace {

// Takes the addresses the desktop is asked to open, in place of a browser.
class TOpenedUrls : public QObject {
  Q_OBJECT
public:
  TOpenedUrls() {
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
  }
  ~TOpenedUrls() override {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  }
  QList<QUrl> Urls;
public Q_SLOTS:
  void Open(const QUrl &url) { Urls << url; }
};

QString SqlDoc() {
  return QDir(QCoreApplication::applicationDirPath()).filePath("SQLDoc/");
}

} // namespace

TEST(SqlReferenceTopics, TopicsOpenTheirPageWithTheAnchorAsFragment) {
  struct Case {
    int index;
    QString file;
    QString fragment;
  };
  const Case cases[] = {
      {15, "sql-syntax.html", "create-trigger"},
      {0, "sql-syntax.html", "create-table"},
      {2, "sql-syntax.html", ""},
      {4, "stored-programs-views.html", "stored-routines-syntax"},
      {8, "programs.html", "mysqld"},
      {14, "index.html", ""},
  };
  TOpenedUrls opened;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.index);
    opened.Urls.clear();
    ShowSqlReferenceTopic(c.index);
    ASSERT_EQ(opened.Urls.size(), 1);
    const QUrl url = opened.Urls.first();
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.toLocalFile(), SqlDoc() + c.file);
    EXPECT_EQ(url.fragment(), c.fragment);
    EXPECT_EQ(url.hasFragment(), !c.fragment.isEmpty());
  }
}

TEST(SqlReferenceTopics, TopicsWithoutAPageOpenTheFolder) {
  TOpenedUrls opened;
  for (int index : {7, 11, 12}) {
    EXPECT_TRUE(GetSqlReferencePage(index).isEmpty());
    ShowSqlReferenceTopic(index);
  }
  ASSERT_EQ(opened.Urls.size(), 3);
  for (const QUrl &url : opened.Urls)
    EXPECT_EQ(url.toLocalFile(), SqlDoc());
}

TEST(SqlReferenceTopics, AnIndexOutOfRangeOpensNothing) {
  TOpenedUrls opened;
  ShowSqlReferenceTopic(-1);
  ShowSqlReferenceTopic(SqlReferenceTopicCount());
  EXPECT_TRUE(opened.Urls.isEmpty());
  EXPECT_EQ(SqlReferenceTopicCount(), 16);
}

TEST(SqlReferenceTopics, TheShellOpensAddressesAndFiles) {
  TOpenedUrls opened;
  OpenDocumentWithShell(QStringLiteral("https://example.org/doc/"));
  OpenDocumentWithShell(QStringLiteral("/tmp/some file.html"));
  ASSERT_EQ(opened.Urls.size(), 2);
  EXPECT_EQ(opened.Urls[0], QUrl(QStringLiteral("https://example.org/doc/")));
  EXPECT_EQ(opened.Urls[1].toLocalFile(), QStringLiteral("/tmp/some file.html"));
}

#include "SqlReferenceTopicsTest.moc"
