/*
 * Runs one blocking HTTP GET or POST through libcurl and returns the reply, or throws ENetError
 * for a transport failure or a status of 300 and above. HttpExchange fills a curl handle from the
 * settings, and curl calls back into the static handlers during the transfer, which share one
 * Exchange record to collect headers and body, report progress and notice a cancel. Afterwards the
 * result code is sorted in a fixed order: cancel, timeout, other curl errors, HTTP status. The
 * process-wide settings sit behind a mutex and are copied for a request, so changing them does not
 * touch one under way.
 */
#include "platform/net/HttpClient.h"

#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>

// The flag tells how to read the code: an HTTP status such as 404 when true, a CURLcode such as 28
// (timed out) when false.
ENetError::ENetError(const QString &message, int code, bool isHttpStatus)
    : Exception(message), FCode(code), FIsHttpStatus(isHttpStatus) {}

namespace {

QMutex gSettingsLock;
THttpSettings gSettings;

void globalInit() {
  // A function-local static is initialized once even when several threads make their first request
  // together.
  static const bool done = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)done;
}

// Lives on the stack of HttpExchange and is handed to the callbacks as their user pointer, so its
// pointers need to last only until curl_easy_perform returns.
struct Exchange {
  THttpReply *Reply = nullptr;
  const std::atomic<bool> *Cancel = nullptr;
  const THttpProgress *Progress = nullptr;
  bool ReportedStart = false;
  bool Connected = false; // the server took the connection
};

bool cancelled(const Exchange *x) {
  return x->Cancel && x->Cancel->load();
}

size_t onBody(char *data, size_t size, size_t count, void *user) {
  auto *x = static_cast<Exchange *>(user);
  const size_t n = size * count;
  if (cancelled(x)) {
    x->Reply->Cancelled = true;
    return 0; // stops the transfer
  }
  // Called before the append, so it reports the bytes held before this piece: pieces of 16000 and
  // 4000 bytes report 0 and 16000, and HttpExchange reports the final 20000. A length of 0 means
  // it is not known.
  if (x->Progress && *x->Progress)
    (*x->Progress)(x->Reply->Body.size(), x->Reply->ContentLength);
  x->Reply->Body.append(data, static_cast<qsizetype>(n));
  return n;
}

size_t onHeader(char *data, size_t size, size_t count, void *user) {
  auto *x = static_cast<Exchange *>(user);
  const size_t n = size * count;
  QByteArray line(data, static_cast<qsizetype>(n));
  line = line.trimmed();
  if (line.startsWith("HTTP/")) {
    // A new status line (after a redirect or a 100 Continue): take its text.
    const int sp1 = line.indexOf(' ');
    // "HTTP/1.1 404 Not Found" has its blanks at 8 and 12, which leaves "Not Found"; "HTTP/2 200"
    // has no second blank, so the text is empty.
    const int sp2 = sp1 < 0 ? -1 : line.indexOf(' ', sp1 + 1);
    x->Reply->StatusText = sp2 < 0 ? QByteArray() : line.mid(sp2 + 1).left(512);
    x->Reply->ContentLength = 0;
    // Headers of an earlier response are dropped, so that a lookup sees those of the last one
    // only.
    x->Reply->Headers.clear();
  } else if (const int colon = line.indexOf(':'); colon > 0) {
    x->Reply->Headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
  }
  // The name with its colon is 15 characters, so a longer line has a value after it; one that is
  // not a number counts as unknown, 0.
  if (line.size() > 15 && qstrnicmp(line.constData(), "content-length:", 15) == 0) {
    bool ok = false;
    const qint64 v = line.mid(15).trimmed().toLongLong(&ok);
    x->Reply->ContentLength = ok ? v : 0;
  }
  // Curl takes any count other than the one it passed as a failure, so ignored lines are reported
  // as consumed too.
  return n;
}

// Curl calls this once the connection is ready and before it sends the request; the flag later
// tells a silent server from an unreachable one.
int onConnected(void *user, char *, char *, int, int) {
  static_cast<Exchange *>(user)->Connected = true;
  return CURL_PREREQFUNC_OK;
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // Lets a cancel take effect while waiting for the server, too.
  return cancelled(static_cast<Exchange *>(user)) ? 1 : 0;
}

