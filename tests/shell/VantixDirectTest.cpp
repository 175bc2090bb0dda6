/*
 * Checks the news window from its document format up to the offer of a signed upgrade, and the
 * detection of going online. NewsDocument builds the messages, a local HTTPS server started with
 * the openssl tool serves them, and a key made by the same tool signs the packages. The fixture
 * creates a product info and a user interface object that record what is asked of them; Show
 * passes their ownership to the window, so tests adjust them before and read them only while that
 * window lives. Downloads advance in the event loop, so WaitForDownloads comes before checks of
 * their results.
 */
#include "ShellTestSupport.h"

#include "appcore/AppearanceOptions.h"
#include "appcore/BaseAppSettings.h"
#include "appcore/EnvironmentOptions.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PackageSignature.h"
#include "shell/AppShellSettings.h"
#include "shell/VantixDirect.h"
#include "shell/VantixDirectF.h"
#include "shell/WaitingFm.h"
#include "platform/ui/MdiArea.h"
#include "shell/ShellHooks.h"
#include "tests/support/WindowShots.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// Builds a message with an HTML part and, unless updatePart is false, an update part. A null
// expiry leaves the header out, while an empty one writes the header without a value; the two mean
// opposite things to the analyzer.
QByteArray NewsDocument(const QByteArray &expiry, const QByteArray &body,
                        const QByteArray &announcements = QByteArray(), bool updatePart = true) {
  QByteArray doc = "MIME-Version: 1.0\r\n"
                   "Content-Type: multipart/related; boundary=\"----=_Part_1\"\r\n";
  if (!expiry.isNull())
    doc += "X-Kestrum-Content-Expire: " + expiry + "\r\n";
  // The first line break ends the message headers. A delimiter line is the boundary with two more
  // dashes in front, and the closing one has two more behind it as well.
  doc += "\r\n------=_Part_1\r\n"
         "Content-Type: text/html; charset=\"utf-8\"\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n"
         "Content-Location: https://news.example/index.html\r\n\r\n" +
         body + "\r\n";
  if (updatePart)
    doc += "------=_Part_1\r\n"
           "Content-Type: application/x-kestrum-update\r\n\r\n" +
           announcements + "\r\n";
  return doc + "------=_Part_1--\r\n";
}

