#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The progress window of a report being prepared (TReportProgress).
class TReportProgressWindow : public QDialog {
  Q_OBJECT
public:
  explicit TReportProgressWindow(QWidget *Parent);
  void SetProgress(int Page, int Line);
  QLabel *laProgress() const { return FlaProgress; }
  QPushButton *buCancel() const { return FbuCancel; }

private:
  QLabel *FlaProgress;
  QPushButton *FbuCancel;
};
