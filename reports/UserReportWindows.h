#pragma once

// Registers the user-report windows with the class factory (the Create
// Report wizard, the stored-report window and the report designer tool)
// and binds the explorer's and the main window's commands that open them.
void RegisterUserReportWindows();