// A throwaway HTTPS server (openssl s_server -WWW) with a certificate for
// 127.0.0.1, serving the files of its folder.
class TNewsServer {
public:
  // Makes a key and a self-signed certificate, tries up to 20 ports until the server listens, then
  // has the HTTP client accept this certificate. If no port works, Running() stays false, which
  // the tests check first.
  TNewsServer() {
    FCert = FDir.filePath(QStringLiteral("server.pem"));
    const QString key = FDir.filePath(QStringLiteral("server.key"));
    QDir(FDir.path()).mkdir(QStringLiteral("www"));
    QProcess req;
    // The address is also given as subjectAltName, since clients compare the host they connect to
    // with that entry.
    req.start(QStringLiteral("openssl"),
              {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
               "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out",
               FCert});
    req.waitForFinished(60000);
    for (int attempt = 0; attempt < 20 && !FRunning; ++attempt) {
      // The remainder lies between 0 and 29999, so the port lies between 20000 and 49999.
      Port = 20000 + int(QUuid::createUuid().data1 % 30000);
      // With -WWW the server resolves file names against its working directory, so this must be
      // the www folder.
      FProcess.setWorkingDirectory(Www());
      // Both output channels are merged so that ACCEPT is found whichever of them it is written
      // to.
      FProcess.setProcessChannelMode(QProcess::MergedChannels);
      FProcess.start(QStringLiteral("openssl"),
                     {"s_server", "-accept", QStringLiteral("127.0.0.1:%1").arg(Port), "-cert",
                      FCert, "-key", key, "-WWW"});
      if (!FProcess.waitForStarted())
        continue;
      // It says ACCEPT once it listens; a taken port ends it.
      QByteArray out;
      QElapsedTimer waited;
      waited.start();
      // The wait ends when the server listens, when its process ends or after 30 seconds.
      while (!FRunning && FProcess.state() == QProcess::Running && waited.elapsed() < 30000) {
        FProcess.waitForReadyRead(100);
        // The output is collected over the reads because the word may arrive in two pieces.
        out += FProcess.readAll();
        FRunning = out.contains("ACCEPT");
      }
      if (!FRunning) {
        // A QProcess cannot be started again while it runs, so a silent server is ended before the
        // next port is tried.
        FProcess.kill();
        FProcess.waitForFinished();
      }
    }
    THttpSettings settings = GetHttpSettings();
    // The HTTP settings are shared by the whole program. The old ones are kept for the destructor,
    // because the certificate file disappears with the temporary folder.
    FOldSettings = settings;
    settings.CaFile = FCert;
    SetHttpSettings(settings);
  }
  ~TNewsServer() {
    SetHttpSettings(FOldSettings);
    FProcess.kill(); // by its own process id
    FProcess.waitForFinished();
  }
  bool Running() const { return FRunning; }
  QString Url(const QString &file) const {
    return QStringLiteral("https://127.0.0.1:%1/%2").arg(Port).arg(file);
  }
  QString Www() const { return FDir.filePath(QStringLiteral("www")); }
  // Creates or replaces a served file; null data gives an empty file. A failed ASSERT leaves only
  // this method, not the calling test.
  void Put(const QString &file, const QByteArray &data) const {
    QFile out(Www() + QLatin1Char('/') + file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(data);
  }
  void Remove(const QString &file) const { QFile::remove(Www() + QLatin1Char('/') + file); }

  int Port = 0;

private:
  QTemporaryDir FDir;
  QString FCert;
  QProcess FProcess;
  bool FRunning = false;
  THttpSettings FOldSettings;
};

// An Ed25519 key of the test: the public key bytes and signatures by the
// openssl tool.
class TSigningKey {
public:
  // Generates a fresh key pair for each object. PublicKey stays empty if the tool does not
  // deliver, so the signature test checks its size before using it.
  TSigningKey() {
    FKey = FDir.filePath(QStringLiteral("key.pem"));
    Run({"genpkey", "-algorithm", "ed25519", "-out", FKey});
    const QString pub = FDir.filePath(QStringLiteral("pub.der"));
    Run({"pkey", "-in", FKey, "-pubout", "-outform", "DER", "-out", pub});
    QFile der(pub);
    // The DER form of an Ed25519 public key is a fixed header followed by the raw key, so the last
    // 32 bytes are the key itself.
    if (der.open(QIODevice::ReadOnly))
      PublicKey = der.readAll().right(32);
  }
  // The Base64 signature file of the data.
  QByteArray Sign(const QByteArray &data) {
    const QString in = FDir.filePath(QStringLiteral("in.bin"));
    const QString out = FDir.filePath(QStringLiteral("sig.bin"));
    QFile file(in);
    if (file.open(QIODevice::WriteOnly))
      file.write(data);
    // Closing writes out the buffered data; otherwise the tool could read an incomplete file.
    file.close();
    // Ed25519 signs the message itself and not a digest of it, hence -rawin.
    Run({"pkeyutl", "-sign", "-rawin", "-inkey", FKey, "-in", in, "-out", out});
    QFile sig(out);
    return sig.open(QIODevice::ReadOnly) ? sig.readAll().toBase64() + "\n" : QByteArray();
  }
  QByteArray PublicKey;

private:
  static void Run(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    p.waitForFinished(30000);
  }
  QTemporaryDir FDir;
  QString FKey;
};

// The program's answers as the tests give them.
class TTestProductInfo : public IProductInfo {
public:
  qint64 GetFileVersionAsInt() override { return TBaseAppSettings::VersionToNumber("5.0.0.0"); }
  QString GetUpdateFileName() override { return QStringLiteral("brindle_exe.zip"); }
  QString GetAppDataFolder() override { return Folder; }
  QString GetUpdateURL() override { return FeedUrl; }
  QString GetDownloadPageURL() override { return QStringLiteral("https://download.example/"); }
  QString GetAppFileName() override { return QStringLiteral("Tessaly"); }
  QByteArray GetUpdateKey() override { return Key; }
  // Counts the calls, by which the tests tell a completed update of the news from a cached, failed
  // or cancelled one.
  void UpdateLastUpdate() override { ++LastUpdates; }