// Ties the handle to a scope, so the throws in HttpExchange release it as well.
class Easy {
public:
  Easy() : FHandle(curl_easy_init()) {}
  ~Easy() {
    if (FHandle)
      curl_easy_cleanup(FHandle);
  }
  CURL *get() const { return FHandle; }

private:
  CURL *FHandle;
};

QString curlText(CURLcode code, const char *detail) {
  // The error buffer usually says more than the generic text for the code, but curl may leave it
  // empty.
  QString text = QString::fromUtf8(detail && *detail ? detail : curl_easy_strerror(code));
  while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
    text.chop(1);
  if (text.isEmpty())
    text = QStringLiteral("unknown error");
  return text.left(256);
}

// The URL as a browser sends it: a blank or another character that a URL
// cannot hold as typed is percent-encoded, and what is encoded already stays.
QByteArray requestUrl(const QString &url) {
  const QUrl u(url.trimmed(), QUrl::TolerantMode);
  // An address Qt cannot parse goes to curl unchanged, and curl then decides on it.
  return u.isValid() ? u.toEncoded() : url.toUtf8();
}

} // namespace

// Names match without regard to case and the first match wins; an absent header and one with an
// empty value both give an empty result.
QByteArray THttpReply::Header(const QByteArray &name) const {
  for (const auto &h : Headers)
    if (h.first.compare(name, Qt::CaseInsensitive) == 0)
      return h.second;
  return {};
}

THttpSettings GetHttpSettings() {
  QMutexLocker lock(&gSettingsLock);
  return gSettings;
}

void SetHttpSettings(const THttpSettings &settings) {
  QMutexLocker lock(&gSettingsLock);
  gSettings = settings;
}

THttpReply HttpExchange(const QString &url, bool get, const QByteArray &body,
                        const QByteArray &contentType, const std::atomic<bool> *cancel,
                        const THttpProgress &progress) {
  return HttpExchange(url, get, body, contentType, cancel, progress, GetHttpSettings());
}

