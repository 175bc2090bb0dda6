#pragma once

#include "shell/ConnectionWait.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>

#include <QList>
#include <QStringList>

class ISSHTunnel;
class QObject;
class QWidget;
class THost;
class TManagerDatabase;
class TMetaDatabase;

// Connection work of the registration windows (a connection test, listing
// the server's databases or tables) runs through RunConnectionWork, off the
// window's thread under a waiting panel with Cancel.

// Runs the work as above; when it failed because the SSH server's key is not
// known, asks whether to trust the key (showing its fingerprint) and, on Yes,
// records it and runs the work again. A changed key is refused with the SSH
// layer's message. Returns the work's error (none on success); a cancelled
// run answers an EAbort.
std::exception_ptr RunConnectionWithHostKeyCheck(QWidget *owner, ISSHTunnel *tunnel,
                                                 const std::function<void()> &work);

// Tries the connection of a copy of a registration, as Test Connection does:
// the login and the key's pass phrase are asked first, on the window's
// thread, then the copy connects off it with the host key check. False when
// the user refused a question; otherwise true with what the attempt raised
// in error (none on success, an EAbort when cancelled). A pass phrase typed
// for the key goes to the registration the copy was taken from too (source,
// when given), so that the next test or connect of it does not ask again.
bool TestConnectionOfCopy(QWidget *owner, const std::shared_ptr<TManagerDatabase> &copy,
                          std::exception_ptr &error, TManagerDatabase *source = nullptr);

// Shows a failed connection: an error of the server through the server
// kind's display for the database (or host), with the text as explanation;
// any other error in the error box, the text and the error's message on two
// lines. A cancelled attempt (EAbort) shows nothing.
void ShowConnectionError(std::exception_ptr error, TMetaDatabase *database, THost *host,
                         const QString &text = QString());

// Asks for the pass phrase of the tunnel's key file when it needs one
// (PrepareSSHPassPhrase). A key file that cannot be read is shown as a failed
// connection (with the text) and, like a refused question, answers false.
bool PrepareTunnelKey(ISSHTunnel *tunnel, int connectionType, QObject *sender,
                      TMetaDatabase *database, THost *host, const QString &text = QString());

// The server's database names, read through a host object that takes the
// connection settings of the registration (a copy; the registration itself
// is not connected). When the host is not connected it tries the databases
// of the list in turn. On failure "Can't obtain database list from the
// server." is shown with the error and the answer is false; the host's
// password after the attempt (the error display may have set a new one)
// goes to hostPassword when given.
bool ListServerDatabases(QWidget *owner, TManagerDatabase *settings,
                         const QList<TMetaDatabase *> &tries, QStringList &names,
                         QString *hostPassword = nullptr);

// The information "Connected!".
void ShowConnectedMessage();