  QString FeedUrl, Folder;
  QByteArray Key;
  int LastUpdates = 0;
};

// Answers each question with Answer, by default yes, and records questions and offers instead of
// showing anything.
class TTestUi : public IUiOperations {
public:
  bool YesNoDialog(const QString &question) override {
    Questions << question;
    return Answer;
  }
  void OfferPackage(const QString &packageFile, const QString &downloadPage) override {
    Offers << packageFile + QLatin1Char(' ') + downloadPage;
  }
  bool Answer = true;
  QStringList Questions, Offers;
};

class VantixDirectTest : public ShellTest {
protected:
  // Prepares settings, an empty cache folder and the two objects for the window. Show is not
  // called yet, so a test can still write the cache or change Info.
  void SetUp() override {
    ShellTest::SetUp();
    Settings = std::make_unique<TBaseAppSettings>();
    Settings->Windows()->SetMDIStyle(false);
    SetAppSettings(Settings.get());
    SetShellSettings(std::make_unique<TAppShellSettings>());
    Cache = Dir.filePath(QStringLiteral("cache"));
    QDir().mkpath(Cache);
    Info = new TTestProductInfo;
    Info->Folder = Dir.filePath(QStringLiteral("update"));
    Ui = new TTestUi;
  }
  void TearDown() override {
    // The window goes first and its queued deletions are carried out, while the settings are still
    // in place; only then are these withdrawn.
    ReleaseVantixDirect();
    ProcessEvents();
    SetShellSettings(nullptr);
    SetAppSettings(nullptr);
    ShellTest::TearDown();
  }
  // The middle of the name is the application name that Show gives to the stream provider; the two
  // must stay the same for the tests to reach the window's cache.
  QString CacheFile() const { return Cache + QStringLiteral("/ntuserdirect_Tessaly.dat"); }
  void PutCache(const QByteArray &document) {
    QFile file(CacheFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document);
  }
  QByteArray ReadCache() const {
    QFile file(CacheFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Builds the window over the test's parts (owned by it from now on).
  void Show(bool force) {
    // From here on the window's parts own Info and Ui. Another call needs new objects, because the
    // old pointers die with the first window.
    ShowVantixDirect(
        force, std::unique_ptr<IProductInfo>(Info), std::unique_ptr<IUiOperations>(Ui),
        std::make_unique<TFileStreamProvider>(QStringLiteral("Tessaly"), QStringList{Cache}));
  }
  TfmVantixDirect *Window() const { return TfmVantixDirect::Instance(); }
  // Null when no controller exists, for instance after the window has closed.
  TVantixDirectUpdater *Updater() const {
    return CurrentVantixDirectController() ? CurrentVantixDirectController()->Updater() : nullptr;
  }
  // Waits until no download runs any more.
  void WaitForDownloads() {
    QElapsedTimer timer;
    timer.start();
    // Two stages are watched: the document and the package that may follow it. Updater() is asked
    // anew in each pass because processing events can end the whole graph. After 20 seconds the
    // wait simply ends and the checks that follow show the result.
    while (Updater() && (Updater()->Downloading() || Updater()->Upgrader()->Getter()->Running()) &&
           timer.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ProcessEvents();
  }
  QString ShownHtml() const { return Window() ? Window()->wbExplorer()->toPlainText() : QString(); }

  QTemporaryDir Dir;
  QString Cache;
  std::unique_ptr<TBaseAppSettings> Settings;
  TTestProductInfo *Info = nullptr;
  TTestUi *Ui = nullptr;
};

} // namespace

// --- the document ------------------------------------------------------------------------

TEST(VantixDirectDocument, TheExpiryHeaderDecidesWhetherADocumentIsCurrent) {
  // A fixed noon makes the borders testable: midnight of 1 June lies twelve hours back, so that
  // date has expired, while midnight of 2 June is still ahead. "1/6/2026" is read day first.
  const QDateTime now(QDate(2026, 6, 1), QTime(12, 0));
  struct Case {
    QByteArray expiry;
    bool expired;
  } cases[] = {
      {"", false},           // an empty value never expires
      {QByteArray(), true},  // no header at all
      {"31/12/2026", false}, // short form
      {"15 Mar 2026", true}, // long form
      {"1/6/2026", true},    // midnight of the day has passed
      {"02 Jun 2026", false},
  };
  for (const Case &c : cases) {
    TVantixUpdateInfoAnalyzer analyzer;
    analyzer.TryToAnalyze(NewsDocument(c.expiry, "<p>x</p>"));
    EXPECT_EQ(analyzer.IsExpired(now), c.expired) << c.expiry.toStdString();
  }
  TVantixUpdateInfoAnalyzer analyzer;
  analyzer.TryToAnalyze(NewsDocument("", "x"));
  // "Never expires" is held as the last day of the year 9999, so the comparison with the current
  // time needs no special case.
  EXPECT_EQ(analyzer.ExpirationDate().date(), QDate(9999, 12, 31));
  // A value that is neither empty nor a date is an error, not an expired document.
  EXPECT_THROW(analyzer.TryToAnalyze(NewsDocument("next week", "x")), Exception);
  // Each analysis starts again from "expired".
  analyzer.TryToAnalyze(NewsDocument(QByteArray(), "x"));
  EXPECT_TRUE(analyzer.IsExpired(now));
}

TEST(VantixDirectDocument, AnnouncementsAreReadFromTheUpdatePart) {
  // The first line of the announcements looks like a header but follows the blank line, so it
  // belongs to the part's body. Like the line without an equals sign, it gives no entry, so two
  // entries remain.
  const QList<TUpdateInfo> list = ParseUpdateAnnouncements(
      NewsDocument("", "<p>news</p>",
                   "Content-Transfer-Encoding: 7bit\r\n"
                   "\r\n"
                   "upd1=New release|5.2.0.7|123456.78|https://dl.example/x/brindle_exe.zip|17\r\n"
                   "not an announcement\r\n"
                   "upd2=ignored|https://dl.example/y/brindle_exe.zip|more\r\n"));
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].Description, "New release");
  EXPECT_EQ(list[0].Version, "5.2.0.7");
  // The fraction is cut off: 123456.78 becomes 123456.
  EXPECT_EQ(list[0].Size, 123456);
  EXPECT_EQ(list[0].URL, "https://dl.example/x/brindle_exe.zip");
  // An entry with three fields yields just the address from its middle field and leaves the
  // version empty. Five fields fill the whole record, and four, as tried next, are refused.
  EXPECT_EQ(list[1].URL, "https://dl.example/y/brindle_exe.zip");
  EXPECT_TRUE(list[1].Version.isEmpty());

