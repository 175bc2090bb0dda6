#pragma once

// What the stored grid layouts need without a window: where a frame keeps
// them, the texts it writes (summary lists, level queries), which stored
// entries are stale, the order in which stored detail levels are rebuilt,
// and a view's own layout (columns, widths, order, visibility, grouping,
// sorting, filter) in a stream of ours.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace GridLayoutRules {

// One summary of a column: the field, the kind (1 sum ... 5 average) and
// the display format.
struct TSummaryEntry {
  QString FieldName;
  int Kind = 0;
  QString Format;
  bool operator==(const TSummaryEntry &other) const = default;
};
// Comma-separated triples; an element with a comma goes in double quotes
// with its quotes doubled.
QString WriteSummaryList(const QList<TSummaryEntry> &Entries);
// Stops at an empty name or kind, or a kind that is no number from 0 to 5.
QList<TSummaryEntry> ReadSummaryList(const QString &Text);

// Control characters as "#$hh"; a "#" that would read as such an escape is
// escaped itself. Stored as the UTF-8 bytes, a character each.
QString EncodeLevelSql(const QString &Sql);
QString DecodeLevelSql(const QString &Stored);

// The sub key of an owner window's layouts: the object type's name, for
// SQL editor and query builder windows (types 10 and 12) followed by
// "\CustomQueries\" and the SHA-1 of the UTF-8 SQL text in upper-case hex
// (the text itself when it is empty). The window of one object (a table,
// a view) adds "\", the registration's alias, "\" and the object's name,
// so that each object keeps the layout the user gave it: a layout by
// column names would move another table's columns of the same name.
QString LayoutSubKey(const QString &ObjectTypeName, int ObjectType, const QString &Sql,
                     const QString &Alias = QString(), const QString &ObjectName = QString());
// More stored custom queries than this drop them all.
constexpr int MaxCustomQueries = 20;

// A stored entry's name without a leading "<frame name>.".
QString StripFrameName(const QString &Name, const QString &FrameName);
// The view name with its kind letter exchanged ("T" and "C").
QString TwinName(const QString &Name);
// An entry is kept when it ends with "T" or "C" and names a current view
// up to that letter.
bool IsCurrentViewEntry(const QString &Name, const QString &FrameName,
                        const QStringList &ViewNames);
// The entries of stored detail levels in the order they are rebuilt:
// by depth, then by the number before the final letter; of two twins the
// active one (else the table one).
QStringList OrderDetailLevelNames(const QStringList &Names, const QString &FrameName,
                                  const std::function<bool(const QString &Name)> &IsActive);

// A view's own layout.
struct TViewLayout {
  struct TColumn {
    QString FieldName;
    int Width = 0;
    bool Visible = true;
    bool operator==(const TColumn &other) const = default;
  };
  QList<TColumn> Columns;              // in the order shown
  QList<QPair<QString, bool>> Sorting; // field, descending
  QStringList Grouping;
  QByteArray Filter; // the view filter's own stream
  // The view's font when the widths were kept (QFont::toString; empty for
  // a layout kept before it was written), so that they follow another font.
  QString Font;
  bool operator==(const TViewLayout &other) const = default;
};
QByteArray SaveViewLayout(const TViewLayout &Layout);
// False for a stream that is not one of ours or is broken.
bool LoadViewLayout(const QByteArray &Data, TViewLayout &Layout);

} // namespace GridLayoutRules
