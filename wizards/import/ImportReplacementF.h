#pragma once

#include "shell/DialogF.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// The dialog that adds or edits one text replacement of a field format:
// the text to find, what replaces it and whether letter case counts.
class TfmImportReplacement : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmImportReplacement(QWidget *owner = nullptr);

  QLineEdit *edTextToFind() const { return FedTextToFind; }
  QLineEdit *edReplaceWith() const { return FedReplaceWith; }
  QCheckBox *chIgnoreCase() const { return FchIgnoreCase; }
  QPushButton *bOK() const { return FbOK; }
  QPushButton *bCancel() const { return FbCancel; }

protected:
  void showEvent(QShowEvent *event) override;

private:
  void UpdateOK();

  QLineEdit *FedTextToFind;
  QLineEdit *FedReplaceWith;
  QCheckBox *FchIgnoreCase;
  QPushButton *FbOK;
  QPushButton *FbCancel;
};

// Shows the dialog modally ("Edit Replacement" when there is a text to
// find, else "Add Replacement"); on OK the three values come back and the
// answer is true, otherwise they stay as they were.
bool EditImportReplacement(QString &TextToFind, QString &ReplaceWith, bool &IgnoreCase,
                           QWidget *owner = nullptr);