  try {
    ParseUpdateAnnouncements(NewsDocument("", "x", "u=a|b|c|d\r\n"));
    ADD_FAILURE() << "four fields were accepted";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), "Invalid string format");
  }
  try {
    // The last argument drops the update part altogether. That is an error, whereas a part without
    // entries is accepted.
    ParseUpdateAnnouncements(NewsDocument("", "x", QByteArray(), false));
    ADD_FAILURE() << "a document without update part was accepted";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), "Invalid file format");
  }
}

TEST(VantixDirectDocument, TheHtmlPartAndItsPicturesComeOutOfTheMessage) {
  // The message covers a header folded over two lines, quoted-printable text and a Base64 picture.
  // In the text =3D stands for an equals sign, =C3=BC for the two UTF-8 bytes of "ü", and the
  // equals sign at the line end joins "Grü" and "sse".
  const QByteArray doc =
      "Content-Type: multipart/related;\r\n boundary=\"b1\"\r\n\r\n"
      "--b1\r\nContent-Type: text/html; charset=\"utf-8\"\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
      "<body class=3D\"light\">Gr=C3=BC=\r\nsse</body>\r\n"
      "--b1\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
      "Content-Location: https://news.example/logo.png\r\nContent-ID: <logo@x>\r\n\r\n"
      "iVBORw0=\r\n"
      "--b1--\r\n";
  const TMhtmlDocument parsed = ParseMhtml(doc);
  EXPECT_EQ(parsed.Html.trimmed(), QString::fromUtf8("<body class=\"light\">Grüsse</body>"));
  EXPECT_EQ(parsed.Resources.value("https://news.example/logo.png"),
            QByteArray::fromBase64("iVBORw0="));
  // The picture can be found by its Content-Location and also by its Content-ID, written with
  // "cid:" and without the angle brackets.
  EXPECT_TRUE(parsed.Resources.contains("cid:logo@x"));
  // Not a message at all: the text is the page.
  EXPECT_EQ(ParseMhtml("<p>plain</p>").Html, "<p>plain</p>");
  // The built-in page is a message that never expires and has its update part.
  TVantixUpdateInfoAnalyzer analyzer;
  analyzer.TryToAnalyze(BuiltInNewsPage());
  EXPECT_FALSE(analyzer.IsExpired());
  EXPECT_TRUE(ParseUpdateAnnouncements(BuiltInNewsPage()).isEmpty());
  EXPECT_TRUE(ParseMhtml(BuiltInNewsPage()).Html.contains("Kestrum Direct"));
}

