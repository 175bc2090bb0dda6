#include "frames/BaseCreateViewFromTableF.h"

#include "appcore/BaseServer.h"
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

namespace {

TEditFrame *FillPage(TTabSheet *Page, const QString &Name) {
  auto *frame = CreateFrame<TEditFrame>(Page);
  frame->setObjectName(Name);
  auto *layout = new QVBoxLayout(Page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);
  return frame;
}

} // namespace

TfmBaseViewFromTable::TfmBaseViewFromTable(QWidget *Owner)
    : TfmObjFromTable(Owner), FchBeforeInsert(new QCheckBox(QStringLiteral("Before Insert"), this)),
      FchBeforeUpdate(new QCheckBox(QStringLiteral("Before Update"), this)),
      FchBeforeDelete(new QCheckBox(QStringLiteral("Before Delete"), this)),
      FtsInfo(AddPage(QStringLiteral("View info"), 2001, -1, QStringLiteral("tsInfo"))),
      FtsInsert(AddPage(QStringLiteral("Before insert"), 3000, -1, QStringLiteral("tsInsert"))),
      FtsUpdate(AddPage(QStringLiteral("Before update"), 4000, -1, QStringLiteral("tsUpdate"))),
      FtsDelete(AddPage(QStringLiteral("Before delete"), 5000, -1, QStringLiteral("tsDelete"))),
      FedViewName(new QLineEdit(this)), FtlFields(NewFieldList(this, QStringLiteral("tlFields"))),
      FfrmViewText(CreateFrame<TEditFrame>()),
      FfrmBeforeInsert(FillPage(FtsInsert, QStringLiteral("frmBeforeInsert"))),
      FfrmBeforeUpdate(FillPage(FtsUpdate, QStringLiteral("frmBeforeUpdate"))),
      FfrmBeforeDelete(FillPage(FtsDelete, QStringLiteral("frmBeforeDelete"))) {
  setObjectName(QStringLiteral("fmBaseViewFromTable"));
  setWindowTitle(QStringLiteral("Create View"));
  chGrants()->setText(
      QStringLiteral("Grant privileges on view according to the privileges on the table"));
  auto *triggers = new QGroupBox(QStringLiteral(" Triggers "), paOptions());
  auto *triggersLayout = new QVBoxLayout(triggers);
  int tag = 1;
  for (QCheckBox *box : {FchBeforeInsert, FchBeforeUpdate, FchBeforeDelete}) {
    box->setObjectName(tag == 1   ? QStringLiteral("chBeforeInsert")
                       : tag == 2 ? QStringLiteral("chBeforeUpdate")
                                  : QStringLiteral("chBeforeDelete"));
    triggersLayout->addWidget(box);
    connect(box, &QCheckBox::toggled, this, [this, tag] { TriggerChoiceChanged(tag); });
    ++tag;
  }
  auto *options = new QVBoxLayout(paOptions());
  options->addWidget(triggers);
  options->addStretch();

  FedViewName->setObjectName(QStringLiteral("edViewName"));
  FfrmViewText->setObjectName(QStringLiteral("frmViewText"));
  auto *info = new QVBoxLayout(FtsInfo);
  auto *name = new QFormLayout;
  name->addRow(QStringLiteral("Name"), FedViewName);
  info->addLayout(name);
  auto *split = new QSplitter(Qt::Vertical, FtsInfo);
  split->setObjectName(QStringLiteral("spViewText"));
  split->addWidget(FtlFields);
  split->addWidget(FfrmViewText);
  info->addWidget(split, 1);
  connect(FedViewName, &QLineEdit::textChanged, this, [this] {
    if (FLoaded)
      GenerateViewText();
  });
  resize(720, 520);
}

void TfmBaseViewFromTable::FormCreate() {
  TfmObjFromTable::FormCreate();
  for (TTabSheet *page : {FtsInsert, FtsUpdate, FtsDelete})
    page->SetTabVisible(false);
  BuildCategoryTree();
  Pages()->OnChange = [this] { PageChanged(); };
}

void TfmBaseViewFromTable::SetDatabase(TManagerDatabase *Value) {
  if (Value == Database())
    return;
  TfmObjFromTable::SetDatabase(Value);
  for (TEditFrame *frame : {FfrmViewText, FfrmBeforeInsert, FfrmBeforeUpdate, FfrmBeforeDelete})
    frame->SetDatabase(Value);
  if (Value && Value->NeedCapitalizeNames())
    MakeUpperCase(FedViewName);
}

void TfmBaseViewFromTable::SetTableName(const QString &Value) {
  if (Value == TableName())
    return;
  TfmObjFromTable::SetTableName(Value);
  setWindowTitle(Format(GetMessageString(QStringLiteral("sCreateViewFromTable"),
                                         QStringLiteral("Create View From Table %s")),
                        {Value}));
}

QString TfmBaseViewFromTable::GetFieldList() {
  TBaseServer *kind = GetServerKind();
  QStringList lines;
  for (const QString &name : CheckedNames(FtlFields))
    lines << QStringLiteral("    ") + (kind ? kind->FormatIdentifier(name, Database()) : name);
  return lines.join(QStringLiteral(",\r\n"));
}

TEditFrame *TfmBaseViewFromTable::GetCurrentEditFrame() {
  switch (FCurrentType) {
  case vtInsert:
    return FfrmBeforeInsert;
  case vtUpdate:
    return FfrmBeforeUpdate;
  case vtDelete:
    return FfrmBeforeDelete;
  default:
    return FfrmViewText;
  }
}

TTabSheet *TfmBaseViewFromTable::GetCurrentPage() {
  switch (FCurrentType) {
  case vtInsert:
    return FtsInsert;
  case vtUpdate:
    return FtsUpdate;
  case vtDelete:
    return FtsDelete;
  default:
    return FtsInfo;
  }
}

void TfmBaseViewFromTable::PageChanged() {
  TTabSheet *page = Pages()->ActivePage();
  FCurrentType = page == FtsDelete   ? vtDelete
                 : page == FtsUpdate ? vtUpdate
                 : page == FtsInsert ? vtInsert
                                     : vtView;
}

void TfmBaseViewFromTable::SetFieldsChecked(TFieldsCheckMode Mode) {
  CheckFields(FtlFields, Mode);
  FieldsChanged(FtlFields);
}

void TfmBaseViewFromTable::AddField(TMetaNamedItem *Field, int) {
  AddFieldNode(FtlFields, Field, true, -1);
}

void TfmBaseViewFromTable::FieldsChanged(QTreeWidget *) {
  if (!FLoaded)
    return;
  GenerateViewText();
  if (FchBeforeInsert->isChecked())
    GenerateBeforeInsertText();
  if (FchBeforeUpdate->isChecked())
    GenerateBeforeUpdateText();
  if (FchBeforeDelete->isChecked())
    GenerateBeforeDeleteText();
}

void TfmBaseViewFromTable::TriggerChoiceChanged(int Tag) {
  QCheckBox *box = Tag == 1 ? FchBeforeInsert : Tag == 2 ? FchBeforeUpdate : FchBeforeDelete;
  TTabSheet *page = Tag == 1 ? FtsInsert : Tag == 2 ? FtsUpdate : FtsDelete;
  page->SetTabVisible(box->isChecked());
  if (box->isChecked()) {
    if (Tag == 1)
      GenerateBeforeInsertText();
    else if (Tag == 2)
      GenerateBeforeUpdateText();
    else
      GenerateBeforeDeleteText();
  }
  BuildCategoryTree();
  OkCancel()->buOK()->setEnabled(!FedViewName->text().trimmed().isEmpty());
}
