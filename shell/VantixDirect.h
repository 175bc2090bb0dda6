#pragma once

// The news and update feed: the news document is fetched from the server
// kind's feed address, kept in a cache file, shown in the news window, and
// the update announcements it carries are offered to the user. Packages are
// never run: a downloaded package is checked against the publisher's
// signature and offered as a file in a private folder with the download page.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class TfmVantixDirect;

// One announcement of the update part of a news document.
struct TUpdateInfo {
  QString Version;
  int Size = 0;
  QString URL;
  QString Description;
};

// The marker that starts the update part of a news document.
inline constexpr char kUpdatePartType[] = "Content-Type: application/x-kestrum-update";
// The document header that holds the expiry date.
inline constexpr char kExpiryHeader[] = "X-Kestrum-Content-Expire:";

// Reads the expiry date of a news document.
class TVantixUpdateInfoAnalyzer {
public:
  // An empty value never expires, a missing header is expired; a value that
  // is no date ("dd/mm/yyyy" or "dd mmm yyyy") raises Exception.
  void TryToAnalyze(const QByteArray &document);
  bool IsExpired(const QDateTime &now = QDateTime::currentDateTime()) const;
  // Invalid for a document that counts as expired.
  QDateTime ExpirationDate() const { return FExpirationDate; }

private:
  QDateTime FExpirationDate;
};

// The announcements of a document's update part in document order. Raises
// "Invalid file format" without an update part and "Invalid string format"
// for an announcement with neither three nor five fields.
QList<TUpdateInfo> ParseUpdateAnnouncements(const QByteArray &document);

// The document with its body class switched to the theme: "light" to "dark"
// or back, looked for in the first 2048 bytes only.
QByteArray SwitchBodyTheme(const QByteArray &document, bool dark);

// The HTML part of an MHTML document and the parts it refers to, by their
// Content-Location and "cid:" Content-ID. A document that is no multipart
// message is taken as HTML as it stands.
struct TMhtmlDocument {
  QString Html;
  QHash<QString, QByteArray> Resources;
};
TMhtmlDocument ParseMhtml(const QByteArray &document);

// What the program knows of itself for the feed.
class IProductInfo {
public:
  virtual ~IProductInfo() = default;
  virtual qint64 GetFileVersionAsInt() = 0;
  virtual QString GetUpdateFileName() = 0;
  // The per-user private folder that receives update packages.
  virtual QString GetAppDataFolder() = 0;
  virtual QString GetUpdateURL() = 0;
  virtual QString GetDownloadPageURL() = 0;
  virtual QString GetAppFileName() = 0;
  // The publisher's public key (32 bytes), empty when the setting is broken.
  virtual QByteArray GetUpdateKey() = 0;
  virtual void UpdateLastUpdate() = 0;
};

// The program's own answers: the server kind, the settings, the version.
class TVantixDirectProductInfo : public IProductInfo {
public:
  qint64 GetFileVersionAsInt() override;
  QString GetUpdateFileName() override;
  QString GetAppDataFolder() override;
  QString GetUpdateURL() override;
  QString GetDownloadPageURL() override;
  QString GetAppFileName() override;
  QByteArray GetUpdateKey() override;
  void UpdateLastUpdate() override;
};

// The questions and messages of the feed.
class IUiOperations {
public:
  virtual ~IUiOperations() = default;
  virtual bool YesNoDialog(const QString &question) = 0;
  // A verified package is ready: its folder and the download page are offered.
  virtual void OfferPackage(const QString &packageFile, const QString &downloadPage) = 0;
};

class TVantixDirectUiOperations : public IUiOperations {
public:
  bool YesNoDialog(const QString &question) override;
  void OfferPackage(const QString &packageFile, const QString &downloadPage) override;
};

// The cache file "ntuserdirect_<program>.dat" with the last news document,
// in the first folder where it can be opened.
class TFileStreamProvider {
public:
  // Folders in order; empty: the home, roaming, local data and documents folders.
  explicit TFileStreamProvider(const QString &appFileName, QStringList folders = {});
  QString FileName() const;
  // The cached document; empty when there is none.
  QByteArray Read() const;
  // Replaces the cached document; raises Exception when no folder takes it.
  void Write(const QByteArray &document) const;

private:
  QString FBaseName;
  QStringList FFolders;
};

// One GET on a thread of its own. The callback runs on the thread of the
// getter with the bytes, the error text (empty on success) and whether the
// download was cancelled; progress reaches the progress handler likewise.
class TVantixDirectAsyncGetter : public QObject {
  Q_OBJECT
public:
  using TCallback =
      std::function<void(const QByteArray &buffer, const QString &error, bool cancelled)>;
  explicit TVantixDirectAsyncGetter(QObject *parent = nullptr);
  ~TVantixDirectAsyncGetter() override;

  // Stops a running download first (without its callback).
  void InetGetAsync(const QString &url, TCallback callback);
  // Stops the running download; its callback does not run.
  void Cancel();
  bool Running() const { return FThread != nullptr; }

  std::function<void(qint64 received, qint64 total)> OnProgress;

private:
  QPointer<QThread> FThread;
  TCallback FCallback;
  bool FCancelled = false;
};

// Reads the update announcements of a document, asks, downloads the package
// and its signature and checks them.
class TProductUpgrader : public QObject {
  Q_OBJECT
public:
  TProductUpgrader(IProductInfo *productInfo, IUiOperations *uiOperations,
                   QObject *parent = nullptr);
  // Raises like ParseUpdateAnnouncements; a download starts at most once.
  void TryToUpgrade(const QByteArray &document);
  TVantixDirectAsyncGetter *Getter() const { return FAsyncGetter; }

