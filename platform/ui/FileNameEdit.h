#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <functional>

class QToolButton;

// A text box for a file or folder name with a "..." button that opens the
// file or folder dialog. The filter is written as the dialog lists read it
// elsewhere in the program: "Caption|pattern|Caption|pattern".
class TFilenameEdit : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
  enum TDialogKind { dkOpen, dkSave, dkFolder };
  explicit TFilenameEdit(TDialogKind kind = dkOpen, QWidget *parent = nullptr);

  QString Text() const;
  void SetText(const QString &text);
  QLineEdit *Edit() const { return FEdit; }
  QToolButton *Button() const { return FButton; }

  void SetFilter(const QString &filter) { FFilter = filter; }
  QString Filter() const { return FFilter; }
  // The extension a saved name gets when it has none ("sql").
  void SetDefaultExt(const QString &ext) { FDefaultExt = ext; }
  void SetDialogTitle(const QString &title) { FDialogTitle = title; }

  // Runs the dialog; a chosen name replaces the text (and fires OnChange).
  void Browse();
  // The Qt form of a "Caption|pattern|..." filter.
  static QString QtFilter(const QString &filter);

  // Fired after every change of the text, typed or chosen.
  std::function<void(TFilenameEdit *sender)> OnChange;

Q_SIGNALS:
  void textChanged(const QString &text);

protected:
  void changeEvent(QEvent *event) override;

private:
  TDialogKind FKind;
  QLineEdit *FEdit;
  QToolButton *FButton;
  QString FFilter, FDefaultExt, FDialogTitle;
};
