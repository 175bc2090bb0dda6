#pragma once

// Small control makers the registration windows share: named controls, so
// that tests and the option search find them by their names.

#include <QString>

class QCheckBox;
class QLabel;
class QWidget;
class TConnectHTTPFrame;
class TConnectSSHFrame;
class TcxFilenameEdit;

// A label whose mnemonic focuses the buddy.
QLabel *BuddyLabel(const QString &name, const QString &caption, QWidget *buddy,
                   QWidget *parent = nullptr);
QCheckBox *CheckBox(const QString &name, const QString &caption, bool checked = false);
// A file edit that browses with the Save dialog (a log file may not exist yet).
TcxFilenameEdit *NewSaveEdit();

// One tunnel at most: ticking one tunnel's box clears the other's (clicked
// is the box the user ticked, none when loading); each frame is editable
// while its box is ticked.
void ApplyTunnelBoxes(QCheckBox *clicked, QCheckBox *ssh, TConnectSSHFrame *sshFrame,
                      QCheckBox *http, TConnectHTTPFrame *httpFrame);
