#pragma once

#include "wizards/export/CustomExportF.h"

#include <QPointer>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QToolButton;
class TExtraDualList;

// The wizard the program's windows open to export data: the destination
// (format and file) and field pages on top of the export wizard core, the
// source opened from the database, the default file name and the question
// before an existing file is overwritten.
class TfmDataExport : public TfmCustomExport {
  Q_OBJECT
public:
  explicit TfmDataExport(QObject *owner = nullptr);
  ~TfmDataExport() override;

  void SetFormatIndex(int value) override;
  void SetMaxRecCount(int value) { FMaxRecCount = value; }
  void SetExportedFieldList(const QStringList &list);
  void SetSQL(const QString &text);
  QString SQLText() const { return FSql; }
  void SetIsDataFromQuery(bool value);
  bool IsDataFromQuery() const { return FIsDataFromQuery; }
  void SetTableName(const QString &name) { FTableName = name; }
  QString TableName() const { return FTableName; }
  void SetFileName(const QString &name) { FFileName = name; }
  void SetHasExternalCursor(bool value) { FHasExternalCursor = value; }
  // A source whose rows the export copies (a tree list, a dataset).
  void SetPreparedDataSource(QObject *source, bool includeSubTrees) {
    FPreparedDataSource = source;
    FIncludeSubTrees = includeSubTrees;
  }
  bool HasExternalCursor() const { return FHasExternalCursor; }
  // Opens the source's structure and proposes the file name (once, after
  // the entry point has set the wizard up); false when the source cannot
  // be prepared.
  bool PrepareSource();
  // The base of the default file name.
  virtual QString TableNameToFileName(const QString &name) const;

  bool CanGoNext() const override;

  QButtonGroup *rgDestFormat() const { return FrgDestFormat; }
  QGroupBox *gbDestFormat() const { return FgbDestFormat; }
  QLineEdit *edFileName() const { return FedFileName; }
  TExtraDualList *dlFields() const { return FdlFields; }
  QCheckBox *cbAllowCaptions() const { return FcbAllowCaptions; }
  TTabSheet *tsFields() const { return FtsFields; }
  QToolButton *buAddToHeader() const { return FbuAddToHeader; }
  QToolButton *buAddToFooter() const { return FbuAddToFooter; }

  // The answer to the overwrite question (tests set it: 101 Overwrite,
  // 102 Make Unique, other Cancel); unset: the question is asked.
  std::function<int(const QString &file, bool withTimestamp, bool &timestamp)> OnAskOverwrite;

protected:
  void ExportTypeChanged() override;
  void FillControlsFromEngine(bool FromEngine) override;
  void LoadTemplate(const QString &fileName) override;
  void aReadyExecute() override;
  void closeEvent(QCloseEvent *event) override;

private:
  void BuildDataPages();
  void aNextExecute();
  // 101 Overwrite, 102 Make Unique, otherwise Cancel.
  int AskOverwrite(const QString &file, bool withTimestamp, bool &timestamp);
  bool OpenSourceDataSet();
  void FillFieldList(bool SelectAll);
  // The spreadsheet page's Fields list and chart column boxes.
  void FillXLSFormatLists();
  void SetEngineFileName(const QString &name);
  void AddQueryToMemo(QPlainTextEdit *memo, bool asTemplate);
  void FreeSource();

  TExtraDualList *FdlFields;
  int FMaxRecCount = -1;
  QString FFileName;
  QString FSql;
  QString FTableName;
  bool FOverwriteFile = false;
  bool FIsDataFromQuery = false;
  bool FHasExternalCursor = false;
  // The window's rows end with it; the copy is taken at once.
  QPointer<QObject> FPreparedDataSource;
  bool FIncludeSubTrees = false;
  std::unique_ptr<TDataSet> FSourceDataSet;
  TTabSheet *FtsFields;
  QGroupBox *FgbDestFormat;
  QButtonGroup *FrgDestFormat;
  QLineEdit *FedFileName;
  QCheckBox *FcbAllowCaptions;
  QToolButton *FbuAddToHeader;
  QToolButton *FbuAddToFooter;
  bool FFilling = false;
};
