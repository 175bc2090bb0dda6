#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The small window shown while a source file is read: no frame, above the
// other windows, centred, with "Loading...", the file (its leading folders
// shortened away when it is too long), a busy bar and Cancel.
class TfmInfeed3Loading : public QDialog {
  Q_OBJECT
public:
  TfmInfeed3Loading(QWidget *owner, const QString &text);

  const QString &LoadingInfo() const { return FLoadingInfo; }
  // The text as drawn in the given width: leading folders elided.
  QString ShownText(int width) const;
  QLabel *laLoading() const { return FlaLoading; }
  QPushButton *buCancel() const { return FbuCancel; }

  std::function<void()> OnCancel;

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  QString FLoadingInfo;
  QLabel *FlaLoading;
  QWidget *FpbLoadingInfo;
  QProgressBar *FAnimate;
  QPushButton *FbuCancel;
};

// Shows the loading window without waiting; the caller frees it.
TfmInfeed3Loading *ShowImportLoadingWindow(QWidget *owner, const QString &text);
