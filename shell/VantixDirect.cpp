/*
 * Fetches a news page over https, keeps a copy in a cache file, shows it in a window and, when the
 * page announces a newer program version, offers, downloads and checks the update package. The
 * controller ties the updater's callbacks to the window; the updater chooses between download,
 * cached copy and built-in page, and passes the result through Process, which also hands it to the
 * upgrader. Requests run on worker threads, while their callbacks arrive on the getter's own
 * thread. One controller at a time is the current one, and closing the window ends it. A separate
 * timer class reports when the machine comes online.
 */
#include "shell/VantixDirect.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "appcore/EnvironmentOptions.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/storage/VersionRegUtils.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PackageSignature.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SaveFiles.h"
#include "platform/rtl/SysUtils.h"
#include "shell/VantixDirectF.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

namespace {

QString Msg(const char *key, const char *text) {
  return GetMessageString(QLatin1String(key), QLatin1String(text));
}

QString MsgFmt(const char *key, const char *text, const QString &argument) {
  return GetMessageStringFmt(QLatin1String(key), QLatin1String(text), {argument});
}

// Demands a host as well as the scheme, so "https:setup.zip" is refused although its scheme fits.
// An empty address is not a valid QUrl and is refused too.
bool IsHttpsUrl(const QString &url) {
  const QUrl parsed(url);
  return parsed.isValid() &&
         parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
         !parsed.host().isEmpty();
}

// A new private file in the temporary folder holding the data.
QString WriteTempDocument(const QByteArray &data) {
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/vantixdirect_XXXXXX.mht"));
  // The file must outlive this object because the window loads it by name later. The caller
  // therefore owns it: Process removes the previous file and the updater's destructor the last
  // one.
  file.setAutoRemove(false);
  if (!file.open() || file.write(data) != data.size()) {
    file.remove();
    throw Exception(MsgFmt("sCannotWriteFile", "Cannot write the file '%s'.", file.fileName()));
  }
  return file.fileName();
}

} // namespace

// --- the document ------------------------------------------------------------------------

void TVantixUpdateInfoAnalyzer::TryToAnalyze(const QByteArray &document) {
  // Cleared first, so that a document without the header, or one whose date makes this method
  // throw, leaves an invalid date, which IsExpired counts as expired.
  FExpirationDate = QDateTime();
  const qsizetype at = document.indexOf(kExpiryHeader);
  if (at < 0)
    return;
  // sizeof counts the terminating zero of the header literal, hence the 1 taken off; the value
  // starts right behind the header text.
  qsizetype start = at + qsizetype(sizeof(kExpiryHeader) - 1);
  qsizetype end = start;
  while (end < document.size() && document.at(end) != '\r' && document.at(end) != '\n')
    ++end;
  const QString value = QString::fromLatin1(document.mid(start, end - start)).trimmed();
  if (value.isEmpty()) {
    // A header that is present but empty means the document never expires, unlike a missing
    // header, which means it is expired at once.
    FExpirationDate = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59));
    return;
  }
  // The day comes first: "3/4/2030" is 3 April 2030. Failing that, the C locale reads English
  // month names such as "3 Apr 2030", whatever language the user has set.
  QDate date = QDate::fromString(value, QStringLiteral("d/M/yyyy"));
  if (!date.isValid())
    date = QLocale::c().toDate(value, QStringLiteral("d MMM yyyy"));
  if (!date.isValid())
    throw EConvertError(GetMessageStringFmt(QStringLiteral("SInvalidDate"),
                                            QStringLiteral("'%s' is not a valid date"), {value}));
  // The date counts from its first moment, so a document dated 3 April 2030 is already expired at
  // 9:00 on that day.
  FExpirationDate = QDateTime(date, QTime(0, 0));
}

bool TVantixUpdateInfoAnalyzer::IsExpired(const QDateTime &now) const {
  return !FExpirationDate.isValid() || FExpirationDate < now;
}

// Reads announcement lines from the marker to the end of the document and throws when the marker
// is missing, so a caller can tell a wrong document from one with nothing to announce. An empty
// list is a valid result.
QList<TUpdateInfo> ParseUpdateAnnouncements(const QByteArray &document) {
  const qsizetype at = document.indexOf(kUpdatePartType);
  if (at < 0)
    throw Exception(Msg("sInvalidFileFormat", "Invalid file format"));
  // A line needs "=" and at least three filled fields parted by "|". The pattern only filters; the
  // fields are then cut at the first "=" of the line.
  static const QRegularExpression announcement(
      QStringLiteral("=([^\\|]+)\\|([^\\|]+)\\|([^\\|]+)(?:\\|([^\\|]+)\\|([^\\|]+))?"));
  QList<TUpdateInfo> result;
  const QString part = QString::fromLatin1(document.mid(at));
  for (const QString &raw : part.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.contains(QLatin1String("------=")) ||
        line.contains(QLatin1String("----=")) ||
        line.contains(QLatin1String("Content-"), Qt::CaseInsensitive))
      continue;
    if (!announcement.match(line).hasMatch())
      continue;
    const QStringList fields = line.mid(line.indexOf(QLatin1Char('=')) + 1).split(QLatin1Char('|'));
    TUpdateInfo info;
    if (fields.size() == 5) {
      info.Description = fields[0];
      info.Version = fields[1].trimmed();
      info.Size = fields[2].section(QLatin1Char('.'), 0, 0).trimmed().toInt();
      info.URL = fields[3].trimmed();
    } else if (fields.size() == 3) {
      info.URL = fields[1].trimmed();
    } else {
      throw Exception(Msg("sInvalidStringFormat", "Invalid string format"));
    }
    result << info;
  }
  return result;
}