TEST(VantixDirectDocument, SignaturesAreCheckedWithThePublishersKey) {
  TSigningKey key, other;
  ASSERT_EQ(key.PublicKey.size(), 32);
  const QByteArray data = "package bytes";
  // Sign returns the text of a signature file, while the check takes the raw bytes, so the Base64
  // is undone here.
  const QByteArray signature = QByteArray::fromBase64(key.Sign(data));
  EXPECT_TRUE(VerifyEd25519Signature(data, signature, key.PublicKey));
  // One added byte, another key or an empty signature each make the check fail.
  EXPECT_FALSE(VerifyEd25519Signature(data + "!", signature, key.PublicKey));
  EXPECT_FALSE(VerifyEd25519Signature(data, signature, other.PublicKey));
  EXPECT_FALSE(VerifyEd25519Signature(data, QByteArray(), key.PublicKey));
  // The built-in key is a valid key of 32 bytes.
  EXPECT_EQ(QByteArray::fromBase64(TBaseInfoDirect().UpdateSignatureKey().toLatin1()).size(), 32);
}

// --- the window over a real feed ---------------------------------------------------------

TEST_F(VantixDirectTest, ACurrentCacheIsShownWithoutADownload) {
  PutCache(NewsDocument("", "<p>Cached news</p>"));
  // The cache never expires, so this address must stay unused; a download started by mistake would
  // show in the checks below.
  Info->FeedUrl = QStringLiteral("https://127.0.0.1:1/never");
  Show(false);
  ASSERT_NE(Window(), nullptr);
  EXPECT_FALSE(Updater()->Downloading());
  EXPECT_TRUE(ShownHtml().contains("Cached news"));
  EXPECT_FALSE(Window()->Waiting());
  EXPECT_TRUE(Window()->isVisible());
  EXPECT_TRUE(Window()->sbuUpdate()->isEnabled());
  EXPECT_EQ(Info->LastUpdates, 0);
}

TEST_F(VantixDirectTest, InTheMdiStyleThePageShowsInTheMainWindowsArea) {
  TMdiArea area;
  area.resize(800, 600);
  area.show();
  ShellSettings()->SetMDIStyle(true);
  ShellSettings()->SetMDIChildState(wsNormal);
  ShellHooks().MdiArea = [&area] { return &area; };
  PutCache(NewsDocument("", "<p>Cached news</p>"));
  Show(false); // the cached page
  ASSERT_NE(Window(), nullptr);
  ASSERT_TRUE(Window()->IsMdiChild());
  EXPECT_TRUE(ShownHtml().contains("Cached news"));
  EXPECT_TRUE(Window()->isVisible());
  EXPECT_EQ(area.activeSubWindow(), Window()->SubWindow());
  ReleaseVantixDirect();
  ProcessEvents();
  // Without a cache and without a feed address only the built-in page is left to show.
  QFile::remove(CacheFile());
  Info = new TTestProductInfo; // the first ones went with their window
  Info->Folder = Dir.filePath(QStringLiteral("update"));
  Ui = new TTestUi;
  Show(false); // no feed address: the built-in page
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(ShownHtml().contains("could not be fetched"));
  EXPECT_TRUE(Window()->isVisible());
}

TEST_F(VantixDirectTest, AnExpiredCacheIsFetchedAgainAndReplaced) {
  TNewsServer server;
  ASSERT_TRUE(server.Running());
  const QByteArray fresh = NewsDocument("", "<p>Fresh news</p>");
  server.Put("feed.mht", fresh);
  Info->FeedUrl = server.Url("feed.mht");
  // The expired date alone causes the download here, since Show is called without force.
  PutCache(NewsDocument("01/01/2001", "<p>Old news</p>"));
  Show(false);
  // The download needs the event loop, which has not run since Show, so the waiting state can be
  // seen here.
  EXPECT_TRUE(Updater()->Downloading());
  EXPECT_TRUE(Window()->Waiting());
  EXPECT_FALSE(Window()->sbuUpdate()->isEnabled());
  WaitForDownloads();
  EXPECT_TRUE(ShownHtml().contains("Fresh news"))
      << Window()->StatusText()->text().toStdString() << ShownHtml().toStdString();
  // The cache receives the served bytes unchanged, headers included.
  EXPECT_EQ(ReadCache(), fresh);
  EXPECT_EQ(Info->LastUpdates, 1);
  EXPECT_TRUE(Window()->StatusText()->text().isEmpty());
  EXPECT_FALSE(Window()->ProgressBar()->isVisible());
}

