#pragma once

// Registers the user-report windows with the class factory (the Create
// Report wizard and the stored-report window) and binds the explorer's
// commands that open them.
void RegisterUserReportWindows();
