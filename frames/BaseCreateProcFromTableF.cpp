#include "frames/BaseCreateProcFromTableF.h"

#include "foundation/localization/MessageStrings.h"
#include "frames/EditFm.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/PageControl.h"
#include "shell/OkCancelFr.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

TfmBaseProcFromTable::TfmBaseProcFromTable(QWidget *Owner) : TfmObjFromTable(Owner) {
  setObjectName(QStringLiteral("fmBaseProcFromTable"));
  chGrants()->setText(
      QStringLiteral("Grant EXECUTE on procedures according to the privileges on the table"));
  struct TKindText {
    const char *Check, *Caption, *Page, *Name, *Fields, *Splitter, *Frame;
    int Tag;
  };
  const TKindText texts[] = {{"Create SELECT procedure", "Select", "tsSelect", "edSelectName",
                              "tlSelectFields", "spSelect", "frmSelect", 2000},
                             {"Create INSERT procedure", "Insert", "tsInsert", "edInsertName",
                              "tlInsertFields", "spInsert", "frmInsert", 3000},
                             {"Create UPDATE procedure", "Update", "tsUpdate", "edUpdateName",
                              "tlUpdateFields", "spUpdate", "frmUpdate", 4000},
                             {"Create DELETE procedure", "Delete", "tsDelete", "edDeleteName",
                              "tlDeleteFields", "spDelete", "frmDelete", 5000}};
  auto *kinds = new QGroupBox(QStringLiteral(" Procedure type "), paOptions());
  auto *kindsLayout = new QVBoxLayout(kinds);
  for (int kind = ptSelect; kind <= ptDelete; ++kind) {
    const TKindText &t = texts[kind];
    TKindPage &p = FPages[kind];
    p.Check = new QCheckBox(QLatin1String(t.Check), kinds);
    p.Check->setObjectName(QStringLiteral("ch%1").arg(QLatin1String(t.Caption)));
    p.Check->setChecked(true);
    kindsLayout->addWidget(p.Check);
    connect(p.Check, &QCheckBox::toggled, this, [this] { KindChoiceChanged(); });
    p.Page = AddPage(QLatin1String(t.Caption), t.Tag, -1, QLatin1String(t.Page));
    p.Name = new QLineEdit(p.Page);
    p.Name->setObjectName(QLatin1String(t.Name));
    p.Fields = NewFieldList(p.Page, QLatin1String(t.Fields));
    p.Frame = CreateFrame<TEditFrame>();
    p.Frame->setObjectName(QLatin1String(t.Frame));
    auto *layout = new QVBoxLayout(p.Page);
    auto *name = new QFormLayout;
    name->addRow(QStringLiteral("Name"), p.Name);
    layout->addLayout(name);
    auto *split = new QSplitter(Qt::Vertical, p.Page);
    split->setObjectName(QLatin1String(t.Splitter));
    split->addWidget(p.Fields);
    split->addWidget(p.Frame);
    layout->addWidget(split, 1);
    connect(p.Name, &QLineEdit::textChanged, this, [this, kind] {
      if (FLoaded)
        Generate(TProcType(kind));
    });
  }
  auto *options = new QVBoxLayout(paOptions());
  options->addWidget(kinds);
  options->addStretch();
  resize(720, 520);
}

void TfmBaseProcFromTable::FormCreate() {
  TfmObjFromTable::FormCreate();
  Pages()->OnChange = [this] { PageChanged(); };
}

void TfmBaseProcFromTable::SetDatabase(TManagerDatabase *Value) {
  if (Value == Database())
    return;
  TfmObjFromTable::SetDatabase(Value);
  for (const TKindPage &p : FPages) {
    p.Frame->SetDatabase(Value);
    if (Value && Value->NeedCapitalizeNames())
      MakeUpperCase(p.Name);
  }
}

void TfmBaseProcFromTable::SetTableName(const QString &Value) {
  if (Value == TableName())
    return;
  TfmObjFromTable::SetTableName(Value);
  setWindowTitle(Format(GetMessageString(QStringLiteral("sCreateProcFromTable"),
                                         QStringLiteral("Create Procedures From Table %s")),
                        {Value}));
}

void TfmBaseProcFromTable::PageChanged() {
  FCurrentType = ptSelect;
  for (int kind = ptSelect; kind <= ptDelete; ++kind)
    if (Pages()->ActivePage() == FPages[kind].Page)
      FCurrentType = TProcType(kind);
}

void TfmBaseProcFromTable::SetFieldsChecked(TFieldsCheckMode Mode) {
  TTabSheet *page = Pages()->ActivePage();
  for (const TKindPage &p : FPages)
    if (p.Page == page) {
      FLoaded = false;
      CheckFields(p.Fields, Mode);
      FLoaded = true;
      FieldsChanged(p.Fields);
    }
}

void TfmBaseProcFromTable::AddField(TMetaNamedItem *Field, int) {
  for (const TKindPage &p : FPages)
    AddFieldNode(p.Fields, Field, true, -1);
}

void TfmBaseProcFromTable::Generate(TProcType Kind) {
  switch (Kind) {
  case ptSelect:
    GenerateSelectText();
    break;
  case ptInsert:
    GenerateInsertText();
    break;
  case ptUpdate:
    GenerateUpdateText();
    break;
  case ptDelete:
    GenerateDeleteText();
    break;
  }
}

void TfmBaseProcFromTable::GenerateTexts() {
  for (int kind = ptSelect; kind <= ptDelete; ++kind)
    Generate(TProcType(kind));
}

void TfmBaseProcFromTable::FieldsChanged(QTreeWidget *List) {
  if (!FLoaded)
    return;
  for (int kind = ptSelect; kind <= ptDelete; ++kind)
    if (FPages[kind].Fields == List)
      Generate(TProcType(kind));
}

void TfmBaseProcFromTable::KindChoiceChanged() {
  bool any = false;
  for (const TKindPage &p : FPages) {
    p.Page->SetTabVisible(p.Check->isChecked());
    any = any || p.Check->isChecked();
  }
  BuildCategoryTree();
  OkCancel()->buOK()->setEnabled(any);
}
