#include "frames/BaseCreateProcFromTableF.h"

#include "foundation/forms/FormPlacement.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/EditFm.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/PageControl.h"
#include "shell/OkCancelFr.h"
#include "shell/VantixGUICommonFunx.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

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
    p.Splitter = split;
    connect(split, &QSplitter::splitterMoved, this, [this, kind] {
      TKindPage &page = FPages[kind];
      if (page.Page->height() > 0)
        page.Ratio = double(page.Frame->height()) / page.Page->height();
    });
    p.Page->installEventFilter(this);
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

namespace {
const char *const RatioNames[] = {"SelectSplRatio", "InsertSplRatio", "UpdateSplRatio",
                                  "DeleteSplRatio"};
} // namespace

QString TfmBaseProcFromTable::GetSettingsSection(int) const {
  return QStringLiteral("CreateProcFromTable");
}

void TfmBaseProcFromTable::DoLoadSettings() {
  TfmObjFromTable::DoLoadSettings();
  for (int kind = ptSelect; kind <= ptDelete; ++kind) {
    bool number = false;
    const double ratio =
        EnsureStoredValue(FormStorage(), QLatin1String(RatioNames[kind]), -1).toDouble(&number);
    // Anything but a share strictly between 0 and 1 keeps the designed height.
    FPages[kind].Ratio = number && ratio > 0 && ratio < 1 ? ratio : 0;
    ApplyRatio(FPages[kind]);
  }
}

void TfmBaseProcFromTable::DoSaveSettings() {
  for (int kind = ptSelect; kind <= ptDelete; ++kind)
    if (FPages[kind].Ratio > 0)
      FormStorage()->SetStoredValue(QLatin1String(RatioNames[kind]), FPages[kind].Ratio);
  TfmObjFromTable::DoSaveSettings();
}

bool TfmBaseProcFromTable::eventFilter(QObject *Watched, QEvent *Event) {
  if (Event->type() == QEvent::Resize)
    for (TKindPage &p : FPages)
      if (p.Page == Watched)
        ApplyRatio(p);
  return TfmObjFromTable::eventFilter(Watched, Event);
}

void TfmBaseProcFromTable::ApplyRatio(TKindPage &Page) {
  const int total = Page.Splitter->height();
  if (Page.Ratio <= 0 || total <= 0)
    return;
  // Never more than leaves the column list and 20 pixels of the page.
  const int limit = Page.Page->height() - Page.Splitter->y() - Page.Splitter->handleWidth() - 20;
  const int pane =
      std::clamp(int(std::lround(Page.Page->height() * Page.Ratio)), 0, std::max(0, limit));
  Page.Splitter->setSizes({std::max(0, total - Page.Splitter->handleWidth() - pane), pane});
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
