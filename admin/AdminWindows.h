#pragma once

// Binds the administration windows to the main window's commands, the
// explorer's popup commands and the server kind's prompts; Unregister
// empties those entries again.
void RegisterAdminWindows();
void UnregisterAdminWindows();

class QString;
class TManagerDatabase;
// The main window's table service commands ("Check", "Analyze", "Repair",
// "Optimize", "Truncate", "Backup", "Restore") for the database.
void OpenTableService(const QString &service, TManagerDatabase *db);
