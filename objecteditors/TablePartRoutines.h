#pragma once

// What the pages and dialogs of a table's parts (indexes, foreign keys,
// triggers, partitions) share: the server's capabilities, the names a drop
// command works on, and telling the explorer that a part changed.

#include "sqllang/MySqlSupportedFeatures.h"

#include <QComboBox>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TManagerDatabase;
class TMyDatabase;
class TMyTable;
class TfrmSubitemList;

// The capabilities of the database's server; every question answers false
// without a database.
const IMySqlSupportedFeatures &TablePartFeatures(const TMyDatabase *database);

// The page's table, reloaded first when asked (a failure marks it broken,
// which the page shows); none when the database has no such table.
TMyTable *SubitemTable(const TfrmSubitemList *frame, bool refresh);
// Refills the grid under the wait cursor, one row of texts per item, each
// with the kind's image; the focused position stays.
void FillSubitemRows(TfrmSubitemList *frame, int count,
                     const std::function<QStringList(int index)> &rowTexts);
// The drop command of a page: the chosen parts after the question; on
// success the explorer and the page are refreshed and the page reports a
// change.
bool DropSubitems(TfrmSubitemList *frame, const std::function<void()> &afterDrop = {});

// After a dialog of the page: when it changed the table, the page shows
// the reloaded parts and reports a change. Answers `changed`.
bool SubitemChanged(TfrmSubitemList *frame, bool changed);

// The names of the selected rows, or the focused row's alone when none is
// selected.
QStringList SubitemDropNames(const TfrmSubitemList *frame);
// The drop caption: the single form (naming the focused row) when a row is
// focused and nothing or only that row is selected, else the plural form.
QString SubitemDropCaption(const TfrmSubitemList *frame, const QString &singleText,
                           const QString &pluralText);

// The explorer refreshes the table's node for the changed part (its kind
// and name) and the parts shown under the table.
void NotifyTablePartChanged(const QString &table, const QString &partName, int partType,
                            QWidget *cause, TManagerDatabase *database);

// The page's rows as comma-separated text: a line of the shown columns'
// captions, then one line per row (sub-rows follow their row); a field
// holding a comma, a quote or a line break is quoted, its quotes doubled.
QString SubitemListAsCsv(const TfrmSubitemList *frame);
// Export List: asks for a file (proposed: the table name and the suffix,
// ".csv") under the caption ("Export indices from [%s]" with the table) and
// writes the list there as UTF-8; a file that cannot be written is
// reported. False when nothing was written.
bool ExportSubitemList(const TfrmSubitemList *frame, const QString &captionFormat,
                       const QString &fileSuffix);
// The file dialog of Export List (caption, proposed name) → the chosen
// file, empty when cancelled; tests answer it.
using TExportFileQuery = std::function<QString(const QString &caption, const QString &proposed)>;
TExportFileQuery &ExportFileQuery();

// A list that is filled when it opens.
class TPopupComboBox : public QComboBox {
public:
  using QComboBox::QComboBox;
  std::function<void()> OnInitPopup;
  void showPopup() override {
    if (OnInitPopup)
      OnInitPopup();
    QComboBox::showPopup();
  }
};
