#pragma once

// The base of the wizards that work on a whole server through its client
// programs (dump, restore of dumps): a registered host with a user and
// password checked on the first page, the progress log on the last, and a
// chooser of databases and their objects that both wizards use.

#include "admin/ServiceWizardF.h"
#include "admin/services/DBAMySQLServices.h"

#include <QHash>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class TAdvancedImageComboBox;
class TExtraDualList;
class TMyHost;
class TProgressFrame;

// A path edit with its browse button, put into the row: a folder dialog,
// else a file dialog to save to or to open, with the filter. While the box is
// empty the dialog starts in the folder held by its PathEditStartFolder
// property.
inline constexpr char PathEditStartFolder[] = "StartFolder";
QLineEdit *AddPathEdit(QWidget *page, const QString &name, QHBoxLayout *row, bool folder, bool save,
                       const QString &filter = QString());
// The character sets offered to the client programs.
QStringList ClientCharsets();
// The character set a client program is given for the one chosen: the
// server's "utf8" holds no character of four bytes (it stands for utf8mb3),
// so a dump in it writes "?" for them and a restore refuses them; where the
// server has utf8mb4, which reads the same UTF-8 files whole, that is
// given in its place. Null features (a server not known yet) count as one
// that has it.
QString ClientCharsetArgument(const QString &chosen, const IMySqlSupportedFeatures *features);

// A database list and, per chosen database, its chosen objects of a kind:
// the databases in a combo box, the objects of the one shown in a dual list.
class TDatabaseObjectsChooser : public QWidget {
  Q_OBJECT
public:
  explicit TDatabaseObjectsChooser(QWidget *parent = nullptr);

  QComboBox *cbDatabase() const { return FcbDatabase; }
  TExtraDualList *dlObjects() const { return FdlObjects; }
  // What the objects of a database are, read when it is first shown.
  std::function<QStringList(const QString &database)> ListObjects;
  void SetDatabases(const QStringList &databases);
  QStringList Chosen(const QString &database) const { return FChosen.value(database); }
  void SetChosen(const QString &database, const QStringList &objects);
  bool AnyChosen() const;
  std::function<void()> OnChanged;

private:
  void ShowDatabase();
  void Store();
  QComboBox *FcbDatabase;
  TExtraDualList *FdlObjects;
  QString FShown;
  QHash<QString, QStringList> FChosen;
  bool FFilling = false;
};

class TfmMyHostServiceWizard : public TfmServiceWizard {
  Q_OBJECT
public:
  explicit TfmMyHostServiceWizard(QWidget *owner = nullptr);
  ~TfmMyHostServiceWizard() override;

  TAdvancedImageComboBox *cbHost() const { return FcbHost; }
  QLineEdit *edUser() const { return FedUser; }
  QLineEdit *edPassword() const { return FedPassword; }
  TProgressFrame *ProgressFrame() const { return FProgressFrame; }
  TMyHost *Host() const { return FHost.get(); }
  QLabel *laClientMissing() const { return FlaClientMissing; }

  // Hosts reached through the HTTP tunnel are offered only when true.
  virtual bool AllowHttpHosts() const = 0;
  // The client program the wizard runs, by the names it tries.
  virtual QStringList ClientNames() const = 0;
  // Found in the setting's folder or on PATH; empty when missing (the
  // wizard then says so and does not go on).
  QString ClientPath() const;
  void FillHostList();
  // Connects the host with the user and password typed; a failure raises.
  bool ConnectHost();
  THostConnectionInfo GetHostConnectionInfo() const;
  void SetExploreDB(TManagerDatabase *database) override;
  bool CanGoNext() const override;
  int IconIndex() const override { return -1; }
  int GetDefaultWidth() const override { return 640; }
  int GetDefaultHeight() const override { return 540; }
  void LoadTemplate(const QString &fileName) override;
  void SaveTemplate(const QString &fileName) override;

protected:
  void cbHostChange();
  // Next on the first page: the login, then the wizard's own step.
  virtual void NextFromFirstPage();
  // Called when the host changed (the pages refill their lists).
  virtual void HostChanged() {}
  // Ends a wizard's constructor once its pages are built: fills the host
  // list, shows the first page, has PageChanged follow the frame's own page
  // handling and sets the caption.
  void FinishPages();
  // Called when the page changed, after the frame's own handling.
  virtual void PageChanged() {}
  void BaseActionsUpdate() override;
  // The database names of the connected host, without INFORMATION_SCHEMA.
  QStringList HostDatabases();
  // The label of a box that shares its row with other controls (a path box
  // with its browse button): it leads to the box by buddy.
  static QLabel *BuddyLabel(QWidget *page, const char *name, const char *text, QWidget *buddy);
  bool BeforeStoppingThread() override { return true; }

private:
  TAdvancedImageComboBox *FcbHost;
  QLineEdit *FedUser;
  QLineEdit *FedPassword;
  QLabel *FlaClientMissing;
  TProgressFrame *FProgressFrame;
  std::unique_ptr<TMyHost> FHost;
  QString FHostCaption;
  bool FCredentialsValid = false;
};

class TMyHostServiceThread : public TServiceThread {
  Q_OBJECT
public:
  TMyHostServiceThread(TfmMyHostServiceWizard *wizard);

protected:
  void FillOptions() override;
  void UpdateWizardLog() override;
  TfmMyHostServiceWizard *HostWizard() const { return FHostWizard; }

private:
  TfmMyHostServiceWizard *FHostWizard;
};
