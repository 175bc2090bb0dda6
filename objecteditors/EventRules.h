#pragma once

// The time texts of the event editor's schedule boxes and its check of a
// one-time schedule that has passed.

#include "metadata/MySQLMetaObjects.h"

#include <QDateTime>
#include <QString>

// 'YYYY-MM-DD HH:NN:SS', with the quotes.
QString FormatEventTime(const QDateTime &moment);
// The moment of a box's text in exactly that quoted 21-character form; any
// other text (CURRENT_TIMESTAMP included) reads as `now`.
QDateTime ReadEventTime(const QString &text, const QDateTime &now = QDateTime::currentDateTime());
// A one-time event without an added interval that is not preserved and
// whose AT time lies before now would be dropped by the server at once.
bool IsEventExpired(const TMyEvent &event, const QDateTime &now = QDateTime::currentDateTime());
