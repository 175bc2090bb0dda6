#pragma once

// Whether the user may run system commands with more rights, and starting a
// program with them. A user counts as an administrator when the process
// runs as root or the user is in the "sudo" or "wheel" group; a process runs
// elevated when its effective user is root. Elevation goes through pkexec
// when it is installed.

#include <QString>

class QWidget;

bool IsUserAdmin();
bool IsElevated();
// pkexec is installed, the user is an administrator and the process does
// not run elevated yet.
bool NeedsElevation();
// Starts the program through pkexec with the parameters (split as a shell
// would, never run by a shell), without waiting; false when pkexec is
// missing or could not be started. The owner window is not used.
bool RunElevated(QWidget *owner, const QString &program, const QString &parameters);

// The groups whose members count as administrators.
bool IsAdminGroupName(const QString &groupName);
