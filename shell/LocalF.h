#pragma once

#include "shell/BaseF.h"

#include <QList>
#include <QPointer>

class QPlainTextEdit;
class TBar;
class TBarCombo;
class TBarManager;

// Section text is name=value per line; a line without "=" continues the
// value of the nearest named line above it (joined with CR LF). A first line
// without "=" stays as it is.
QStringList JoinContinuationLines(const QStringList &lines);

// The translator's localization editor: edits the active language file's
// section of a window or of one of its frames and applies it at once.
class TfmFormLocalize : public TBaseForm {
  Q_OBJECT
public:
  explicit TfmFormLocalize(QWidget *owner = nullptr);

  // Nothing for a null window; else runs the editor modally for it.
  static void ShowFormLocalizer(QWidget *window);

  void LoadObjectList(QWidget *window);
  // False when the user kept the section shown (Cancel on the save question).
  bool LoadSection(const QString &name);
  void aSaveExecute();
  void bcObjListChange();

  QString ObjectName() const { return FObjectName; }
  QPlainTextEdit *Memo() const { return FMemo; }
  TBarManager *BarManager() const { return FBarManager; }
  TBarCombo *ObjectList() const { return FObjList; }
  QAction *aSave() const { return FaSave; }
  int ObjectCount() const { return static_cast<int>(FObjects.size()); }
  QString ObjectSection(int index) const;

  void SetHelpContext() override;
  QString GetLocalizationName() const override { return QStringLiteral("fmFormLocalize"); }

protected:
  void BaseActionsUpdate() override;
  void closeEvent(QCloseEvent *event) override;

private:
  // False when the user chose to keep the text shown (Cancel).
  bool AskSaveChanges(bool threeButtons);
  void Find(bool again);
  void Replace();

  QPlainTextEdit *FMemo;
  TBarManager *FBarManager;
  TBar *FToolBar;
  TBarCombo *FObjList;
  QAction *FaSave;
  QAction *FaFind;
  QAction *FaReplace;
  QAction *FaSearchAgain;
  QString FObjectName;
  QString FSearchText;
  QList<QPointer<QObject>> FObjects;
  int FCurrentObject = -1;
};
