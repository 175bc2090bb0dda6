// The MySQL explorer's commands on tables: truncating the selected tables
// of one database, each statement on its own, with a report of every table.

#include "shell/explorer/MyInspF.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMeta.h"
#include "platform/ui/BarManager.h"
#include "shell/ActionList.h"

// Registers the truncate command with its icon, ties it to aTruncateTableExecute and puts a button
// for it into the operations popup menu.
void TfmDBExplorer::CreateTableActions() {
  QAction *truncate =
      ActionList()->AddAction(QStringLiteral("aTruncateTable"), QStringLiteral("Truncate Table"));
  truncate->setIcon(SharedMenuImages()->Icon(236));
  connect(truncate, &QAction::triggered, this, &TfmDBExplorer::aTruncateTableExecute);
  TBarManager *bm = bmDBExplorer();
  PopupMenu(QStringLiteral("pmOperations"))
      ->ItemLinks()
      ->Add(bm->CreateActionButton(truncate), true);
}

// Collects the table names first, asks once for all of them, then runs the statements and shows
// one combined report.
void TfmDBExplorer::aTruncateTableExecute() {
  TExplorerTree *tree = CurrentTree();
  if (!tree)
    return;
  QList<TTreeListNode *> nodes = tree->SelectedNodes();
  // The focused node counts only when nothing is selected.
  if (nodes.isEmpty() && tree->FocusedNode())
    nodes << tree->FocusedNode();
  TMyDatabase *db = nullptr;
  QStringList tables;
  for (TTreeListNode *node : nodes) {
    TExplorerObject *eo = NodeObject(node);
    auto *owner = eo ? qobject_cast<TMyDatabase *>(eo->Database()) : nullptr;
    if (!owner || eo->ObjType() != 2)
      continue;
    // The first fitting node decides the database, and tables of other databases are passed over.
    // With A.t1, B.t2 and A.t3 selected, t1 and t3 are truncated, and the question counts two
    // tables.
    if (!db)
      db = owner;
    if (owner == db)
      tables << eo->Name();
  }
  if (!db || tables.isEmpty())
    return;
  const QString question =
      tables.size() == 1
          ? GetMessageStringFmt(
                QStringLiteral("sTruncateTableFmt"),
                QStringLiteral("All records from '%s' table will be lost.\r\nDo you "
                               "really want to truncate the table?\r\n"),
                {tables.first()})
          : GetMessageStringFmt(QStringLiteral("sTruncateTableListFmt"),
                                QStringLiteral("All records from %d tables will be lost.\r\nDo you "
                                               "really want to truncate the tables?\r\n"),
                                {int(tables.size())});
  if (!ConfirmYesNo(question))
    return;
  QString report;
  // Each table has its own try block, so a failure is noted in the report and the next table still
  // gets its turn. MySQL commits a TRUNCATE implicitly, so tables emptied before a failure stay
  // empty.
  for (const QString &table : tables) {
    // A blank line separates the entries; the first one has none before it.
    if (!report.isEmpty())
      report += QStringLiteral("\r\n\r\n");
    try {
      // The name goes through the dialect's quoting: a backquote in it stays part of it.
      db->ExecQuery(
          QStringLiteral("TRUNCATE TABLE %1;").arg(Server()->FormatIdentifier(table, db)));
      report += GetMessageStringFmt(QStringLiteral("sTruncatedSuccessfullyFmt"),
                                    QStringLiteral("Table '%s' has been successfully truncated."),
                                    {table});
    } catch (const std::exception &) {
      report += GetMessageStringFmt(QStringLiteral("sTruncatedFailFmt"),
                                    QStringLiteral("Can't truncate table '%s': %s"),
                                    {table, ExceptionMessage(std::current_exception())}) +
                QStringLiteral("\r\n");
    }
  }
  // The refresh covers the failed tables as well and runs before the report is shown, so the tree
  // is already up to date behind the message.
  for (const QString &table : tables)
    CascadeRefresh(table, 1, -1);
  ShowInformation(report);
}
