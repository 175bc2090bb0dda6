#pragma once

// The modal value list editor around the values frame.

#include "objecteditors/ValuesFm.h"
#include "shell/BaseF.h"

class TOkCancelFrame;

class TfmValuesEditor : public TBaseForm {
  Q_OBJECT
public:
  explicit TfmValuesEditor(QWidget *owner = nullptr);

  TValuesFrame *fmValues() const { return FfmValues; }
  TOkCancelFrame *frmOkCancel() const { return FfrmOkCancel; }
  void SetHelpContext() override { AssignHelpContext(5445); }

  // Fills the list and shows the window modally; true on OK.
  bool Execute();

protected:
  void showEvent(QShowEvent *event) override;

private:
  TValuesFrame *FfmValues;
  TOkCancelFrame *FfrmOkCancel;
};

// The joined values on OK; on Cancel the text passed in.
void ShowValuesEditor(const QString &values, const QString &enumValues, const QString &labelCaption,
                      QString &result, int imageIndex, bool quoted, TValuesType valuesType,
                      const QString &caption, const QString &columnCaption);
