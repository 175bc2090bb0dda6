#pragma once

#include "shell/WindowBarForm.h"
#include "metadata/BaseMeta.h"
#include "shell/WizardWithTemplateF.h"

#include <QPointer>

class QCheckBox;

// Where a non-modal wizard of the size goes in the working area: centred,
// or from the area's left or top edge where the area is smaller.
QRect NonModalWizardPlacement(const QRect &area, const QSize &size);

// A wizard that lives beside the other windows: a button of its own in the
// window bar, a database it works on, a process started by Run and ended by
// Stop, and a window that frees itself when it is closed.
class TfmNonModalWizard : public TfmWizardWithTemplate, public IWindowBarForm {
  Q_OBJECT
public:
  explicit TfmNonModalWizard(QWidget *owner = nullptr);

  QCheckBox *cbCloseWizard() const { return FcbCloseWizard; }
  QAction *aStop() const { return FaStop; }
  bool ManageNextButton() const { return FManageNextButton; }
  void SetManageNextButton(bool value) { FManageNextButton = value; }
  bool AskForNewExecuting() const { return FAskForNewExecuting; }
  bool CloseWithoutQuestions() const { return FCloseWithoutQuestions; }

  virtual bool CanStartProcess() { return true; }
  virtual void StartProcess() = 0;
  virtual void StopProcess() = 0;
  virtual bool CanCloseWizard() = 0;
  virtual bool IsProcessRunning() const = 0;
  // The window's image in the shared menu images (negative: none).
  virtual int IconIndex() const = 0;
  virtual void GetWizardCaption(QString &caption) const = 0;
  virtual int ObjectType() const { return -1; }
  virtual TManagerDatabase *ManagerDatabase() const { return FManagerDatabase; }
  virtual void SetManagerDatabaseValue(TManagerDatabase *database);
  virtual int GetDefaultWidth() const { return 590; }
  virtual int GetDefaultHeight() const { return 399; }
  virtual bool CanGoNext() const { return !IsProcessRunning(); }
  virtual bool CanStop() const { return IsProcessRunning(); }
  virtual bool CanRun() const { return !IsProcessRunning(); }
  virtual bool CloseWhenDBDisconnect() const { return true; }

  // IWindowBarForm.
  TManagerDatabase *GetManagerDatabase() const override { return ManagerDatabase(); }
  void SetManagerDatabase(TManagerDatabase *database) override {
    SetManagerDatabaseValue(database);
  }
  int GetIconIndex() const override { return IconIndex(); }
  int GetObjectType() const override { return ObjectType(); }
  bool GetCloseWhenDBDisconnect() const override { return CloseWhenDBDisconnect(); }
  bool IsModified() const override { return false; }
  QString GetWindowBarButtonCaption() const override;
  void StillClose() override;
  bool IsToolForm() const override { return true; }
  void SetDefaults() override { ScaleWizardImage(); }
  bool IsSameDatabase(TManagerDatabase *database) const override {
    return database == ManagerDatabase();
  }

  void FormatCaption() override;
  bool CanGoBack() const override;
  void UpdateButtons() override;
  // The window's default size, centred in the window manager's area.
  void ScaleWizardImage() override;
  bool CloseQuery() override;
  void reject() override;

protected:
  void FormCreate() override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void aReadyExecute() override;
  void aStopExecute() { StopProcess(); }
  void changeEvent(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  QCheckBox *FcbCloseWizard;
  QAction *FaStop;
  QPointer<TManagerDatabase> FManagerDatabase;
  bool FAskForNewExecuting = false;
  bool FCloseWithoutQuestions = false;
  bool FManageNextButton = false;
};
