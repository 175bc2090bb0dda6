#pragma once

#include "shell/DialogTreeF.h"
#include "shell/FindOptionF.h"
#include "shell/LocFm.h"

#include <QList>
#include <functional>
#include <QPair>

class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The kind of dialog an option belongs to.
enum TOptionKind {
  okEnvironment,
  okEditor,
  okCustom,
  okHost,
  okDB,
  okHostProps,
  okDBProps,
  okObjectTemplates
};

// One control of an options dialog as the finder knows it: where it is and
// the texts it shows (each with the item it names, or -1 for the control
// as a whole).
struct TOptionFinder {
  QString ControlName;
  int PageIndex = -1;
  QList<QPair<QString, int>> ControlValues;
  QString FocusControl;
  QString FrameName;
  int NestedPageIndex = -1;
  QString NestedPageName;
  TOptionKind OptionKind = okCustom;
  QString Category;
  QString GroupCaption;
};
using TOptionFinders = QList<TOptionFinder>;

// The caption with its first "&" removed (a doubled one keeps one).
QString SmartCaption(const QString &caption);
// The searchable controls of a dialog: check boxes, radio buttons, labels
// of a control, column captions and list items on its pages, buttons only
// inside frames; hidden controls and controls on hidden pages are left out.
TOptionFinders CollectFormOptions(QWidget *form, TOptionKind kind, bool labelsAdmitted);
// The text shown for a kind in the result list.
QString OptionKindText(TOptionKind kind, const QWidget *owner);

// The option finder: type a few letters, pick a hit, and the dialog that
// holds it opens at the control. In the Find Option window it indexes
// every options dialog (made hidden for that); on a dialog's Find Option
// page it indexes that dialog.
class TFindOptionFrame : public TLocalizedFrame, public IFindOptionFrame {
  Q_OBJECT
public:
  TFindOptionFrame(QWidget *owner, bool findAllOptions);

  // Reads the options: in the Find Option window those of every options
  // dialog (read once per process), on a dialog's page that dialog's.
  void PrepareFinder();
  // How often this process read the options dialogs.
  static int OptionIndexBuilds();
  // Opens the current hit's dialog at its control (on the owning dialog's
  // own page: points at it there).
  void Search() override;
  bool CanShowOption() const override;
  QLineEdit *SearchEdit() const override { return FedOption; }
  // Runs the search for the typed text now (the typing timer's work).
  void TimerTimer();

  bool FindAllOptions() const { return FFindAllOptions; }
  const TOptionFinders &EnvOptions() const { return FEnvOptions; }
  const TOptionFinders &EditorOptions() const { return FEditorOptions; }
  const TOptionFinders &ObjectTemplatesOptions() const { return FObjectTemplatesOptions; }
  const TOptionFinders &CustomOptions() const { return FCustomOptions; }
  const TOptionFinders &DBOptions() const { return FDBOptions; }
  const TOptionFinders &DBPropsOptions() const { return FDBPropsOptions; }
  const TFoundOption &FoundOption() const { return FFoundOption; }
  TOptionKind CurrentKind() const { return FOptionKind; }

  QLineEdit *edOption() const { return FedOption; }
  QTreeWidget *tlAvailableOptions() const { return FtlAvailableOptions; }
  QPushButton *buShow() const { return FbuShow; }
  QTimer *Timer() const { return FTimer; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void FillAvailables(const TOptionFinders &finders, const QString &text);
  void MakeCurrent(QTreeWidgetItem *item);
  void SetFoundOption();

  QWidget *FOwner;
  bool FFindAllOptions;
  TOptionFinders FEnvOptions, FEditorOptions, FObjectTemplatesOptions, FCustomOptions, FDBOptions,
      FDBPropsOptions;
  QString FCurrentControlName;
  int FCurrentPageIndex = -1;
  QString FFrameName;
  int FNestedIndex = -1;
  QString FNestedPage;
  int FGroupIndex = -1;
  TOptionKind FOptionKind = okCustom;
  TFoundOption FFoundOption;
  QLineEdit *FedOption;
  QTreeWidget *FtlAvailableOptions;
  QPushButton *FbuShow;
  QWidget *FpaBottom;
  QTimer *FTimer;
};

// Opens the registration properties of the database with the alias at a
// found option (bound by the explorer); false when nothing was opened.
std::function<bool(const QString &Alias, const TFoundOption &Option)> &FindOptionRegisterDBInfo();

// The hook of the tree dialogs and the Find Option window.
QWidget *CreateFindOptionFrame(QWidget *form, QWidget *parent, bool findAllOptions);