  std::function<void(const QString &message)> OnError;
  std::function<void(bool needClose)> OnAfterUpgrade;

  // Checks a saved package against the signature; a package that fails is
  // deleted and reported. Then the package is offered.
  void PackageSaved(const QString &fileName, const QByteArray &signature);

private:
  void Download(const TUpdateInfo &info);

  IProductInfo *FProductInfo;
  IUiOperations *FUiOperations;
  TVantixDirectAsyncGetter *FAsyncGetter;
};

// Fetches and prepares the news document.
class TVantixDirectUpdater : public QObject {
  Q_OBJECT
public:
  TVantixDirectUpdater(std::unique_ptr<IProductInfo> productInfo,
                       std::unique_ptr<IUiOperations> uiOperations,
                       std::unique_ptr<TFileStreamProvider> streamProvider,
                       QObject *parent = nullptr);
  ~TVantixDirectUpdater() override;

  void Update();
  void Cancel();
  bool ForceUpdate() const { return FForceUpdate; }
  void SetForceUpdate(bool value) { FForceUpdate = value; }
  // The prepared document last shown.
  QString GetTempFileName() const { return FTempFileName; }
  bool Downloading() const { return FAsyncGetter->Running(); }
  TVantixDirectAsyncGetter *Getter() const { return FAsyncGetter; }
  TProductUpgrader *Upgrader() const { return FProductUpgrader; }
  TFileStreamProvider *StreamProvider() const { return FStreamProvider.get(); }

  std::function<void(const QString &fileName)> OnAfterUpdate;
  std::function<void(bool needClose)> OnAfterUpgrade;
  std::function<void(const QString &message)> OnError;

private:
  void StartDownload();
  void DownloadFinished(const QByteArray &buffer, const QString &error, bool cancelled);
  // Prepares a document for the window: the built-in page when it is expired.
  void Process(const QByteArray &document);
  // The cached document, or the built-in page when that fails too.
  void ProcessCached();

  std::unique_ptr<IProductInfo> FProductInfo;
  std::unique_ptr<IUiOperations> FUiOps;
  std::unique_ptr<TFileStreamProvider> FStreamProvider;
  TVantixUpdateInfoAnalyzer FAnalyzer;
  TVantixDirectAsyncGetter *FAsyncGetter;
  TProductUpgrader *FProductUpgrader;
  QString FTempFileName;
  bool FForceUpdate = false;
};

// The built-in page, shown while no valid news document is at hand.
QByteArray BuiltInNewsPage();

// Binds the updater to the news window.
class TVantixDirectController : public QObject {
  Q_OBJECT
public:
  explicit TVantixDirectController(std::unique_ptr<TVantixDirectUpdater> updater,
                                   QObject *parent = nullptr);
  ~TVantixDirectController() override;

  void SetAutoPoll(bool value);
  void SetPollInterval(int days);
  void NavigateBack();
  void NavigateForward();
  void Update();
  void Cancel();
  // The window is closing: it goes, and with it this controller.
  void FormClosed();
  // The window is no longer this controller's to free.
  void ReleaseForm();
  TfmVantixDirect *Form() const;
  TVantixDirectUpdater *Updater() const { return FUpdater.get(); }

private:
  void ShowDocument(const QString &fileName);
  void ShowError(const QString &message);
  void EnsureForm();

  QPointer<TfmVantixDirect> FForm;
  std::unique_ptr<TVantixDirectUpdater> FUpdater;
  bool FNeedDestroyFormOnFree = true;
  bool FDestroying = false;
};

// Shows the news window: an existing one updates, otherwise the object
// graph is built with the program's own parts. Without a feed address the
// automatic poll (forceDownload) opens nothing.
void ShowVantixDirect(bool forceDownload);
// The same with given parts (the tests' feed and answers).
void ShowVantixDirect(bool forceDownload, std::unique_ptr<IProductInfo> productInfo,
                      std::unique_ptr<IUiOperations> uiOperations,
                      std::unique_ptr<TFileStreamProvider> streamProvider);
TVantixDirectController *CurrentVantixDirectController();
// Frees the current controller and its window.
void ReleaseVantixDirect();

// Online detection for the automatic poll: the computer counts as online
// while an interface other than loopback is up and has an address.
class TNetDetector : public QObject {
  Q_OBJECT
public:
  explicit TNetDetector(QObject *parent = nullptr);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  int DispatchInterval() const { return FDispatchInterval; }
  void SetDispatchInterval(int milliseconds);
  bool Online() const { return FOnline; }
  QString IP() const { return FIP; }
  // Raises OnChanged at the next tick whatever the state.
  void RunNextTime() { FRunNextTime = true; }
  // One tick, as the timer runs it; an error of the tick goes to the
  // application's exception handler.
  void Tick();
  // The address of the first interface that is up and not loopback; empty
  // when there is none.
  static QString DetectAddress();

  std::function<void()> OnChanged;
  // The tests' stand-in for DetectAddress.
  std::function<QString()> AddressSource;

private:
  void Restart();

  QTimer FTimer;
  bool FEnabled = false;
  int FDispatchInterval = 1000;
  bool FOnline = false;
  QString FIP;
  bool FRunNextTime = false;
};