THttpReply HttpExchange(const QString &url, bool get, const QByteArray &body,
                        const QByteArray &contentType, const std::atomic<bool> *cancel,
                        const THttpProgress &progress, const THttpSettings &settings) {
  globalInit();
  THttpReply reply;
  Exchange x;
  x.Reply = &reply;
  x.Cancel = cancel;
  x.Progress = &progress;

  Easy easy;
  CURL *h = easy.get();
  if (!h)
    throw ENetError(QStringLiteral("http: out of memory"), CURLE_OUT_OF_MEMORY, false);

  char errorBuffer[CURL_ERROR_SIZE];
  errorBuffer[0] = 0;
  const QByteArray urlBytes = requestUrl(url);
  const QByteArray agent = settings.UserAgent.toUtf8();
  const QByteArray caFile = settings.CaFile.toLocal8Bit();
  const QByteArray certFile = settings.ClientCertFile.toLocal8Bit();
  const QByteArray keyFile = settings.ClientKeyFile.toLocal8Bit();
  const QByteArray keyPassword = settings.ClientKeyPassword.toUtf8();
  const QByteArray typeHeader = "Content-Type: " + contentType;

  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
  curl_easy_setopt(h, CURLOPT_USERAGENT, agent.constData());
  // Keeps curl from using signals for its timeouts, which would not suit a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  // Credentials in the URL or the proxy variable answer whatever scheme the
  // server or proxy asks for.
  curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
  curl_easy_setopt(h, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
  // Only the two web protocols: a tunnel URL must not reach file:// or others.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &x);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &x);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &x);
  // Curl calls the progress function only when this is switched off; without it a cancel would
  // wait for the next piece of body.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, onConnected);
  curl_easy_setopt(h, CURLOPT_PREREQDATA, &x);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, settings.VerifyPeer ? 1L : 0L);
  // The value 2 makes curl check that the certificate names the host being asked.
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, settings.VerifyPeer ? 2L : 0L);
  if (!caFile.isEmpty())
    curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
  if (!certFile.isEmpty()) {
    curl_easy_setopt(h, CURLOPT_SSLCERT, certFile.constData());
    // The file's ending alone picks the format: "client.PFX" is read as PKCS#12, anything else as
    // PEM.
    const bool p12 = settings.ClientCertFile.endsWith(QLatin1String(".p12"), Qt::CaseInsensitive) ||
                     settings.ClientCertFile.endsWith(QLatin1String(".pfx"), Qt::CaseInsensitive);
    curl_easy_setopt(h, CURLOPT_SSLCERTTYPE, p12 ? "P12" : "PEM");
  }
  if (!keyFile.isEmpty())
    curl_easy_setopt(h, CURLOPT_SSLKEY, keyFile.constData());
  if (!keyPassword.isEmpty())
    curl_easy_setopt(h, CURLOPT_KEYPASSWD, keyPassword.constData());
  if (settings.ConnectTimeoutSeconds > 0)
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, settings.ConnectTimeoutSeconds);
  // Zero or less leaves curl's default, which sets no limit on the whole transfer.
  if (settings.TimeoutSeconds > 0)
    curl_easy_setopt(h, CURLOPT_TIMEOUT, settings.TimeoutSeconds);

  curl_slist *headers = nullptr;
  if (get) {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else {
    headers = curl_slist_append(headers, typeHeader.constData());
    // A name without a value removes the header curl may add to larger posts, and with it the wait
    // for a 100 Continue.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // Curl keeps this pointer without copying, so the body must stay unchanged until the transfer
    // ends; the explicit size lets it hold zero bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }

  const CURLcode rc = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // Curl does not own the list: it must outlive the transfer, and is freed here ahead of the
  // throws below.
  if (headers)
    curl_slist_free_all(headers);

  // A cancel ends the transfer with either code, depending on which callback saw it, and gives a
  // reply marked Cancelled with what had arrived instead of an exception. Without a cancel the
  // same codes fall through to the general error.
  if (rc == CURLE_WRITE_ERROR || rc == CURLE_ABORTED_BY_CALLBACK) {
    if (cancel && cancel->load()) {
      reply.Cancelled = true;
      reply.Status = static_cast<int>(status);
      return reply;
    }
  }
  if (rc == CURLE_OPERATION_TIMEDOUT) {
    // Either the connection was not made in time or the server took it and
    // kept silent; the user is told which limit ran out.
    const bool silent = x.Connected && settings.TimeoutSeconds > 0;
    // With limits of 10 s to connect and 60 s in all, a server that connected is reported with 60
    // and one that did not with 10.
    const long limit = silent || settings.ConnectTimeoutSeconds <= 0
                           ? settings.TimeoutSeconds
                           : settings.ConnectTimeoutSeconds;
    const QString host = QUrl(url).host();
    QString text = silent ? QStringLiteral("http: the web server %1 took the connection but gave "
                                           "no answer within %2 s")
                          : QStringLiteral("http: no connection to the web server %1 within %2 s");
    // Neither setting gave a limit, so curl's own ran out and the message names no number.
    if (limit <= 0)
      text = QStringLiteral("http: the web server %1 did not answer in time").arg(host);
    else
      text = text.arg(host, QString::number(limit));
    throw ENetError(text, static_cast<int>(rc), false);
  }
  if (rc != CURLE_OK)
    throw ENetError(QStringLiteral("http: ") + curlText(rc, errorBuffer), static_cast<int>(rc),
                    false);
  reply.Status = static_cast<int>(status);
  if (reply.Status >= 300) {
    QString text =
        QStringLiteral("http: %1 %2").arg(reply.Status).arg(QString::fromLatin1(reply.StatusText));
    // Redirects are not followed (a POST would arrive as a GET without its
    // form): the user is told where the web server sends it.
    const QByteArray location = reply.Header("Location");
    if (reply.Status < 400 && !location.isEmpty())
      text += QStringLiteral(" - the web server sends it to %1: use that URL")
                  .arg(QUrl(url).resolved(QUrl(QString::fromUtf8(location))).toString());
    throw ENetError(text, reply.Status, true);
  }
  if (progress)
    progress(reply.Body.size(), reply.ContentLength);
  return reply;
}
