#pragma once

// Small pieces the administration windows share: the pictures and legend
// captions of the grant cell states, and the notice that a host's accounts
// changed.

#include <QIcon>
#include <QString>

class QWidget;

// 0 revoked, 1 granted, 2 granted with grant option, 3 grants for columns.
QIcon GrantStateIcon(int state);
QString GrantStateCaption(int state);

// Tells the explorer and every open window that the accounts of the host
// (its caption) changed: object type 6, sub-object type 5.
void NotifyHostUsersChanged(const QString &hostCaption, QWidget *cause);
