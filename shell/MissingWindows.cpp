/*
 * Turns the name of an entry point into text for the user and switches actions on or off to match.
 * One table feeds it: the name lookup reads the table, the hint and the message build on the
 * lookup, and EnableEntryCommand puts the hint on an action. What has to survive between calls is
 * kept on the action itself, as two dynamic properties, so an action can go from unbound to bound
 * and back repeatedly.
 */
#include "shell/MissingWindows.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"

#include <QAction>
#include <QHash>

namespace {

// By entry point, what it opens.
const QHash<QString, QString> &WindowNames() {
  // Built at the first call and only read afterwards. Keys must match the caller's entry name
  // exactly, the kind included: "OpenToolWindow(2)" is found, plain "OpenToolWindow" is not.
  static const QHash<QString, QString> names = {
      // the main window's entries
      {QStringLiteral("OpenToolWindow(1)"), QStringLiteral("the Print Metadata window")},
      {QStringLiteral("PrintMetadata"), QStringLiteral("the Print Metadata window")},
      {QStringLiteral("ShowMySQLShowWindow"), QStringLiteral("the SHOW command windows")},
      {QStringLiteral("ServerProperties"), QStringLiteral("the Server Properties window")},
      {QStringLiteral("UserManager"), QStringLiteral("the User Manager")},
      {QStringLiteral("GrantManager"), QStringLiteral("the Grant Manager")},
      {QStringLiteral("SQLMonitor"), QStringLiteral("the SQL Monitor window")},
      {QStringLiteral("FreeSQLMonitor"), QStringLiteral("the SQL Monitor window")},
      // the explorer's entries
      {QStringLiteral("ShowExportWizard"), QStringLiteral("the Export Data wizard")},
      {QStringLiteral("ShowProcedureGenerator"), QStringLiteral("the procedure generator")},
      {QStringLiteral("ShowViewGenerator"), QStringLiteral("the view generator")},
      {QStringLiteral("ShowGrantManager"), QStringLiteral("the Grant Manager")},
      {QStringLiteral("ShowLoadDataWindow"), QStringLiteral("the Load Data window")},
      {QStringLiteral("ShowSaveDataWizard"), QStringLiteral("the Save Data wizard")},
      {QStringLiteral("ShowServerProperties"), QStringLiteral("the Server Properties window")},
      {QStringLiteral("OpenScriptFile"), QStringLiteral("the SQL Script window")},
      {QStringLiteral("ShowTableProperties"), QStringLiteral("the Table Properties dialog")},
      {QStringLiteral("ShowDatabaseProperties"), QStringLiteral("the Database Properties dialog")},
      {QStringLiteral("ShowDuplicateWizard"), QStringLiteral("the Duplicate Object wizard")},
      {QStringLiteral("DuplicateObject"), QStringLiteral("the Duplicate Object wizard")},
      {QStringLiteral("ShowExportPHPPageWizard"), QStringLiteral("the Export as PHP Page wizard")},
      // the data grids' entries
      {QStringLiteral("ShowDataExportWizard"), QStringLiteral("the Export Data wizard")},
      {QStringLiteral("ShowExportSQLScriptWizard"),
       QStringLiteral("the Export as SQL Script wizard")},
      {QStringLiteral("ShowDataImportWizard"), QStringLiteral("the Import Data wizard")},
      {QStringLiteral("ExecuteModalSQLBuilder"), QStringLiteral("the Query Builder")},
      {QStringLiteral("OpenToolWindow(2)"), QStringLiteral("the Query Builder")},
  };
  return names;
}

// The action's own tips while a hint stands in for them.
constexpr const char *OwnToolTip = "tessalyOwnToolTip";
constexpr const char *OwnStatusTip = "tessalyOwnStatusTip";

} // namespace

QString MissingWindowName(const QString &entry) {
  return WindowNames().value(entry);
}

QString MissingWindowHint(const QString &entry) {
  const QString window = MissingWindowName(entry);
  // An entry that the table lacks still gets a hint, the general one that names no window.
  return window.isEmpty()
             ? GetMessageString(QStringLiteral("sCommandNotBuiltIn"),
                                QStringLiteral("Not available: this version does not include it."))
             : GetMessageStringFmt(
                   QStringLiteral("sWindowNotBuiltIn"),
                   QStringLiteral("Not available: this version does not include %s."), {window});
}

QString MissingEntryMessage(const QString &entry, const QString &arguments) {
  const QString window = MissingWindowName(entry);
  QString text = GetMessageStringFmt(
      QStringLiteral("sCommandNeedsWindow"),
      QStringLiteral("The command \"%s\" cannot run: this version does not include %s."),
      {entry, window.isEmpty() ? QStringLiteral("the window it opens") : window});
  // For "UserManager" with the arguments "db1" the message ends in "does not include the User
  // Manager." followed by a second line "(db1)".
  if (!arguments.isEmpty())
    text += QStringLiteral("\n(") + arguments + QLatin1Char(')');
  return text;
}

void ReportMissingEntry(const QString &entry, const QString &arguments) {
  ShowInfoMessage(MissingEntryMessage(entry, arguments));
}

void EnableEntryCommand(QAction *action, bool canRun, bool bound, const QString &entry) {
  if (!action)
    return;
  // A valid property marks that the hint is in place. An action whose own tool tip is empty counts
  // too, since a QVariant holding an empty string is valid.
  const bool hinted = action->property(OwnToolTip).isValid();
  if (!bound) {
    // Saved only on the first unbound call: a second one would store the hint as the action's own
    // tip and lose the original.
    if (!hinted) {
      action->setProperty(OwnToolTip, action->toolTip());
      action->setProperty(OwnStatusTip, action->statusTip());
    }
    const QString hint = MissingWindowHint(entry);
    // The text is a copy, so dropping the mnemonic's ampersand leaves the menu caption as it is.
    action->setToolTip(action->text().remove(QLatin1Char('&')) + QStringLiteral(" - ") + hint);
    action->setStatusTip(hint);
  } else if (hinted) {
    action->setToolTip(action->property(OwnToolTip).toString());
    action->setStatusTip(action->property(OwnStatusTip).toString());
    // Setting an invalid QVariant removes the dynamic property, so the next unbound call saves the
    // tips afresh.
    action->setProperty(OwnToolTip, QVariant());
    action->setProperty(OwnStatusTip, QVariant());
  }
  // The tips follow bound alone: a bound command that cannot run just now is disabled but keeps
  // its own tips.
  action->setEnabled(canRun && bound);
}
