#pragma once

#include <QPointer>

// The "Query Builder" window: the query builder frame against one
// registered database, its objects in a list to drag or double-click onto
// the work area, the commands to run and clear the query, and a message
// pane with the result of the last run. Several windows may be open; each
// takes the smallest free number, which names its settings section. The
// decisions that need no widget are in SQLBuilderRules.h; the MySQL window
// supplies the frame and the object list.

#include "frames/BaseDBDependToolF.h"
#include "sqlwindows/QBPrintPreviewRules.h"

#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class TBarPopupMenu;
class TObjectListController;
class TQueryBuilderFrame;
class TTreeList;

// The list of a database's objects for a query builder: several may be
// chosen and dragged onto the work area (the frame accepts its drops); a
// double click adds the chosen ones (Add runs).
TTreeList *CreateBuilderObjectList(std::function<void()> Add);
// The texts of the nodes chosen in such a list, in the order chosen.
QStringList SelectedObjectNames(TTreeList *List);

class TfmBaseSQLBuilder : public TfmBaseDBDependTool {
  Q_OBJECT
public:
  explicit TfmBaseSQLBuilder(QWidget *owner = nullptr);
  ~TfmBaseSQLBuilder() override;

  TQueryBuilderFrame *QueryBuilderFrame() const { return FQueryBuilderFrame; }
  TTreeList *tlObjects() const { return FtlObjects; }
  TObjectListController *ObjectListController() const { return FObjectListController; }
  // The object list's menu ("Show Objects").
  TBarPopupMenu *pmObjects() const { return FpmObjects; }
  // The Execute button's drop-down (Explain Query on Execution).
  TBarPopupMenu *pmRun() const { return FpmRun; }
  QWidget *paMessage() const { return FpaMessage; }
  QPlainTextEdit *mmMessage() const { return FmmMessage; }
  QAction *Action(const QString &Name) const;
  int QBNumber() const { return FQBNumber; }
  // The open query builder windows, in the order they were made.
  static QList<TfmBaseSQLBuilder *> OpenBuilders();

  QString ObjectName() const override;
  int ObjectType() const override { return 12; }
  bool IsToolForm() const override { return true; }
  bool CloseWhenDBDisconnect() const override { return false; }
  void SetManagerDatabase(TManagerDatabase *database) override;
  void FormatCaption() override;
  bool Compile() override;
  QString FormSettingsSection() const;
  // An open transaction of the result page is committed or rolled back as
  // the user answers; Cancel keeps the window open.
  bool CloseQuery() override;

  // Shows or hides the message pane with a text; an error shows the icon.
  void ShowMessagePane(bool Show, const QString &Text, bool IsError);
  // Fills the object list again (names reloaded when old).
  void RefreshObjectList();
  // The objects chosen in the list, added as a double click adds them.
  void AddSelectedObjects();
  // Enables the frame's and the window's commands and shows the navigation
  // groups for the page the frame shows.
  void UpdateBuilderActions();
  // The Print group and its items: page setup, print, load and save report.
  class TNavBarGroup *nbgPrint() const {
    return FnbgPrint;
  }
  const QList<class TNavBarItem *> &PrintItems() const { return FPrintItems; }
  // Create View: the output columns of the query (none for a union or an
  // edited text) go to CreateView.
  void CreateViewCommand();
  // The print options of the preview and the print setup.
  TQBPrintOptions *PrintOptions() { return &FPrintOptions; }

protected:
  void FormCreate() override;
  // The window's part of the update, after every update of the frame's.
  void UpdateWindowActions();
  // Explain Query on Execution and the frame's run follow the option.
  void FollowExplainOption();
  // The frame of the server kind.
  virtual TQueryBuilderFrame *CreateQueryBuilderFrame() = 0;
  // The kinds (image indexes) the object list offers.
  virtual void GetObjectKinds(QList<int> &Kinds) = 0;
  // Makes a view of the frame's query with these output columns (empty:
  // the query's own); false when no view was made.
  virtual bool CreateView(const QStringList &Columns) = 0;
  // Procedure boxes may stand in a view's query.
  virtual bool AllowProcInView() const { return true; }
  // A variant's window items for frame commands of its own, after the
  // base's (the data group takes Save Data and the like).
  virtual void BindFrameActions() {}
  // The window's items for a running query, after Execute (the toolbar is
  // built by then).
  virtual void AddExecutionItems() {}
  class TNavBarGroup *nbgData() const {
    return FnbgData;
  }

  // Adds a toolbar button for the command (a group starts before it).
  class TBarButton *AddToolbarButton(QAction *Action, bool Group);
  void DoLoadSettings() override;
  void RefreshOptions() override;
  void DoSaveSettings() override;

private:
  void BuildWindow();
  void BuildActions();

  TQueryBuilderFrame *FQueryBuilderFrame = nullptr;
  TTreeList *FtlObjects = nullptr;
  TBarPopupMenu *FpmObjects = nullptr;
  TBarPopupMenu *FpmRun = nullptr;
  QAction *FbbExplainOnExec = nullptr;
  TObjectListController *FObjectListController = nullptr;
  class TBarButton *FbbShowObjects = nullptr;
  class TNavBarGroup *FnbgBuilder = nullptr, *FnbgEdit = nullptr, *FnbgData = nullptr,
                     *FnbgPrint = nullptr;
  // The Print group's items: page setup, print, load and save report.
  QList<class TNavBarItem *> FPrintItems;
  // The result frame whose page changes the Print group follows.
  QPointer<QObject> FWatchedDataFrame;
  QWidget *FpaMessage = nullptr;
  QLabel *FErrorImage = nullptr;
  QPlainTextEdit *FmmMessage = nullptr;
  int FQBNumber = 0;
  TQBPrintOptions FPrintOptions;
};
