#pragma once

#include <QString>

#include <exception>
#include <functional>

class ISSHTunnel;
class QWidget;
class THost;
class TMetaDatabase;

// Connection work of the registration windows (a connection test, listing
// the server's databases or tables) runs off the GUI thread: a connection
// may wait for its time-out. Meanwhile a waiting panel with Cancel covers the
// owner window, whose controls take no input, and the window keeps painting.
// The work must use only objects of its own (copies of the registration);
// after Cancel it finishes by itself and its result is dropped.

// True when the work ended (error holds what it raised, if anything); false
// when the user cancelled.
bool RunConnectionWork(QWidget *owner, const std::function<void()> &work,
                       std::exception_ptr &error);

// Runs the work as above; when it failed because the SSH server's key is not
// known, asks whether to trust the key (showing its fingerprint) and, on Yes,
// records it and runs the work again. A changed key is refused with the SSH
// layer's message. Returns the work's error (none on success); a cancelled
// run answers an EAbort.
std::exception_ptr RunConnectionWithHostKeyCheck(QWidget *owner, ISSHTunnel *tunnel,
                                                 const std::function<void()> &work);

// Shows a failed connection: an error of the server through the server
// kind's display for the database (or host), with the text as explanation;
// any other error in the error box, the text and the error's message on two
// lines. A cancelled attempt (EAbort) shows nothing.
void ShowConnectionError(std::exception_ptr error, TMetaDatabase *database, THost *host,
                         const QString &text = QString());

// The information "Connected!".
void ShowConnectedMessage();
