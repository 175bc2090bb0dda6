#pragma once

// What the view editor decides without a widget.

#include <QString>

// The text before the first SELECT of a view text (comment lines, say) and
// the query from that SELECT on, found by the MySQL tokenizer (comments and
// strings skipped); without a SELECT all of it is the prefix. The query
// builder edits the query and keeps the prefix.
struct TViewTextParts {
  QString Prefix, Query;
};
TViewTextParts SplitViewText(const QString &text);
