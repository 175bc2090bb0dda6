#pragma once

// A small HTTP layer on libcurl for the few places that post a form or fetch
// a document (the HTTP tunnel, the news feed). The proxy comes from the usual
// environment variables (http_proxy, https_proxy, no_proxy, all_proxy), TLS
// peers are verified unless a setting turns that off explicitly, and a client
// certificate can be given as a setting.

#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <functional>

// A transport failure (name resolution, connection, certificate, read) or an
// HTTP status of 300 and above. Code is the libcurl code for the former and
// the status code for the latter.
class ENetError : public Exception {
public:
  ENetError(const QString &message, int code, bool isHttpStatus);
  int Code() const { return FCode; }
  bool IsHttpStatus() const { return FIsHttpStatus; }

private:
  int FCode;
  bool FIsHttpStatus;
};

struct THttpSettings {
  QString UserAgent = QStringLiteral("Vantix");
  bool VerifyPeer = true;         // verify the server's certificate and host name
  QString CaFile;                 // extra trust anchors (PEM); empty: the system's
  QString ClientCertFile;         // client certificate (PEM or P12 by extension)
  QString ClientKeyFile;          // its key when not inside the certificate file
  QString ClientKeyPassword;      // pass phrase of the key (never logged)
  long ConnectTimeoutSeconds = 0; // 0: libcurl's default
  long TimeoutSeconds = 0;        // the whole exchange, answer included; 0: no limit
};

// The process-wide settings used when a caller gives none.
THttpSettings GetHttpSettings();
void SetHttpSettings(const THttpSettings &settings);

// Position: bytes of the body read so far; total: the Content-Length (0 when
// the server sends none).
using THttpProgress = std::function<void(qint64 position, qint64 total)>;

struct THttpReply {
  int Status = 0;
  QByteArray StatusText;
  qint64 ContentLength = 0;
  QByteArray Body;
  bool Cancelled = false;                       // reading stopped because the cancel flag was set
  QList<QPair<QByteArray, QByteArray>> Headers; // of the final answer, names as sent

  // The value of a header (name without case), empty when absent.
  QByteArray Header(const QByteArray &name) const;
};

// One HTTP exchange: a GET without body, or a POST of `body` with the content
// type given. The cancel flag (may be null) is checked while the body is read;
// when it is set, reading stops and the reply says Cancelled. Raises
// ENetError for transport failures and for statuses of 300 and above
// ("http: <code> <status text>"); a server that does not answer within the
// settings' time limits fails the exchange with a message that names the limit.
THttpReply HttpExchange(const QString &url, bool get, const QByteArray &body,
                        const QByteArray &contentType, const std::atomic<bool> *cancel,
                        const THttpProgress &progress, const THttpSettings &settings);
THttpReply HttpExchange(const QString &url, bool get, const QByteArray &body,
                        const QByteArray &contentType, const std::atomic<bool> *cancel,
                        const THttpProgress &progress);