TEST_F(VantixDirectTest, BrokenOrFailedDownloadsLeaveTheCacheAndShowTheReason) {
  TNewsServer server;
  ASSERT_TRUE(server.Running());
  const QByteArray cached = NewsDocument("", "<p>Cached news</p>");
  PutCache(cached);
  // The first case opens the window with force, as the cache is current and would otherwise be
  // shown without a download. The later cases press the update button of the same window.
  struct Case {
    QByteArray served; // null: nothing there
    const char *status;
    const char *shown;
  } cases[] = {
      {NewsDocument("", "<p>x</p>", QByteArray(), false), "Invalid file format", "Cached news"},
      {NewsDocument("", "<p>x</p>", "u=a|b|c|d"), "Invalid string format", "Cached news"},
      {NewsDocument("soon", "<p>x</p>"), "not a valid date", "Cached news"},
      {QByteArray(), "", "Cached news"}, // no server there
  };
  for (const Case &c : cases) {
    server.Put("feed.mht", c.served);
    // The null case points to a port where no server of the test listens, so the connection itself
    // fails.
    Info->FeedUrl =
        c.served.isNull() ? QStringLiteral("https://127.0.0.1:1/feed.mht") : server.Url("feed.mht");
    if (!Window())
      Show(true);
    else
      Window()->sbuUpdate()->click();
    WaitForDownloads();
    // The text must also be non-empty, because the last case expects "" and every text contains
    // that.
    EXPECT_TRUE(!Window()->StatusText()->text().isEmpty() &&
                Window()->StatusText()->text().contains(c.status))
        << c.status << ": " << Window()->StatusText()->text().toStdString();
    EXPECT_TRUE(ShownHtml().contains(c.shown)) << c.status;
    // A document that cannot be used must not replace the one already in the cache.
    EXPECT_EQ(ReadCache(), cached) << c.status;
  }
  EXPECT_EQ(Info->LastUpdates, 0);
}

TEST_F(VantixDirectTest, ADocumentWithoutExpiryShowsTheBuiltInPage) {
  TNewsServer server;
  ASSERT_TRUE(server.Running());
  server.Put("feed.mht", NewsDocument(QByteArray(), "<p>Undated news</p>"));
  Info->FeedUrl = server.Url("feed.mht");
  // The document arrives, but without the header it counts as expired at once, so the built-in
  // page is shown in its place.
  Show(false); // no cache: a download starts
  EXPECT_TRUE(Updater()->Downloading());
  WaitForDownloads();
  EXPECT_FALSE(ShownHtml().contains("Undated news"));
  EXPECT_TRUE(ShownHtml().contains("could not be fetched")) << ShownHtml().toStdString();
}

TEST_F(VantixDirectTest, OnlyHttpsFeedsAreFetched) {
  Settings->Appearance()->SetTheme(QStringLiteral("Dark"));
  Info->FeedUrl = QStringLiteral("http://127.0.0.1:1/feed.mht");
  Show(false);
  // The scheme is refused before any connection is tried, so no download is under way.
  EXPECT_FALSE(Updater()->Downloading());
  EXPECT_TRUE(Window()->StatusText()->text().startsWith("Only https addresses are accepted"));
  EXPECT_TRUE(ShownHtml().contains("could not be fetched"));
  Shoot(Window(), QStringLiteral("news-window-built-in-page-dark"));
}

TEST_F(VantixDirectTest, WithoutAFeedAddressThePageShowsWithoutAnError) {
  // The automatic poll of the program's own parts opens nothing.
  ShowVantixDirect(true);
  EXPECT_EQ(Window(), nullptr);
  // An address made up of blanks counts as none, even when the fetch is forced.
  Info->FeedUrl = QStringLiteral("  ");
  Show(true);
  ASSERT_NE(Window(), nullptr);
  EXPECT_FALSE(Updater()->Downloading());
  EXPECT_TRUE(Window()->StatusText()->text().isEmpty())
      << Window()->StatusText()->text().toStdString();
  EXPECT_TRUE(ShownHtml().contains("could not be fetched"));
  EXPECT_EQ(Info->LastUpdates, 0);
}

TEST_F(VantixDirectTest, CancelShowsTheCachedDocument) {
  TNewsServer server;
  ASSERT_TRUE(server.Running());
  server.Put("feed.mht", NewsDocument("", "<p>Fresh news</p>"));
  Info->FeedUrl = server.Url("feed.mht");
  PutCache(NewsDocument("", "<p>Cached news</p>"));
  // Force starts a download although the cache is current; the cached page is what Cancel falls
  // back to.
  Show(true);
  ASSERT_TRUE(Updater()->Downloading());
  // The waiting frame is started by hand so that its Cancel button is there to press.
  Window()->StartWaiting("Please wait...");
  Window()->fmWaiting()->buCancel()->click();
  EXPECT_FALSE(Window()->Waiting());
  EXPECT_FALSE(Updater()->Downloading());
  QTest::qWait(500); // the stopped download's callback never comes
  ProcessEvents();
  EXPECT_TRUE(ShownHtml().contains("Cached news"));
  EXPECT_EQ(Info->LastUpdates, 0);
}

