#pragma once

// The query builder window and frame of MySQL: the builder speaks the
// MySQL dialect, a box's columns come from an empty result of its table on
// the database's own session, and the object list shows the database's
// tables and views.

#include "sqlwindows/QueryBuilderFm.h"
#include "sqlwindows/ThreadedModalSQLBuilderF.h"
#include "sqlwindows/ThreadedSQLBuilderF.h"
#include "sqllang/MySqlSupportedFeatures.h"

#include <memory>

class TMyQueryBuilderFrame : public TQueryBuilderFrame {
  Q_OBJECT
public:
  // Adds Save Data to a File... ("aSaveData") and Export as PHP Page...
  // ("aExportAsPHPPage") for the rows of the result page.
  explicit TMyQueryBuilderFrame(QWidget *parent = nullptr);

protected:
  void UpdateVariantActions() override;
  std::unique_ptr<TQBSelectParser> CreateParser() override;
  std::unique_ptr<TDataSet> GetTableData(const QString &Name) override;
  TServerType GetTokenizerServerType() const override { return sqlMySQL5; }
  bool Explain(const QString &Sql, TTreeList *Plan) override;
  // A table of another database of the same server joins the query under
  // its qualified name.
  bool IsCrossDatabaseAllowed() const override { return true; }

private:
  // The frame's database keeps the letter case of table names (false
  // without a database).
  bool TableNamesKeepCase() const;

  // Gone with this part of the frame, before the builder's pages (children
  // of the frame) are freed: their parsers ask no more.
  std::shared_ptr<int> FParsersMayAsk = std::make_shared<int>(0);
};

class TfmMySQLBuilder : public TfmThreadedSQLBuilder {
  Q_OBJECT
public:
  // The owner is the class factory's argument: a window or nothing.
  explicit TfmMySQLBuilder(QObject *owner = nullptr);
  // What the server supports, for a window that asks another server's
  // questions (the database's own when none is set).
  void SetSupportedFeatures(TMySqlSupportedFeaturesPtr Features) {
    FFeatures = std::move(Features);
  }
  TMySqlSupportedFeaturesPtr SupportedFeatures() const;
  void SetManagerDatabase(TManagerDatabase *database) override;
  // Opens a new view editor for the database with the next free default
  // name of the object templates and the query as the view's (the start-up
  // binds it to the object editors); false when none opened.
  static std::function<bool(TManagerDatabase *database, const QString &query)> &
  NewViewEditorOpener();

protected:
  void BindFrameActions() override;
  TQueryBuilderFrame *CreateQueryBuilderFrame() override;
  void GetObjectKinds(QList<int> &Kinds) override;
  // A new view editor with the frame's query: the user names the view and
  // saves it there. An open transaction of the result page is ended first
  // (the view's statement would commit it unasked). The output names are
  // not used: the editor keeps the query as it is.
  bool CreateView(const QStringList &Columns) override;

private:
  TMySqlSupportedFeaturesPtr FFeatures;
};

class TfmMyModalSQLBuilder : public TfmThreadedModalSQLBuilder {
  Q_OBJECT
public:
  using TfmThreadedModalSQLBuilder::TfmThreadedModalSQLBuilder;

protected:
  TQueryBuilderFrame *CreateQueryBuilderFrame() override;
  void GetObjectKinds(QList<int> &Kinds) override;
  TObjectSortOrder GetDefaultSortOrder() const override { return soByName; }
};

// The dialog for a database: true with the built SELECT in SQL on OK.
bool ExecuteModalSQLBuilder(TManagerDatabase *Database, QString &SQL, QWidget *Owner = nullptr);

// Binds the Query Builder commands at start-up: the class factory makes the
// MySQL window, and tool windows of kind 2 open it (a new one when asked).
void RegisterQueryBuilderWindows();