QByteArray SwitchBodyTheme(const QByteArray &document, bool dark) {
  const QByteArray from = dark ? "<body class=\"light\">" : "<body class=\"dark\">";
  const QByteArray to = dark ? "<body class=\"dark\">" : "<body class=\"light\">";
  // Only the first 2048 bytes are searched, so the same text further down in the content stays as
  // it is. The tail is taken from the original at the same offset, so nothing is lost although the
  // two tags differ in length by one byte.
  QByteArray head = document.left(2048);
  head.replace(from, to);
  return head + document.mid(2048);
}

namespace {

// Header lines up to the first empty line, folded lines joined; names lower case.
QHash<QByteArray, QByteArray> ReadHeaders(const QByteArray &text, qsizetype &bodyStart) {
  QHash<QByteArray, QByteArray> headers;
  QByteArray last;
  qsizetype pos = 0;
  while (pos < text.size()) {
    qsizetype end = text.indexOf('\n', pos);
    if (end < 0)
      end = text.size();
    QByteArray line = text.mid(pos, end - pos);
    if (line.endsWith('\r'))
      line.chop(1);
    pos = end + 1;
    if (line.isEmpty())
      break;
    // A line starting with a blank or tab continues the header before it: "Content-Type:
    // multipart/related;" followed by an indented boundary="x" becomes one value, which
    // HeaderParameter can then split. A repeated header name overwrites the earlier value.
    if ((line.startsWith(' ') || line.startsWith('\t')) && !last.isEmpty()) {
      headers[last] += ' ' + line.trimmed();
      continue;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
      continue;
    last = line.left(colon).trimmed().toLower();
    headers[last] = line.mid(colon + 1).trimmed();
  }
  // When the last line has no line break, pos ends one past the text; the limit keeps the body
  // offset inside it. Without an empty line the whole text counts as headers and the body is
  // empty.
  bodyStart = qMin(pos, text.size());
  return headers;
}

// A parameter of a header value ("boundary", "charset"), quotes removed.
QByteArray HeaderParameter(const QByteArray &value, const QByteArray &name) {
  // The name must be passed in lower case, since only the piece is lowered for the comparison. The
  // value keeps its case, which matters for a boundary that is searched byte for byte. A missing
  // parameter gives an empty array.
  for (QByteArray piece : value.split(';')) {
    piece = piece.trimmed();
    if (piece.toLower().startsWith(name + '=')) {
      QByteArray result = piece.mid(name.size() + 1).trimmed();
      if (result.size() >= 2 && result.startsWith('"') && result.endsWith('"'))
        result = result.mid(1, result.size() - 2);
      return result;
    }
  }
  return QByteArray();
}

// Works on bytes and leaves the character set to DecodeText: "=C3=A9" becomes two bytes that form
// one letter only once they are read as UTF-8.
QByteArray DecodeQuotedPrintable(const QByteArray &data) {
  QByteArray out;
  out.reserve(data.size());
  for (qsizetype i = 0; i < data.size(); ++i) {
    const char c = data.at(i);
    if (c != '=') {
      out.append(c);
      continue;
    }
    if (i + 1 < data.size() && (data.at(i + 1) == '\r' || data.at(i + 1) == '\n')) {
      // "=" at the end of a line is a soft break and vanishes together with the break. Two bytes
      // are skipped for CR LF and one for a single CR or LF; the loop's own step passes the "=".
      i += data.at(i + 1) == '\r' && i + 2 < data.size() && data.at(i + 2) == '\n' ? 2 : 1;
      continue;
    }
    bool ok = false;
    const int value = data.mid(i + 1, 2).toInt(&ok, 16);
    // Both hex digits must be there: "=3D" gives "=", while "=3" at the end of the data or "=zz"
    // keeps its "=" and the following characters are copied as they stand.
    if (ok && i + 2 < data.size()) {
      out.append(char(value));
      i += 2;
    } else {
      out.append(c);
    }
  }
  return out;
}

// Falls back to UTF-8 both when no charset is named and when Qt has no decoder for the named one,
// so the text is still returned.
QString DecodeText(const QByteArray &data, const QByteArray &charset) {
  if (charset.isEmpty())
    return QString::fromUtf8(data);
  QStringDecoder decoder(charset.constData());
  return decoder.isValid() ? QString(decoder(data)) : QString::fromUtf8(data);
}

} // namespace

// Splits the document at its boundary, decodes the parts and files them under the names by which
// the HTML refers to them. It does not throw on malformed input; what is missing simply stays
// empty in the result.
TMhtmlDocument ParseMhtml(const QByteArray &document) {
  TMhtmlDocument result;
  qsizetype bodyStart = 0;
  const QHash<QByteArray, QByteArray> headers = ReadHeaders(document, bodyStart);
  const QByteArray type = headers.value("content-type");
  const QByteArray boundary = HeaderParameter(type, "boundary");
  // Anything that is not multipart, or that names no boundary, is taken as plain HTML in UTF-8,
  // including any header lines it has.
  if (!type.toLower().startsWith("multipart/") || boundary.isEmpty()) {
    result.Html = QString::fromUtf8(document);
    return result;
  }
  const QByteArray delimiter = "--" + boundary;
  qsizetype pos = document.indexOf(delimiter, bodyStart);
  while (pos >= 0) {
    pos += delimiter.size();
    // The boundary followed by "--" closes the document; whatever comes after it is not read.
    if (document.mid(pos, 2) == "--")
      break;
    const qsizetype next = document.indexOf(delimiter, pos);
    QByteArray part = document.mid(pos, next < 0 ? -1 : next - pos);
    // The line break after the boundary belongs to the delimiter. Left in place, it would look to
    // ReadHeaders like the empty line that ends the headers, and the part would lose its type and
    // encoding.
    while (part.startsWith('\r') || part.startsWith('\n'))
      part.remove(0, 1);
    qsizetype partBody = 0;
    const QHash<QByteArray, QByteArray> partHeaders = ReadHeaders(part, partBody);
    QByteArray body = part.mid(partBody);
    const QByteArray encoding = partHeaders.value("content-transfer-encoding").toLower();
    if (encoding == "base64")
      body = QByteArray::fromBase64(body);
    else if (encoding == "quoted-printable")
      body = DecodeQuotedPrintable(body);
    const QByteArray partType = partHeaders.value("content-type");
    // The first HTML part that yields text becomes the page; later ones can still be found as
    // resources by their location or id.
    if (result.Html.isEmpty() && partType.toLower().startsWith("text/html"))
      result.Html = DecodeText(body, HeaderParameter(partType, "charset"));
    if (const QByteArray location = partHeaders.value("content-location"); !location.isEmpty())
      result.Resources.insert(QString::fromUtf8(location), body);
    // HTML refers to such a part as "cid:img1" while the header says "<img1>", so the angle
    // brackets are dropped and the prefix added. A part with both headers is filed under both
    // names.
    if (QByteArray id = partHeaders.value("content-id"); !id.isEmpty()) {
      if (id.startsWith('<') && id.endsWith('>'))
        id = id.mid(1, id.size() - 2);
      result.Resources.insert(QStringLiteral("cid:") + QString::fromUtf8(id), body);
    }
    pos = next;
  }
  return result;
}

// Read from the Qt resources; an empty array is returned when the resource cannot be opened.
QByteArray BuiltInNewsPage() {
  QFile file(QStringLiteral(":/VantixDirect"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// --- the program's parts -----------------------------------------------------------------

qint64 TVantixDirectProductInfo::GetFileVersionAsInt() {
  return TBaseAppSettings::VersionToNumber(GetAppFileVersion());
}

QString TVantixDirectProductInfo::GetUpdateFileName() {
  TBaseServer *server = GetServerKind();
  return server ? server->GetUpdateFileName() : QString();
}

QString TVantixDirectProductInfo::GetAppDataFolder() {
  // The user's own data folder: no other local user can swap a package there.
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
         GetAppFileName() + QStringLiteral("/update");
}

QString TVantixDirectProductInfo::GetUpdateURL() {
  TBaseServer *server = GetServerKind();
  return server ? server->GetVantixDirectURL() : QString();
}

QString TVantixDirectProductInfo::GetDownloadPageURL() {
  TBaseServer *server = GetServerKind();
  return server ? server->GetProductDownloadURL() : QString();
}

// This name also goes into the cache file's name and the update folder's path, so a change to it
// makes the program look in other places.
QString TVantixDirectProductInfo::GetAppFileName() {
  TBaseServer *server = GetServerKind();
  const QString name = server ? server->GetAppFileName() : QString();
  return name.isEmpty() ? QStringLiteral("Tessaly") : name;
}

// The key is stored as base64 text and returned as raw bytes for the signature check. Without
// application settings, a default TBaseInfoDirect supplies it.
QByteArray TVantixDirectProductInfo::GetUpdateKey() {
  TBaseAppSettings *settings = GetAppSettings();
  const QString key = settings ? settings->InfoDirect()->UpdateSignatureKey()
                               : TBaseInfoDirect().UpdateSignatureKey();
  return QByteArray::fromBase64(key.toLatin1());
}

void TVantixDirectProductInfo::UpdateLastUpdate() {
  if (TBaseAppSettings *settings = GetAppSettings())
    settings->InfoDirect()->SetLastUpdate(Now());
}

bool TVantixDirectUiOperations::YesNoDialog(const QString &question) {
  return ConfirmYesNo(question);
}

// Only opens a folder or a web page; nothing is installed from here. The call returns after the
// user has closed the box, and closing it without choosing either button does nothing more.
void TVantixDirectUiOperations::OfferPackage(const QString &packageFile,
                                             const QString &downloadPage) {
  QMessageBox box(QMessageBox::Information, Msg("sUpdateReady", "Update"),
                  MsgFmt("sUpdatePackageReady",
                         "The update package has been downloaded and its signature checked:\r\n"
                         "%s\r\nInstall it, or get the new version from the download page.",
                         QDir::toNativeSeparators(packageFile)),
                  QMessageBox::Close);
  QPushButton *folder = box.addButton(Msg("sOpenFolder", "Open Folder"), QMessageBox::ActionRole);
  QPushButton *page = box.addButton(Msg("sDownloadPage", "Download Page"), QMessageBox::ActionRole);
  page->setEnabled(!downloadPage.isEmpty());
  box.exec();
  if (box.clickedButton() == folder)
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(packageFile).absolutePath()));
  else if (box.clickedButton() == page)
    QDesktopServices::openUrl(QUrl(downloadPage));
}

// --- the cache file ----------------------------------------------------------------------

TFileStreamProvider::TFileStreamProvider(const QString &appFileName, QStringList folders)
    : FBaseName(QStringLiteral("ntuserdirect_") + appFileName + QStringLiteral(".dat")),
      FFolders(std::move(folders)) {
  // Folders passed in replace the standard ones entirely; their order is the order of search in
  // FileName.
  if (FFolders.isEmpty())
    for (QStandardPaths::StandardLocation location :
         {QStandardPaths::HomeLocation, QStandardPaths::GenericConfigLocation,
          QStandardPaths::GenericDataLocation, QStandardPaths::DocumentsLocation})
      FFolders << QStandardPaths::writableLocation(location);
}

// Evaluated anew on each call, so a cache file that already exists keeps being used where it is,
// even if an earlier folder in the list becomes writable later. An empty result means that no
// folder will do.
QString TFileStreamProvider::FileName() const {
  // The first folder that holds the file, else the first that can take it.
  for (const QString &folder : FFolders)
    if (QFileInfo::exists(folder + QLatin1Char('/') + FBaseName))
      return folder + QLatin1Char('/') + FBaseName;
  for (const QString &folder : FFolders)
    if (QFileInfo(folder).isDir() && QFileInfo(folder).isWritable())
      return folder + QLatin1Char('/') + FBaseName;
  return QString();
}

// No cache and an unreadable cache both give an empty array. The analyzer finds no expiry header
// in it and calls it expired, which makes Update download.
QByteArray TFileStreamProvider::Read() const {
  QFile file(FileName());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QSaveFile writes beside the target and replaces it only on commit, so a failed write leaves the
// earlier cache file intact. The throw also covers the case that FileName found no folder.
void TFileStreamProvider::Write(const QByteArray &document) const {
  const QString name = FileName();
  QSaveFile file(name);
  if (name.isEmpty() || !file.open(QIODevice::WriteOnly) ||
      file.write(document) != document.size() || !CommitSaveFile(file))
    throw Exception(MsgFmt("sCannotWriteFile", "Cannot write the file '%s'.", name));
}

// --- the download thread -----------------------------------------------------------------

namespace {

// A GET on its own thread. The getter frees it when it has taken the
// result; a thread the getter let go of frees itself when done.
class TInetGetThread : public QThread {
public:
  explicit TInetGetThread(const QString &url) : FUrl(url) {}
  // Called on the starting thread by a getter that no longer wants the result. Progress calls
  // already posted may still arrive, but find FProgress empty.
  void LetGo() {
    FProgress = nullptr;
    FCancel = true;
    // Connected before isFinished is asked, so a thread ending between the two lines is not
    // missed. Should both paths apply, the second deleteLater does no harm.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    if (isFinished())
      deleteLater();
  }
  std::atomic<bool> FCancel{false};
  QByteArray FBuffer;
  QString FErrorMessage;
  // Runs on the thread that made this object; set and cleared there only.
  std::function<void(qint64 received, qint64 total)> FProgress;

protected:
  // FBuffer and FErrorMessage need no lock: this thread writes them, and the getter reads them
  // only after the finished signal.
  void run() override {
    FBuffer.clear();
    FErrorMessage.clear();
    // Progress is posted to this object, which lives on the starting thread.
    auto post = [this](qint64 position, qint64 total) {
      QMetaObject::invokeMethod(
          this,
          [this, position, total] {
            if (FProgress)
              FProgress(position, total);
          },
          Qt::QueuedConnection);
    };
    // An exception must not leave run, as that would end the program; it travels as text instead.
    // FBuffer is set only when the exchange returns, so an error never comes with partial data.
    try {
      const THttpReply reply = HttpExchange(FUrl, true, QByteArray(), QByteArray(), &FCancel, post);
      FBuffer = reply.Body;
    } catch (const Exception &e) {
      FErrorMessage = e.Message();
    } catch (const std::exception &e) {
      FErrorMessage = QString::fromLocal8Bit(e.what());
    }
  }

private:
  QString FUrl;
};

} // namespace

TVantixDirectAsyncGetter::TVantixDirectAsyncGetter(QObject *parent) : QObject(parent) {}

TVantixDirectAsyncGetter::~TVantixDirectAsyncGetter() {
  Cancel();
}

// Runs one request at a time: a new one drops the running one, whose callback is then never
// called.
void TVantixDirectAsyncGetter::InetGetAsync(const QString &url, TCallback callback) {
  Cancel();
  FCancelled = false;
  FCallback = std::move(callback);
  auto *thread = new TInetGetThread(url);
  FThread = thread;
  thread->FProgress = [this](qint64 received, qint64 total) {
    if (OnProgress)
      OnProgress(received, total);
  };
  connect(thread, &QThread::finished, this, [this, thread] {
    // Disconnecting does not recall a finished call that is already queued. The comparison drops
    // such a late call from a thread that has since been let go.
    if (FThread != thread)
      return;
    const QByteArray buffer = thread->FBuffer;
    const QString error = thread->FErrorMessage;
    FThread = nullptr;
    thread->deleteLater();
    // The callback is moved out and FThread cleared before the call, because the callback may
    // start the next request on this same getter, as the upgrader does for the signature. Clearing
    // afterwards would wipe out that new request.
    TCallback callback = std::move(FCallback);
    FCallback = nullptr;
    if (callback)
      callback(buffer, error, FCancelled);
  });
  thread->start();
}

// Does not wait for the network: the thread is detached and left to end by itself, so the caller
// and the destructor are not held up. The dropped callback gets no notice.
void TVantixDirectAsyncGetter::Cancel() {
  FCancelled = true;
  FCallback = nullptr;
  if (TInetGetThread *thread = static_cast<TInetGetThread *>(FThread.data())) {
    // The thread reads on until its next check and then frees itself.
    disconnect(thread, nullptr, this, nullptr);
    thread->LetGo();
  }
  FThread = nullptr;
}

// --- the upgrade offer -------------------------------------------------------------------

TProductUpgrader::TProductUpgrader(IProductInfo *productInfo, IUiOperations *uiOperations,
                                   QObject *parent)
    : QObject(parent), FProductInfo(productInfo), FUiOperations(uiOperations),
      FAsyncGetter(new TVantixDirectAsyncGetter(this)) {}

void TProductUpgrader::TryToUpgrade(const QByteArray &document) {
  const QList<TUpdateInfo> announcements = ParseUpdateAnnouncements(document);
  const QString fileName = FProductInfo->GetUpdateFileName();
  for (const TUpdateInfo &info : announcements) {
    // The slash is part of the comparison, so that for "setup.zip" an address ending in
    // "/oldsetup.zip" does not match. Without a known file name nothing is offered.
    if (fileName.isEmpty() || !info.URL.endsWith(QLatin1Char('/') + fileName, Qt::CaseInsensitive))
      continue;
    if (FProductInfo->GetFileVersionAsInt() >= TBaseAppSettings::VersionToNumber(info.Version))
      continue;
    // Refusing one version moves on to the next announcement; accepting one ends the search, since
    // the getter handles a single download at a time.
    if (!FUiOperations->YesNoDialog(MsgFmt(
            "sWantToUpgrade", "New %s version of the program is available. Do you want to upgrade?",
            info.Version)))
      continue;
    Download(info);
    return;
  }
}

// Fetches the package, then its signature through the same getter, saves the package and leaves
// the decision to PackageSaved. The package bytes are held by the inner callback until the
// signature request is over.
void TProductUpgrader::Download(const TUpdateInfo &info) {
  if (!IsHttpsUrl(info.URL)) {
    if (OnError)
      OnError(MsgFmt("sHttpsOnly", "Only https addresses are accepted: %s", info.URL));
    return;
  }
  const QString url = info.URL;
  FAsyncGetter->InetGetAsync(
      url, [this, url](const QByteArray &package, const QString &error, bool cancelled) {
        if (cancelled)
          return;
        if (!error.isEmpty()) {
          if (OnError)
            OnError(error);
          return;
        }
        // The detached signature lies beside the package.
        FAsyncGetter->InetGetAsync(
            url + QStringLiteral(".sig"),
            [this, package](const QByteArray &signature, const QString &, bool cancelledToo) {
              if (cancelledToo)
                return;
              const QString folder = FProductInfo->GetAppDataFolder();
              const QString name = folder + QStringLiteral("/Upgrade.zip");
              QDir().mkpath(folder);
              // The folder is limited to its owner before the package is put into it. The file
              // name is fixed, so a new package replaces the one before.
              QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner);
              QSaveFile file(name);
              if (!file.open(QIODevice::WriteOnly) || file.write(package) != package.size() ||
                  !CommitSaveFile(file)) {
                if (OnError)
                  OnError(MsgFmt("sCannotWriteFile", "Cannot write the file '%s'.", name));
                return;
              }
              QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
              PackageSaved(name, QByteArray::fromBase64(signature.trimmed()));
            });
      });
}

void TProductUpgrader::PackageSaved(const QString &fileName, const QByteArray &signature) {
  // What is checked is the file as it lies on the disk.
  QFile file(fileName);
  const QByteArray package = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  // Closed before the check because Windows does not delete a file that is still open, and a
  // failed check removes it.
  file.close();
  // Nothing is offered to the user before this check has passed; on failure the method ends
  // without calling OnAfterUpgrade.
  if (!VerifyEd25519Signature(package, signature, FProductInfo->GetUpdateKey())) {
    QFile::remove(fileName);
    if (OnError)
      OnError(MsgFmt("sBadUpdateSignature",
                     "The update package does not carry a valid signature of the publisher and "
                     "has been deleted: %s",
                     fileName));
    return;
  }
  FUiOperations->OfferPackage(fileName, FProductInfo->GetDownloadPageURL());
  if (OnAfterUpgrade)
    OnAfterUpgrade(false);
}

// --- the updater -------------------------------------------------------------------------

TVantixDirectUpdater::TVantixDirectUpdater(std::unique_ptr<IProductInfo> productInfo,
                                           std::unique_ptr<IUiOperations> uiOperations,
                                           std::unique_ptr<TFileStreamProvider> streamProvider,
                                           QObject *parent)
    : QObject(parent), FProductInfo(std::move(productInfo)), FUiOps(std::move(uiOperations)),
      FStreamProvider(std::move(streamProvider)), FAsyncGetter(new TVantixDirectAsyncGetter(this)),
      FProductUpgrader(new TProductUpgrader(FProductInfo.get(), FUiOps.get(), this)) {
  if (!FStreamProvider)
    FStreamProvider = std::make_unique<TFileStreamProvider>(FProductInfo->GetAppFileName());
  // Both forwarders look up the updater's own callback at the time of the call, so the owner can
  // set it after construction, as the controller does.
  FProductUpgrader->OnError = [this](const QString &message) {
    if (OnError)
      OnError(message);
  };
  FProductUpgrader->OnAfterUpgrade = [this](bool needClose) {
    if (OnAfterUpgrade)
      OnAfterUpgrade(needClose);
  };
}

// The request is cancelled first, so that no callback reaches an updater that is being taken down;
// then the last temporary page goes, which this object owns.
TVantixDirectUpdater::~TVantixDirectUpdater() {
  FAsyncGetter->Cancel();
  if (!FTempFileName.isEmpty())
    QFile::remove(FTempFileName);
}

void TVantixDirectUpdater::StartDownload() {
  const QString url = FProductInfo->GetUpdateURL().trimmed();
  if (url.isEmpty()) {
    // No feed is set up: the cached or built-in page, and nothing to report.
    ProcessCached();
    return;
  }
  // Handled like a failed download: the message is reported and the cached page shown in its
  // place.
  if (!IsHttpsUrl(url)) {
    DownloadFinished(QByteArray(),
                     MsgFmt("sHttpsOnly", "Only https addresses are accepted: %s", url), false);
    return;
  }
  FAsyncGetter->InetGetAsync(
      url, [this](const QByteArray &buffer, const QString &error, bool cancelled) {
        DownloadFinished(buffer, error, cancelled);
      });
}

// Shows the cached page while it is current and downloads when it has expired. OnAfterUpdate may
// thus be called before this method returns, or later from DownloadFinished.
void TVantixDirectUpdater::Update() {
  // A forced update starts the download but goes on: a cached page that is still current is shown
  // meanwhile and replaced when the new one arrives.
  if (FForceUpdate)
    StartDownload();
  bool expired = true;
  try {
    FAnalyzer.TryToAnalyze(FStreamProvider->Read());
    expired = FAnalyzer.IsExpired();
  } catch (const Exception &) {
    // An unreadable cached date: the document is fetched again.
  }
  if (expired) {
    // The forced download may already be running; starting again would drop it and begin anew.
    if (!FAsyncGetter->Running())
      StartDownload();
    return;
  }
  try {
    Process(FStreamProvider->Read());
  } catch (const Exception &e) {
    if (OnError)
      OnError(e.Message());
    return;
  }
  if (OnAfterUpdate)
    OnAfterUpdate(FTempFileName);
}

void TVantixDirectUpdater::Cancel() {
  FAsyncGetter->Cancel();
  ProcessCached();
}

void TVantixDirectUpdater::DownloadFinished(const QByteArray &buffer, const QString &error,
                                            bool cancelled) {
  if (cancelled)
    return;
  if (!error.isEmpty()) {
    if (OnError)
      OnError(error);
    ProcessCached();
    return;
  }
  // Processed before it is written to the cache, so that only a document that could be read
  // replaces the earlier copy.
  try {
    Process(buffer);
  } catch (const Exception &e) {
    // A broken document leaves the cache as it was.
    if (OnError)
      OnError(e.Message());
    ProcessCached();
    return;
  }
  // A failed write is only reported. The page has been prepared already, so the update still
  // counts as done and is shown.
  try {
    FStreamProvider->Write(buffer);
  } catch (const Exception &e) {
    if (OnError)
      OnError(e.Message());
  }
  FProductInfo->UpdateLastUpdate();
  if (OnAfterUpdate)
    OnAfterUpdate(FTempFileName);
}

void TVantixDirectUpdater::Process(const QByteArray &document) {
  FAnalyzer.TryToAnalyze(document);
  // An expired document is replaced by the built-in page, and the announcements are read from that
  // page too, so an expired document cannot offer an upgrade.
  const QByteArray prepared = FAnalyzer.IsExpired() ? BuiltInNewsPage() : document;
  // The old file is removed only after the new one has been written. If writing throws,
  // FTempFileName still names a file that exists.
  const QString previous = FTempFileName;
  FTempFileName = WriteTempDocument(prepared);
  if (!previous.isEmpty())
    QFile::remove(previous);
  // Comes last because it can throw on a page without announcements; the temporary file is set by
  // then and can still be shown. The upgrade question is asked here, before OnAfterUpdate shows
  // the page.
  FProductUpgrader->TryToUpgrade(prepared);
}

void TVantixDirectUpdater::ProcessCached() {
  try {
    Process(FStreamProvider->Read());
  } catch (const Exception &) {
    try {
      // An empty document has no expiry header and so counts as expired, which makes Process fall
      // back on the built-in page.
      Process(QByteArray());
    } catch (const Exception &e) {
      if (OnError)
        OnError(e.Message());
    }
  }
  // Also reached after both attempts failed: Process may have stored a page before it threw, and
  // that page is shown.
  if (OnAfterUpdate && !FTempFileName.isEmpty())
    OnAfterUpdate(FTempFileName);
}

// --- the controller ----------------------------------------------------------------------

namespace {
// The QPointer turns null by itself when the controller is deleted, so no caller gets a stale
// pointer.
QPointer<TVantixDirectController> &CurrentController() {
  static QPointer<TVantixDirectController> controller;
  return controller;
}
} // namespace

TVantixDirectController::TVantixDirectController(std::unique_ptr<TVantixDirectUpdater> updater,
                                                 QObject *parent)
    : QObject(parent), FUpdater(std::move(updater)) {
  FUpdater->OnAfterUpdate = [this](const QString &fileName) { ShowDocument(fileName); };
  FUpdater->OnError = [this](const QString &message) { ShowError(message); };
  FUpdater->OnAfterUpgrade = [this](bool) {
    if (FForm)
      FForm->HideProgress();
  };
  auto progress = [this](qint64 received, qint64 total) {
    if (FForm)
      FForm->ShowProgress(received, total);
  };
  // The page and the package are fetched by two separate getters; both report to the same progress
  // display.
  FUpdater->Getter()->OnProgress = progress;
  FUpdater->Upgrader()->Getter()->OnProgress = progress;
  EnsureForm();
}

// The window is freed only while this controller still holds it. FDestroying makes FormClosed
// return at once if freeing the window leads back there, and the window is detached first for the
// same reason.
TVantixDirectController::~TVantixDirectController() {
  FDestroying = true;
  if (FForm && FNeedDestroyFormOnFree) {
    FForm->SetController(nullptr);
    FForm->Free();
  }
}

TfmVantixDirect *TVantixDirectController::Form() const {
  return FForm;
}

// There is one window for all controllers: an existing one is taken over, otherwise CreateForm
// builds it. Afterwards FForm is set, which the callers rely on.
void TVantixDirectController::EnsureForm() {
  if (FForm)
    return;
  TfmVantixDirect *form = TfmVantixDirect::Instance();
  if (form) {
    // The former controller must give the window up, or its destructor would free a window that is
    // now in use here.
    if (TVantixDirectController *previous = form->Controller(); previous && previous != this)
      previous->ReleaseForm();
  } else {
    form = CreateForm<TfmVantixDirect>();
  }
  FForm = form;
  FNeedDestroyFormOnFree = true;
  form->SetController(this);
  if (TBaseAppSettings *settings = GetAppSettings())
    form->SetPollSettings(settings->InfoDirect()->AutoPoll(),
                          settings->InfoDirect()->PollInterval());
  form->StartWaiting(Msg("sPleaseWait", "Please wait..."));
}

void TVantixDirectController::ReleaseForm() {
  FNeedDestroyFormOnFree = false;
  FForm = nullptr;
}

void TVantixDirectController::SetAutoPoll(bool value) {
  if (TBaseAppSettings *settings = GetAppSettings())
    settings->InfoDirect()->SetAutoPoll(value);
}

void TVantixDirectController::SetPollInterval(int days) {
  // Limited before the conversion to one byte: 0 becomes 1 and 300 becomes 30, whereas 300
  // converted directly would turn into 44.
  if (TBaseAppSettings *settings = GetAppSettings())
    settings->InfoDirect()->SetPollInterval(quint8(qBound(1, days, 30)));
}

void TVantixDirectController::NavigateBack() {
  if (FForm)
    FForm->GoBack();
}

void TVantixDirectController::NavigateForward() {
  if (FForm)
    FForm->GoForward();
}

void TVantixDirectController::Update() {
  EnsureForm();
  FForm->SetStatusText(QString());
  FForm->StartWaiting(Msg("sPleaseWait", "Please wait..."));
  FUpdater->Update();
}

void TVantixDirectController::Cancel() {
  FUpdater->Cancel();
  if (FForm)
    FForm->StopWaiting();
}

void TVantixDirectController::FormClosed() {
  if (FDestroying)
    return;
  // The window frees itself; the object graph goes with this controller.
  FNeedDestroyFormOnFree = false;
  FForm = nullptr;
  // Deletion is deferred, so the pointer would stay set for a while; cleared now, the next
  // ShowVantixDirect builds a new controller instead of using one about to go.
  if (CurrentController() == this)
    CurrentController() = nullptr;
  // Not deleted directly, because the call can come from the window while code of this controller
  // is still on the stack.
  deleteLater();
}

void TVantixDirectController::ShowDocument(const QString &fileName) {
  EnsureForm();
  FForm->LoadContent(fileName);
  FForm->StopWaiting();
  FForm->HideProgress();
  // In the MDI style the window sits in a sub-window that is hidden itself.
  if (!FForm->isVisible())
    FForm->ShowWindow();
}

void TVantixDirectController::ShowError(const QString &message) {
  if (FForm)
    FForm->SetStatusText(message);
}

// An open window is still updated when the address is empty; the early return applies only while
// there is no controller.
void ShowVantixDirect(bool forceDownload) {
  // The automatic poll has nothing to fetch without a feed address.
  if (forceDownload && !CurrentController() &&
      TVantixDirectProductInfo().GetUpdateURL().trimmed().isEmpty())
    return;
  ShowVantixDirect(forceDownload, std::make_unique<TVantixDirectProductInfo>(),
                   std::make_unique<TVantixDirectUiOperations>(), nullptr);
}

void ShowVantixDirect(bool forceDownload, std::unique_ptr<IProductInfo> productInfo,
                      std::unique_ptr<IUiOperations> uiOperations,
                      std::unique_ptr<TFileStreamProvider> streamProvider) {
  // With a controller present, the arguments are not used: it keeps its own updater and force
  // setting, and the objects passed in are freed on return.
  if (TVantixDirectController *controller = CurrentController()) {
    controller->Update();
    return;
  }
  auto updater = std::make_unique<TVantixDirectUpdater>(
      std::move(productInfo), std::move(uiOperations), std::move(streamProvider));
  updater->SetForceUpdate(forceDownload);
  auto *controller = new TVantixDirectController(std::move(updater));
  // Registered before the update starts, since Update can show a page or ask a question before it
  // returns, and a call arriving meanwhile must find this controller. It has no parent; FormClosed
  // or ReleaseVantixDirect ends it.
  CurrentController() = controller;
  controller->Updater()->Update();
}

TVantixDirectController *CurrentVantixDirectController() {
  return CurrentController();
}

void ReleaseVantixDirect() {
  delete CurrentController().data();
  CurrentController() = nullptr;
}

// --- online detection --------------------------------------------------------------------

TNetDetector::TNetDetector(QObject *parent) : QObject(parent) {
  connect(&FTimer, &QTimer::timeout, this, &TNetDetector::Tick);
}

void TNetDetector::SetEnabled(bool value) {
  FEnabled = value;
  Restart();
}

void TNetDetector::SetDispatchInterval(int milliseconds) {
  FDispatchInterval = milliseconds;
  Restart();
}

// Begins a full new interval on every change of a setting. An interval of 0 or less keeps the
// timer stopped even when enabled.
void TNetDetector::Restart() {
  FTimer.stop();
  if (FEnabled && FDispatchInterval > 0) {
    FTimer.setInterval(FDispatchInterval);
    FTimer.start();
  }
}

// Returns the first usable address of an interface that is up and running. Link-local addresses
// are passed over, as a machine gives itself one without any network service. An empty string
// means offline.
QString TNetDetector::DetectAddress() {
  for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
    const auto flags = interface.flags();
    if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
        (flags & QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry &entry : interface.addressEntries())
      if (!entry.ip().isLoopback() && !entry.ip().isNull() && !entry.ip().isLinkLocal())
        return entry.ip().toString();
  }
  return QString();
}

void TNetDetector::Tick() {
  try {
    const bool wasOnline = FOnline;
    FIP = AddressSource ? AddressSource() : DetectAddress();
    FOnline = !FIP.isEmpty();
    // Only the change from offline to online counts: for the ticks off, on, on, off, on the
    // handler runs at the second and the fifth. FRunNextTime forces one run regardless of the
    // state.
    const bool run = (FOnline && !wasOnline) || FRunNextTime;
    // Cleared before the handler is called, so that a request the handler makes for the next tick
    // is kept.
    FRunNextTime = false;
    if (run && OnChanged)
      OnChanged();
  } catch (...) {
    // Tick is called from the Qt event loop, which exceptions must not pass through; they are
    // handed to the application's handler instead.
    HandleApplicationException(this, std::current_exception());
  }
}
