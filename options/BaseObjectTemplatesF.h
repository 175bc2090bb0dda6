#pragma once

#include "options/OptionsDialogF.h"

#include <memory>

class QLabel;
class TBaseTemplates;
class TObjTemplatesFrame;

// "Object Templates": the name templates new objects are named from, on a
// working copy of the settings' object templates; Apply and OK store it.
class TfmBaseObjectTemplates : public TfmOptionsDialog {
  Q_OBJECT
public:
  enum TCategory {
    tcFindOption = 1,
    tcTables,
    tcSubobjects,
    tcReports,
    tcFavoriteQueries,
    tcFavoriteObjects
  };

  explicit TfmBaseObjectTemplates(QWidget *owner = nullptr);
  ~TfmBaseObjectTemplates() override;

  // Fills the pages, runs the dialog and applies on OK.
  bool TemplatesOptions();
  // Runs the dialog at a found option and applies on OK.
  bool ShowOptionsEx(const TFoundOption &option, const QString &name) override;
  void LoadTemplates() { LoadTemplatePages(); }
  void SetHelpContext() override;
  QString GetSettingsSection(int index) const override;
  int FindOptionImageIndex() const override { return 327; }

  TBaseTemplates *TmpSettings() const { return FTmpSettings; }
  virtual TBaseTemplates *CreateTmpTemplates() = 0;
  virtual void LoadTemplatePages();
  virtual void ResetCustomCategory(int category) = 0;
  virtual void SaveTemplatePages();
  bool GetCanResetCategory() const override;
  int GetActiveCategory() const override;

  void buApplyClick() override;
  void aResetCurrentExecute() override;
  void aResetDefaultExecute() override;

  // The frame of a page's template by its name ("fmTables").
  TObjTemplatesFrame *Frame(const char *name) const;

protected:
  void FormCreate() override;
  void CreatePages() override;
  // A page holding one template: its caption line and its frame.
  TTabSheet *NewTemplatePage(const char *name, const QString &caption, int tag, int image,
                             int category, const QString &label, const char *frameName);
  // A labelled template frame in a layout.
  TObjTemplatesFrame *AddTemplate(QLayout *into, const char *frameName, const QString &label);

private:
  void Apply();

  TBaseTemplates *FTmpSettings = nullptr;
};

// A new object templates dialog (through the class factory when a class is
// registered there).
std::unique_ptr<TfmBaseObjectTemplates> CreateObjectTemplatesDialog(QWidget *owner);
// Runs the object templates (through the class factory); true on OK.
bool ShowObjectTemplatesDialog();
