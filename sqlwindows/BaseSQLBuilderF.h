#pragma once

// The "Query Builder" window: the query builder frame against one
// registered database, its objects in a list to drag or double-click onto
// the work area, the commands to run and clear the query, and a message
// pane with the result of the last run. Several windows may be open; each
// takes the smallest free number, which names its settings section. The
// decisions that need no widget are in SQLBuilderRules.h; the MySQL window
// supplies the frame and the object list.

#include "frames/BaseDBDependToolF.h"

#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class TQueryBuilderFrame;

// The list of a database's objects for a query builder: several may be
// chosen and dragged onto the work area (the frame accepts its drops); a
// double click adds the chosen ones (AddObjects gets their names).
QTreeWidget *CreateBuilderObjectList(std::function<void(const QStringList &Names)> AddObjects);
// The names of the objects chosen in such a list, in the order chosen.
QStringList SelectedObjectNames(QTreeWidget *List);

class TfmBaseSQLBuilder : public TfmBaseDBDependTool {
  Q_OBJECT
public:
  explicit TfmBaseSQLBuilder(QWidget *owner = nullptr);
  ~TfmBaseSQLBuilder() override;

  TQueryBuilderFrame *QueryBuilderFrame() const { return FQueryBuilderFrame; }
  QTreeWidget *tlObjects() const { return FtlObjects; }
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
  // Reads the database's tables and views into the object list again.
  void RefreshObjectList();
  // The objects chosen in the list, added as a double click adds them.
  void AddSelectedObjects();

protected:
  void FormCreate() override;
  // The frame of the server kind.
  virtual TQueryBuilderFrame *CreateQueryBuilderFrame() = 0;
  // The names of the database's tables and views, in list order.
  virtual QStringList GetObjectNames() = 0;

private:
  void BuildWindow();
  void BuildActions();

  TQueryBuilderFrame *FQueryBuilderFrame = nullptr;
  QTreeWidget *FtlObjects = nullptr;
  QWidget *FpaMessage = nullptr;
  QLabel *FErrorImage = nullptr;
  QPlainTextEdit *FmmMessage = nullptr;
  int FQBNumber = 0;
};
