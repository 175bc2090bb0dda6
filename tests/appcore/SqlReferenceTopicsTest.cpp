#include "appcore/forms/SqlReferenceTopics.h"

#include "foundation/forms/krDialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

std::string S(const QString &text) {
  return text.toStdString();
}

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

// The pages shipped with the program: no folder lies beside the test.
QString SqlDoc() {
  return QDir(QStringLiteral(TESSALY_SOURCE_DIR)).filePath("resources/SQLDoc/");
}

} // namespace

TEST(SqlReferenceTopics, EveryTopicsPageAndAnchorIsShipped) {
  ASSERT_EQ(S(SqlReferenceFolder()), S(SqlDoc()));
  for (int index = 0; index < SqlReferenceTopicCount(); ++index) {
    const QString page = GetSqlReferencePage(index);
    if (page.isEmpty())
      continue;
    SCOPED_TRACE(page.toStdString());
    QFile file(SqlDoc() + page.section(QLatin1Char('#'), 0, 0));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString anchor = page.section(QLatin1Char('#'), 1);
    if (!anchor.isEmpty()) {
      EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("id=\"%1\"").arg(anchor)));
    }
  }
}

TEST(SqlReferenceTopics, APageThatIsNotThereIsReportedAndNothingOpens) {
  QTemporaryDir elsewhere;
  ASSERT_TRUE(elsewhere.isValid());
  SqlReferenceFolderOverride() = elsewhere.path();
  QStringList shown;
  SetDialogRunHook([&shown](QDialog *dialog) {
    auto *form = qobject_cast<TMessageForm *>(dialog);
    shown << (form ? form->Model().Message : dialog->windowTitle());
    QTimer::singleShot(0, dialog, [dialog] { dialog->done(mrOk); });
  });
  TOpenedUrls opened;
  EXPECT_FALSE(ShowSqlReferenceTopic(15));
  SetDialogRunHook(nullptr);
  SqlReferenceFolderOverride().clear();
  EXPECT_TRUE(opened.Urls.isEmpty());
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(S(shown[0]), S(QStringLiteral("The file '%1/sql-syntax.html' does not exist.")
                               .arg(QDir::cleanPath(elsewhere.path()))));
}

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
