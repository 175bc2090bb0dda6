/*
 * Keeps the process-wide table of functions through which commands reach their windows, and lists
 * which of them are bound. Other units assign entries through the reference from MainEntryPoints,
 * as RegisterInstanceManager does. MainEntrySlots then takes a snapshot of the table without
 * calling the entry functions it tests.
 */
#include "shell/MainEntryPoints.h"

// The table is created on the first call, so units may register in any order, even during static
// initialization. Entries start out empty and must be tested before they are called.
TMainEntryPoints &MainEntryPoints() {
  static TMainEntryPoints entries;
  return entries;
}

// Every std::function of the table is listed below: a new entry that is not
// listed fails here.
static_assert(sizeof(TMainEntryPoints) == 33 * sizeof(std::function<void()>) + sizeof(QSet<int>));

// Converting a std::function to bool tells only whether a target is set. The result has 33 named
// rows, matching the 33 in the assertion above, plus 6 for the tool window kinds, 39 in all. A new
// entry needs both its row here and a higher count there.
QList<TEntrySlot> MainEntrySlots() {
  const TMainEntryPoints &e = MainEntryPoints();
  QList<TEntrySlot> slots = {
      {QStringLiteral("OpenToolWindow"), bool(e.OpenToolWindow)},
      {QStringLiteral("OpenSQLScript"), bool(e.OpenSQLScript)},
      {QStringLiteral("RecentScripts"), bool(e.RecentScripts)},
      {QStringLiteral("ShowDependencyTree"), bool(e.ShowDependencyTree)},
      {QStringLiteral("ShowHTMLReportWizard"), bool(e.ShowHTMLReportWizard)},
      {QStringLiteral("PrintMetadata"), bool(e.PrintMetadata)},
      {QStringLiteral("NewObject"), bool(e.NewObject)},
      {QStringLiteral("DuplicateObject"), bool(e.DuplicateObject)},
      {QStringLiteral("ShowMetaSearch"), bool(e.ShowMetaSearch)},
      {QStringLiteral("ShowReportDesigner"), bool(e.ShowReportDesigner)},
      {QStringLiteral("ExtractMetadata"), bool(e.ExtractMetadata)},
      {QStringLiteral("CompareDatabases"), bool(e.CompareDatabases)},
      {QStringLiteral("CopyDatabase"), bool(e.CopyDatabase)},
      {QStringLiteral("EnvironmentOptions"), bool(e.EnvironmentOptions)},
      {QStringLiteral("EditorOptions"), bool(e.EditorOptions)},
      {QStringLiteral("KeyboardTemplates"), bool(e.KeyboardTemplates)},
      {QStringLiteral("ObjectTemplates"), bool(e.ObjectTemplates)},
      {QStringLiteral("ExternalTools"), bool(e.ExternalTools)},
      {QStringLiteral("SaveSettingsWizard"), bool(e.SaveSettingsWizard)},
      {QStringLiteral("InstanceManager"), bool(e.InstanceManager)},
      {QStringLiteral("ShowNews"), bool(e.ShowNews)},
      {QStringLiteral("HostLoginPrompt"), bool(e.HostLoginPrompt)},
      {QStringLiteral("DatabaseLoginPrompt"), bool(e.DatabaseLoginPrompt)},
      {QStringLiteral("ShowMySQLShowWindow"), bool(e.ShowMySQLShowWindow)},
      {QStringLiteral("DumpDatabase"), bool(e.DumpDatabase)},
      {QStringLiteral("RestoreDatabaseDump"), bool(e.RestoreDatabaseDump)},
      {QStringLiteral("TableService"), bool(e.TableService)},
      {QStringLiteral("ChangeTablesEngine"), bool(e.ChangeTablesEngine)},
      {QStringLiteral("ServerProperties"), bool(e.ServerProperties)},
      {QStringLiteral("UserManager"), bool(e.UserManager)},
      {QStringLiteral("GrantManager"), bool(e.GrantManager)},
      {QStringLiteral("SQLMonitor"), bool(e.SQLMonitor)},
      {QStringLiteral("FreeSQLMonitor"), bool(e.FreeSQLMonitor)},
  };
  // The tool windows by kind: a kind that OpenToolWindow does not open is
  // a slot of its own.
  for (int kind = 1; kind <= 6; ++kind)
    slots.append({QStringLiteral("OpenToolWindow(%1)").arg(kind), e.CanOpenToolWindow(kind)});
  // The rows are copies, so an entry bound later shows up only in a new call.
  return slots;
}
