#pragma once

#include "shell/WizardF.h"

#include <QStringList>

class QFileDialog;
class QMenu;
class TAdvancedImageComboBox;

// The most recent template files a wizard keeps under its registry key.
constexpr int MaxTemplateListCount = 14;

// A wizard whose settings can be saved as a template file (".mt") and
// loaded again, with a list of the recently used templates for wizards
// that name a registry key for it. The file's contents are the concrete
// wizard's; this layer names the file and keeps the list.
class TfmWizardWithTemplate : public TfmWizard {
  Q_OBJECT
public:
  explicit TfmWizardWithTemplate(QWidget *owner = nullptr);

  QPushButton *bTemplates() const { return FbTemplates; }
  QMenu *pmTemplates() const { return FpmTemplates; }
  QMenu *pmTemplateList() const { return FpmTemplateList; }
  QAction *aLoadTemplate() const { return FaLoadTemplate; }
  QAction *aSaveTemplate() const { return FaSaveTemplate; }
  QAction *aReopenTemplate() const { return FaReopenTemplate; }
  QFileDialog *dlgLoadTemplate() const { return FdlgLoadTemplate; }
  QFileDialog *dlgSaveTemplate() const { return FdlgSaveTemplate; }
  const QStringList &TemplateList() const { return FTemplateList; }

  // Reads the wizard's settings from a template file (nothing here).
  virtual void LoadTemplate(const QString &fileName);
  // Writes the settings into a template file; the base deletes an older
  // file of that name, the concrete wizards then write their sections.
  virtual void SaveTemplate(const QString &fileName);
  // The registry key of the recent-template list; empty: the wizard keeps
  // no list and offers no Reopen.
  virtual void GetTemplateListKey(QString &key) const;
  virtual bool ExecuteSaveTemplateDialog();
  bool HasTemplateList() const;

  // Loads one template; a file that cannot be read, or a template the
  // wizard refuses, is reported and leaves the settings as they were.
  // True when it was loaded.
  bool LoadTemplateFile(const QString &fileName);
  // Tells that a template's sections are damaged (a count that is no number,
  // below zero or counts more items than the section holds); what they hold
  // is loaded. Nothing for no sections.
  void ShowDamagedTemplate(const QString &fileName, const QStringList &sections);
  // Its text, for windows that load a template without being one of these.
  static QString DamagedTemplateText(const QString &fileName, const QStringList &sections);
  // The recent list as another instance may have changed it.
  void ReloadTemplateList();
  // The file moves to (or enters at) the top of the list, which is stored.
  void PutTemplateOnTop(const QString &fileName);
  // Rebuilds the Reopen sub-menu: the listed files that still exist.
  void RebuildTemplateMenu();

  // Selects the first entry whose text equals FindText, ignoring case.
  static bool FindInImageCombobox(TAdvancedImageComboBox *combo, const QString &findText);

protected:
  void FormCreate() override;
  void FormDestroy() override;
  void BaseActionsUpdate() override;
  void aLoadTemplateExecute();
  void aSaveTemplateExecute();

private:
  void StoreTemplateList();

  QPushButton *FbTemplates;
  QMenu *FpmTemplates;
  QMenu *FpmTemplateList;
  QAction *FaLoadTemplate;
  QAction *FaSaveTemplate;
  QAction *FaReopenTemplate;
  QFileDialog *FdlgLoadTemplate;
  QFileDialog *FdlgSaveTemplate;
  QStringList FTemplateList;
};