TEST_F(VantixDirectTest, ASignedNewerPackageIsOfferedAndABadOneDeleted) {
  TNewsServer server;
  ASSERT_TRUE(server.Running());
  TSigningKey publisher, stranger;
  const QByteArray bytes = "PK\x03\x04 the new program";
  server.Put("brindle_exe.zip", bytes);
  // The file exists under the other name too, so only its name can keep the first announcement
  // from being offered.
  server.Put("other.zip", bytes);
  server.Put("feed.mht", NewsDocument("", "<p>news</p>",
                                      // Neither the wrong file name nor an older version asks.
                                      "a=Other|6.0.0.0|10|" + server.Url("other.zip").toUtf8() +
                                          "|1\r\n"
                                          "b=Old|4.9.0.0|10|" +
                                          server.Url("brindle_exe.zip").toUtf8() +
                                          "|1\r\n"
                                          "c=New|5.1.0.3|10|" +
                                          server.Url("brindle_exe.zip").toUtf8() + "|1\r\n"));
  // A copy serves as the pattern for a new object in each round. The fixture's own two objects
  // have not been handed over yet, so they are deleted here.
  TTestProductInfo base = *Info;
  base.Key = publisher.PublicKey;
  base.FeedUrl = server.Url("feed.mht");
  delete Info;
  delete Ui;
  const QString package = base.Folder + QStringLiteral("/Upgrade.zip");
  struct Case {
    QByteArray signature; // null: none served
    bool offered;
  } cases[] = {{publisher.Sign(bytes), true}, {stranger.Sign(bytes), false}, {QByteArray(), false}};
  for (const Case &c : cases) {
    // The signature is looked for beside the package under its name with ".sig" added; removing
    // the last round's file makes the null case a real absence.
    server.Remove("brindle_exe.zip.sig");
    if (!c.signature.isNull())
      server.Put("brindle_exe.zip.sig", c.signature);
    ReleaseVantixDirect();
    ProcessEvents();
    // A fresh round: the question comes from the downloaded document alone.
    QFile::remove(CacheFile());
    Info = new TTestProductInfo(base);
    Ui = new TTestUi;
    TTestUi *ui = Ui;
    Show(true);
    WaitForDownloads();
    EXPECT_TRUE(Window()->StatusText()->text().isEmpty() || !c.offered)
        << Window()->StatusText()->text().toStdString();
    // The question comes in all three rounds, as the signature is judged only after the package
    // has been fetched.
    EXPECT_EQ(
        ui->Questions,
        QStringList{"New 5.1.0.3 version of the program is available. Do you want to upgrade?"});
    if (c.offered) {
      EXPECT_EQ(ui->Offers, QStringList{package + " https://download.example/"});
      QFile file(package);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.readAll(), bytes);
      // The mask keeps the read bits of group and others; zero means that only the owner can read
      // the package. The folder is tested in the same way.
      EXPECT_EQ((file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)).toInt(),
                0);
      EXPECT_EQ((QFileInfo(base.Folder).permissions() &
                 (QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup))
                    .toInt(),
                0);
      file.close();
      // Removed so that the following rounds, which expect no package, do not find this one.
      QFile::remove(package);
    } else {
      EXPECT_TRUE(ui->Offers.isEmpty());
      EXPECT_FALSE(QFile::exists(package));
      // A foreign signature and a missing one end alike: no offer, no package left behind and this
      // reason in the status line.
      EXPECT_TRUE(Window()->StatusText()->text().contains("valid signature"))
          << Window()->StatusText()->text().toStdString();
    }
  }
}

