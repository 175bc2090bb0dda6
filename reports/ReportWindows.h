#pragma once

// Registers the report windows with the class factory (the modal report
// designer and viewer) and binds the commands that open them.
void RegisterReportWindows();
