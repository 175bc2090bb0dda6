#pragma once

#include "shell/BaseInstanceF.h"

// The instance manager of this program: units whose command line runs
// mysqld or mariadbd, and the configuration file the server reads.
class TfmInstanceManager : public TfmBaseInstance {
  Q_OBJECT
public:
  explicit TfmInstanceManager(QWidget *owner = nullptr);

  bool IsServerService(const QString &commandLine) const override;
  bool NeedRestart(TServiceState state) const override;
  // The configuration file goes into the command line as --defaults-file=;
  // raises for a name with quotes or control characters.
  void AdjustServiceArguments(QStringList &arguments) const override;
  void ShowServiceInfo() override;

  QLineEdit *teConfigFilename() const { return FteConfigFilename; }

protected:
  void FormCreate() override;

private:
  QLineEdit *FteConfigFilename;
};

// Brings the instance manager to the front, or opens it.
TfmBaseInstance *ShowInstanceManager();
// Binds it to the class factory and the main window's command.
void RegisterInstanceManager();
