#pragma once

// "Create Procedures From Table": up to four procedures that select,
// insert, update and delete rows of the table, each on a page with its
// name, its columns and its text. The texts come from a server kind's
// subclass.

#include "frames/CreateObjFromTableF.h"

#include <array>

class QSplitter;

enum TProcType { ptSelect, ptInsert, ptUpdate, ptDelete };

class TfmBaseProcFromTable : public TfmObjFromTable {
  Q_OBJECT
public:
  explicit TfmBaseProcFromTable(QWidget *Owner = nullptr);

  QCheckBox *chKind(TProcType Kind) const { return FPages[Kind].Check; }
  TTabSheet *tsKind(TProcType Kind) const { return FPages[Kind].Page; }
  QLineEdit *edName(TProcType Kind) const { return FPages[Kind].Name; }
  QTreeWidget *tlFields(TProcType Kind) const { return FPages[Kind].Fields; }
  TEditFrame *frmKind(TProcType Kind) const { return FPages[Kind].Frame; }
  TProcType CurrentType() const { return FCurrentType; }
  QSplitter *spKind(TProcType Kind) const { return FPages[Kind].Splitter; }
  // The SQL pane's height as a share of its page's (0 while not set).
  double SplitRatio(TProcType Kind) const { return FPages[Kind].Ratio; }

  void SetDatabase(TManagerDatabase *Value) override;
  void SetTableName(const QString &Value) override;
  // The placement and the panes' shares are kept.
  QString GetSettingsSection(int Index) const override;

protected:
  virtual void GenerateDeleteText() = 0;
  virtual void GenerateInsertText() = 0;
  virtual void GenerateSelectText() = 0;
  virtual void GenerateUpdateText() = 0;

  TEditFrame *GetCurrentEditFrame() override { return FPages[FCurrentType].Frame; }
  TTabSheet *GetCurrentPage() override { return FPages[FCurrentType].Page; }
  // Works on the column list of the active page.
  void SetFieldsChecked(TFieldsCheckMode Mode) override;
  void AddField(TMetaNamedItem *Field, int LastIndex) override;
  void GenerateTexts() override;
  void FieldsChanged(QTreeWidget *List) override;
  void FormCreate() override;
  // The SQL panes keep their share of the page ("SelectSplRatio" ...).
  void DoLoadSettings() override;
  void DoSaveSettings() override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  struct TKindPage {
    QCheckBox *Check = nullptr;
    TTabSheet *Page = nullptr;
    QLineEdit *Name = nullptr;
    QTreeWidget *Fields = nullptr;
    TEditFrame *Frame = nullptr;
    QSplitter *Splitter = nullptr;
    double Ratio = 0;
  };
  void ApplyRatio(TKindPage &Page);
  void Generate(TProcType Kind);
  void KindChoiceChanged();
  void PageChanged();

  std::array<TKindPage, 4> FPages;
  TProcType FCurrentType = ptSelect;
};
