#pragma once

// The options of one diagram page (Page Options of the designer window):
// the designer options frame on a copy of the page's grid, drawing switches
// and element styles; OK puts the copy into the page (the styles into its
// existing objects too when asked), Cancel leaves the page as it was, Reset
// to Defaults takes the program's designer options and the active theme's
// element styles into the copy.

#include "shell/DialogF.h"

#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;
class TAppearanceVDBDOptions;
class TBaseVDDOptions;
class TOkCancelFrame;
class TVDBDOptionsFrame;
class TvDBDCustomModel;
class TvDBDCustomModelOptions;

class TfmVDBDVisualOptions : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmVDBDVisualOptions(QWidget *owner = nullptr);
  ~TfmVDBDVisualOptions() override;

  TvDBDCustomModel *Model() const { return FModel; }
  // Takes the current page's options into the dialog's copy; the caption
  // names the page.
  void SetModel(TvDBDCustomModel *value);
  TVDBDOptionsFrame *frmOptions() const { return FfrmOptions; }
  TBaseVDDOptions *TmpOptions() const { return FTmpVDDOptions.get(); }
  TAppearanceVDBDOptions *TmpStyles() const { return FTmpStyles.get(); }
  QCheckBox *chApplyToAll() const { return FchApplyToAll; }
  QPushButton *buResetToDefaults() const { return FbuReset; }
  QPushButton *buOK() const;
  QPushButton *buCancel() const;
  // Asks before resetting; answers true for OK (tests answer it).
  std::function<bool(const QString &text)> OnConfirm;
  void buResetToDefaultsClick();
  // The copy into the page (what OK does).
  void ApplyToPage();

private:
  TvDBDCustomModel *FModel = nullptr;
  TvDBDCustomModelOptions *FModelOptions = nullptr;
  std::unique_ptr<TBaseVDDOptions> FTmpVDDOptions;
  std::unique_ptr<TAppearanceVDBDOptions> FTmpStyles;
  TVDBDOptionsFrame *FfrmOptions;
  QCheckBox *FchApplyToAll = nullptr;
  QPushButton *FbuReset;
  TOkCancelFrame *FOkCancel;
};

// "Diagram Options for Page '%s'" with the page's name, every "&" taken out.
QString VisualOptionsCaption(const QString &pageName);
// Runs the dialog on the model's current page: true when it closed with OK
// (the page then has the new options).
bool ShowVisualOptions(TvDBDCustomModel *model, QWidget *owner = nullptr);
