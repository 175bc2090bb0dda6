#pragma once

// Small pieces the administration windows share: the pictures and legend
// captions of the grant cell states, the notice that a host's accounts
// changed, and the line that says when they could not be read.

#include <QIcon>
#include <QString>

class QLabel;
class QWidget;

// 0 revoked, 1 granted, 2 granted with grant option, 3 grants for columns.
QIcon GrantStateIcon(int state);
QString GrantStateCaption(int state);
// The mark of a grant option that no cell shows, and its caption.
QIcon GrantOptionIcon();
QString GrantOptionCaption();

// Tells the explorer and every open window that the accounts of the host
// (its caption) changed: object type 6, sub-object type 5.
void NotifyHostUsersChanged(const QString &hostCaption, QWidget *cause);

// The account windows list only the logged-in account when the server does
// not let it read the others. This label says so, with the server's answer
// (refused); it hides while the accounts could be read (refused empty).
QLabel *CreateAccountsRefusedLabel(QWidget *parent);
void ShowAccountsRefused(QLabel *label, const QString &refused);
