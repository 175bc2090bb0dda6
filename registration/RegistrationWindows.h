#pragma once

class TfmBaseHostLogin;
class TfmBaseRegDBOptions;
class TfmBaseRegDBWizard;
class QWidget;

// The registration and login windows in the program: the MySQL host login,
// registration options dialog and Register Database wizard become the class
// factory's products, and the host and database logins the main window's
// login prompts. Start-up calls it once the factory exists
// (UnregisterRegistrationWindows before the factory goes).
void RegisterRegistrationWindows();
void UnregisterRegistrationWindows();

// The windows of the server kind, from the class factory when there is one
// (a slot that no library filled is a wiring error and raises), else the
// MySQL classes themselves. Their second construction step runs when they
// are executed.
TfmBaseHostLogin *CreateHostLoginDialog(QWidget *owner = nullptr);
TfmBaseRegDBOptions *CreateRegDBOptionsDialog(QWidget *owner = nullptr);
TfmBaseRegDBWizard *CreateRegDBWizard(QWidget *owner = nullptr);