TEST_F(VantixDirectTest, TheWindowFollowsTheThemeAndShowsProgress) {
  Settings->Appearance()->SetTheme(QStringLiteral("Dark"));
  PutCache(NewsDocument("", "<body class=\"light\"><p>Themed news</p></body>"));
  Show(false);
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(Window()->IsDarkTheme());
  // The updater prepares one file and the window shows its own copy, in which the body's class is
  // set to match the theme.
  const QString shown = Window()->ContentFileName();
  const QString prepared = Updater()->GetTempFileName();
  EXPECT_NE(shown, prepared);
  EXPECT_FALSE(QFile::exists(prepared)); // the copy replaced it
  QFile file(shown);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("<body class=\"dark\">"));
  file.close();
  Shoot(Window(), QStringLiteral("news-window-dark-theme"));

  // Back to light: the page is shown again from a light copy.
  Settings->Appearance()->SetTheme(QStringLiteral("Light"));
  Window()->ApplyActiveScheme(Window());
  EXPECT_FALSE(Window()->IsDarkTheme());
  const QString lightFile = Window()->ContentFileName();
  QFile light(lightFile);
  ASSERT_TRUE(light.open(QIODevice::ReadOnly));
  EXPECT_TRUE(light.readAll().contains("<body class=\"light\">"));

  // An unknown size still gives the bar a range.
  Window()->ShowProgress(1000, 0);
  EXPECT_TRUE(Window()->ProgressBar()->isVisible());
  EXPECT_EQ(Window()->ProgressBar()->maximum(), 5000000);
  Window()->ShowProgress(6000000, 0);
  EXPECT_EQ(Window()->ProgressBar()->maximum(), 6050000);
  Window()->ShowProgress(10, 400);
  EXPECT_EQ(Window()->ProgressBar()->maximum(), 400);
  Shoot(Window(), QStringLiteral("news-window"));

  // The poll settings go to the settings; the interval only while polling.
  Window()->chAutoPoll()->setChecked(false);
  EXPECT_FALSE(Settings->InfoDirect()->AutoPoll());
  EXPECT_FALSE(Window()->edPollInterval()->isEnabled());
  Window()->chAutoPoll()->setChecked(true);
  // The new interval reaches the settings as soon as the value changes, with no confirmation.
  Window()->edPollInterval()->setValue(12);
  EXPECT_EQ(Settings->InfoDirect()->PollInterval(), 12);

  // Closing frees the window and the whole graph.
  Window()->close();
  // The window and its objects are gone only after the events have run; the copies made for both
  // themes must have been deleted too.
  ProcessEvents();
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(CurrentVantixDirectController(), nullptr);
  EXPECT_FALSE(QFile::exists(shown));
  EXPECT_FALSE(QFile::exists(lightFile));
}

// --- online detection --------------------------------------------------------------------

TEST(VantixNetDetector, AnErrorOfTheChangeHandlerGoesToTheApplicationsHandler) {
  TNetDetector detector;
  detector.AddressSource = [] { return QStringLiteral("192.168.4.20"); };
  detector.OnChanged = [] { throw Exception(QStringLiteral("update check failed")); };
  QStringList shown;
  // The error arrives as an exception_ptr, so it is thrown again here to read its message. The
  // sender shows that the detector itself reported it.
  SetApplicationExceptionHandler([&](QObject *sender, std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const Exception &e) {
      shown << QStringLiteral("%1: %2").arg(sender == &detector ? "detector" : "other",
                                            e.Message());
    }
  });
  // Tick must not let the error out, since its caller would have no use for it; the detector still
  // counts as online afterwards.
  EXPECT_NO_THROW(detector.Tick());
  // The handler refers to local variables, so it is removed before they go out of scope.
  SetApplicationExceptionHandler(nullptr);
  EXPECT_EQ(shown.join('\n').toStdString(), "detector: update check failed");
  EXPECT_TRUE(detector.Online());
}

TEST(VantixNetDetector, OnlyBecomingOnlineOrARequestNotifies) {
  TNetDetector detector;
  QString address;
  int notified = 0;
  detector.AddressSource = [&address] { return address; };
  detector.OnChanged = [&notified] { ++notified; };
  detector.Tick();
  EXPECT_FALSE(detector.Online());
  EXPECT_EQ(notified, 0);
  address = "192.168.4.20";
  detector.Tick();
  EXPECT_TRUE(detector.Online());
  EXPECT_EQ(detector.IP(), "192.168.4.20");
  // The address has not changed, so the count stays at 1.
  detector.Tick();
  EXPECT_EQ(notified, 1);
  // Asks for a notification at the next tick even though the state stays online, which raises the
  // count to 2.
  detector.RunNextTime();
  detector.Tick();
  EXPECT_EQ(notified, 2);
  // Going offline is silent; only the return with another address makes the third notification.
  address.clear();
  detector.Tick();
  address = "10.0.0.1";
  detector.Tick();
  EXPECT_EQ(notified, 3);
  // The real detection never calls loopback online.
  const QString real = TNetDetector::DetectAddress();
  // On a machine without a network the address may be empty, which passes both checks.
  EXPECT_FALSE(real.startsWith("127.")) << real.toStdString();
  EXPECT_NE(real, "::1");
}
