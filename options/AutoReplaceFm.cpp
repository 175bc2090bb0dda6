#include "options/AutoReplaceFm.h"

#include "editorcore/EditorAutoCorrection.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString Msg(const char *ident, const char *text) {
  return GetMessageString(QString::fromLatin1(ident), QString::fromLatin1(text));
}

QPushButton *Button(const char *name, const QString &caption, const QString &hint) {
  auto *button = new QPushButton(caption);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(hint);
  return button;
}

QListWidget *List(const char *name) {
  auto *list = new QListWidget;
  list->setObjectName(QString::fromLatin1(name));
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  return list;
}

// Asks for a name; false when cancelled or blank. The text is kept as typed.
bool AskName(const QString &caption, QString &value) {
  if (!InputQueryStr(caption, Msg("sSubstString", "Name"), value))
    return false;
  return !value.trimmed().isEmpty();
}

} // namespace

TAutoReplaceFrame::TAutoReplaceFrame(QWidget *parent)
    : TLocalizedFrame(parent), FAutoCorr(new TEditorAutoCorrection),
      FtlSubstitutions(List("tlSubstitutions")), FCheckList(List("lbCheck")),
      FIgnoreList(List("lbIgnore")), FgbMisprints(new QGroupBox(QStringLiteral(" Misprints"))),
      FrgActivity(new QButtonGroup(this)),
      FchConsistency(new QCheckBox(QStringLiteral("Support case consistency with substitution"))),
      FchMaintain(new QCheckBox(QStringLiteral("Keep the misprint case when replacing"))),
      FchIgnore(new QCheckBox(QStringLiteral("Ignore case while spell checking"))) {
  setObjectName(QStringLiteral("frmAutoReplace"));
  FtlSubstitutions->setSelectionMode(QAbstractItemView::SingleSelection);
  auto *buAddSubst =
      Button("buAddSubst", QStringLiteral("Add..."), QStringLiteral("Add Substitution"));
  FbuEditSubst =
      Button("buEditSubst", QStringLiteral("Edit..."), QStringLiteral("Edit Substitution"));
  FbuDelSubst =
      Button("buDelSubst", QStringLiteral("Delete"), QStringLiteral("Delete Substitution"));
  FbuAdd = Button("buAdd", QStringLiteral("Add..."),
                  QStringLiteral("Add Misprint to Selected Substitution"));
  FbuEdit = Button("buEdit", QStringLiteral("Edit..."), QStringLiteral("Edit Misprint"));
  FbuDelete = Button("buDelete", QStringLiteral("Delete"), QStringLiteral("Delete Misprint"));
  FbuClear = Button("buClear", QStringLiteral("Clear"),
                    QStringLiteral("Clear Misprints for Selected Substitution"));
  FbuAutoGenerate = Button("buAutoGenerate", QStringLiteral("Auto"),
                           QStringLiteral("Autogenerate Misprints for Selected Substitution"));

  auto *substitutions = new QVBoxLayout;
  substitutions->addWidget(new QLabel(QStringLiteral("Substitutions")));
  substitutions->addWidget(FtlSubstitutions, 1);
  auto *substButtons = new QHBoxLayout;
  for (QPushButton *b : {buAddSubst, FbuEditSubst, FbuDelSubst})
    substButtons->addWidget(b);
  substitutions->addLayout(substButtons);

  FgbMisprints->setObjectName(QStringLiteral("dlMisprints"));
  auto *dual = new QGridLayout(FgbMisprints);
  dual->addWidget(new QLabel(QStringLiteral("Check")), 0, 0);
  dual->addWidget(new QLabel(QStringLiteral("Ignore")), 0, 2);
  dual->addWidget(FCheckList, 1, 0);
  dual->addWidget(FIgnoreList, 1, 2);
  auto *moves = new QVBoxLayout;
  auto *buAddAll = Button("buAddAll", QStringLiteral(">>"), QStringLiteral("Add all"));
  auto *buAddSel = Button("buAddSelected", QStringLiteral(">"), QStringLiteral("Add selected"));
  auto *buRemoveSel =
      Button("buRemoveSelected", QStringLiteral("<"), QStringLiteral("Remove selected"));
  auto *buRemoveAll = Button("buRemoveAll", QStringLiteral("<<"), QStringLiteral("Remove all"));
  moves->addStretch(1);
  for (QPushButton *b : {buAddAll, buAddSel, buRemoveSel, buRemoveAll}) {
    b->setMaximumWidth(44);
    moves->addWidget(b);
  }
  moves->addStretch(1);
  dual->addLayout(moves, 1, 1);
  auto *misprintButtons = new QGridLayout;
  misprintButtons->addWidget(FbuAdd, 0, 0);
  misprintButtons->addWidget(FbuEdit, 0, 1);
  misprintButtons->addWidget(FbuDelete, 0, 2);
  misprintButtons->addWidget(FbuClear, 1, 0);
  misprintButtons->addWidget(FbuAutoGenerate, 1, 1);
  dual->addLayout(misprintButtons, 2, 0, 1, 3);

  auto *lists = new QHBoxLayout;
  lists->addLayout(substitutions, 1);
  lists->addWidget(FgbMisprints, 2);

  auto *gbMode = new QGroupBox(QStringLiteral("Spell checker mode "));
  gbMode->setObjectName(QStringLiteral("rgActivity"));
  auto *modeLayout = new QHBoxLayout(gbMode);
  const QStringList modes = {QStringLiteral("Highlighting"), QStringLiteral("Autocorrection"),
                             QStringLiteral("None")};
  for (int i = 0; i < modes.size(); ++i) {
    auto *button = new QRadioButton(modes[i]);
    button->setObjectName(QStringLiteral("rgActivityItem%1").arg(i));
    FrgActivity->addButton(button, i);
    modeLayout->addWidget(button);
  }
  auto *gbCase = new QGroupBox(QStringLiteral(" Case sensitivity "));
  gbCase->setObjectName(QStringLiteral("gbCaseSensitivity"));
  auto *caseLayout = new QVBoxLayout(gbCase);
  FchConsistency->setObjectName(QStringLiteral("chConsistency"));
  FchMaintain->setObjectName(QStringLiteral("chMaintain"));
  FchIgnore->setObjectName(QStringLiteral("chIgnore"));
  for (QCheckBox *box : {FchConsistency, FchMaintain, FchIgnore})
    caseLayout->addWidget(box);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(lists, 1);
  layout->addWidget(gbMode);
  layout->addWidget(gbCase);

  connect(FtlSubstitutions, &QListWidget::currentRowChanged, this, [this] {
    FillMisprints();
    UpdateMisprintButtons();
  });
  for (QListWidget *list : {FCheckList, FIgnoreList})
    connect(list, &QListWidget::currentRowChanged, this, [this] { UpdateMisprintButtons(); });
  connect(buAddSubst, &QPushButton::clicked, this, [this] { buAddSubstClick(); });
  connect(FbuEditSubst, &QPushButton::clicked, this, [this] { buEditSubstClick(); });
  connect(FbuDelSubst, &QPushButton::clicked, this, [this] { buDelSubstClick(); });
  connect(FbuAdd, &QPushButton::clicked, this, [this] { buAddClick(); });
  connect(FbuEdit, &QPushButton::clicked, this, [this] { buEditClick(); });
  connect(FbuDelete, &QPushButton::clicked, this, [this] { buDeleteClick(); });
  connect(FbuClear, &QPushButton::clicked, this, [this] { buClearClick(); });
  connect(FbuAutoGenerate, &QPushButton::clicked, this, [this] { buAutoGenerateClick(); });
  connect(buAddSel, &QPushButton::clicked, this, [this] { MoveMisprints(true); });
  connect(buRemoveSel, &QPushButton::clicked, this, [this] { MoveMisprints(false); });
  connect(buAddAll, &QPushButton::clicked, this, [this] {
    FCheckList->selectAll();
    MoveMisprints(true);
  });
  connect(buRemoveAll, &QPushButton::clicked, this, [this] {
    FIgnoreList->selectAll();
    MoveMisprints(false);
  });
}

TAutoReplaceFrame::~TAutoReplaceFrame() {
  delete FAutoCorr;
}

void TAutoReplaceFrame::Init() {
  if (FPropperties)
    FAutoCorr->Assign(FPropperties);
  LoadControls();
}

void TAutoReplaceFrame::OkApply() {
  if (FrgActivity->checkedId() >= 0)
    FAutoCorr->SetMode(TSpellCheckingMode(FrgActivity->checkedId()));
  FAutoCorr->SetCaseConsistancy(FchConsistency->isChecked());
  FAutoCorr->SetMaintainCase(FchMaintain->isChecked());
  FAutoCorr->SetIgnoreCase(FchIgnore->isChecked());
  if (FPropperties)
    FPropperties->Assign(FAutoCorr);
}

void TAutoReplaceFrame::ResetToDefault() {
  FAutoCorr->Substitutions()->Init();
  FAutoCorr->Init();
  LoadControls();
}

void TAutoReplaceFrame::LoadControls() {
  if (QAbstractButton *mode = FrgActivity->button(int(FAutoCorr->Mode())))
    mode->setChecked(true);
  FchConsistency->setChecked(FAutoCorr->CaseConsistancy());
  FchMaintain->setChecked(FAutoCorr->MaintainCase());
  FchIgnore->setChecked(FAutoCorr->IgnoreCase());
  FillSubstitutions();
  UpdateMisprintButtons();
}

void TAutoReplaceFrame::FillSubstitutions() {
  FtlSubstitutions->clear();
  TSubstitutions *substitutions = FAutoCorr->Substitutions();
  for (int i = 0; i < substitutions->Count(); ++i)
    FtlSubstitutions->addItem(substitutions->GetItems(i)->Name());
}

TSubstitution *TAutoReplaceFrame::FocusedSubstitution() const {
  const int row = FtlSubstitutions->currentRow();
  TSubstitutions *substitutions = FAutoCorr->Substitutions();
  return row >= 0 && row < substitutions->Count() ? substitutions->GetItems(row) : nullptr;
}

void TAutoReplaceFrame::FillMisprints() {
  FCheckList->clear();
  FIgnoreList->clear();
  TSubstitution *substitution = FocusedSubstitution();
  if (!substitution)
    return;
  TMisprints *misprints = substitution->Misprints();
  for (int i = 0; i < misprints->Count(); ++i) {
    auto *item = new QListWidgetItem(misprints->GetItems(i)->Name());
    item->setData(Qt::UserRole, i);
    (misprints->GetItems(i)->Ignore() ? FIgnoreList : FCheckList)->addItem(item);
  }
}

QListWidget *TAutoReplaceFrame::ActiveMisprintList() const {
  return FIgnoreList->hasFocus() && FIgnoreList->currentItem() ? FIgnoreList : FCheckList;
}

void TAutoReplaceFrame::UpdateMisprintButtons() {
  TSubstitution *substitution = FocusedSubstitution();
  const bool focused = substitution != nullptr;
  for (QWidget *w : std::initializer_list<QWidget *>{FgbMisprints, FbuEditSubst, FbuDelSubst,
                                                     FbuAdd, FbuAutoGenerate})
    w->setEnabled(focused);
  const bool any = focused && substitution->Misprints()->Count() > 0;
  FbuClear->setEnabled(any);
  const bool misprint = any && ActiveMisprintList()->currentItem();
  FbuEdit->setEnabled(misprint);
  FbuDelete->setEnabled(misprint);
}

bool TAutoReplaceFrame::FindItem(const QString &text, QListWidget *list, bool show) {
  if (text.isEmpty() || !list)
    return false;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == text) {
      if (show) {
        list->setCurrentRow(i);
        ShowInfoMessage(Msg("sItemExists", "Such item already exists!"));
        list->setFocus();
      }
      return true;
    }
  return false;
}

void TAutoReplaceFrame::Select(QListWidget *list, int row) {
  if (list->count() == 0)
    return;
  list->setCurrentRow(qMin(row, list->count() - 1));
  list->setFocus();
}

void TAutoReplaceFrame::buAddSubstClick() {
  QString name;
  if (!AskName(Msg("sAddSubstitution", "Add Substitution"), name) ||
      FindItem(name, FtlSubstitutions, true))
    return;
  FAutoCorr->Substitutions()->Add()->SetName(name);
  FillSubstitutions();
  Select(FtlSubstitutions, FtlSubstitutions->count() - 1);
}

void TAutoReplaceFrame::buEditSubstClick() {
  TSubstitution *substitution = FocusedSubstitution();
  if (!substitution)
    return;
  QString name = substitution->Name();
  if (!AskName(Msg("sEditSubstitution", "Edit Substitution"), name) ||
      name == substitution->Name() || FindItem(name, FtlSubstitutions, true))
    return;
  substitution->SetName(name);
  FtlSubstitutions->currentItem()->setText(name);
}

void TAutoReplaceFrame::buDelSubstClick() {
  TSubstitution *substitution = FocusedSubstitution();
  if (!substitution)
    return;
  const QString question =
      GetMessageStringFmt(QStringLiteral("sDelSubstitution"),
                          QStringLiteral("Remove substitution '%s'?"), {substitution->Name()});
  if (!ConfirmYesNo(question))
    return;
  const int row = FtlSubstitutions->currentRow();
  FAutoCorr->Substitutions()->Delete(row);
  FillSubstitutions();
  Select(FtlSubstitutions, row);
  FillMisprints();
  UpdateMisprintButtons();
}

void TAutoReplaceFrame::buAddClick() {
  TSubstitution *substitution = FocusedSubstitution();
  QString name;
  if (!substitution || !AskName(Msg("sAddMisprint", "Add Misprint"), name) ||
      FindItem(name, FCheckList, true) || FindItem(name, FIgnoreList, true))
    return;
  substitution->Misprints()->Add()->SetName(name);
  FillMisprints();
  UpdateMisprintButtons();
}

void TAutoReplaceFrame::buEditClick() {
  TSubstitution *substitution = FocusedSubstitution();
  QListWidget *list = ActiveMisprintList();
  QListWidgetItem *item = list->currentItem();
  if (!substitution || !item)
    return;
  QString name = item->text();
  if (!AskName(Msg("sEditMisprint", "Edit Misprint"), name) || name == item->text() ||
      FindItem(name, list, true))
    return;
  substitution->Misprints()->GetItems(item->data(Qt::UserRole).toInt())->SetName(name);
  item->setText(name);
}

void TAutoReplaceFrame::buDeleteClick() {
  TSubstitution *substitution = FocusedSubstitution();
  QListWidget *list = ActiveMisprintList();
  QListWidgetItem *item = list->currentItem();
  if (!substitution || !item)
    return;
  if (!ConfirmYesNo(GetMessageStringFmt(QStringLiteral("sDelMisprint"),
                                        QStringLiteral("Remove misprint '%s'?"), {item->text()})))
    return;
  const int row = list->currentRow();
  substitution->Misprints()->Delete(item->data(Qt::UserRole).toInt());
  FillMisprints();
  Select(list, row);
  UpdateMisprintButtons();
}

void TAutoReplaceFrame::buClearClick() {
  TSubstitution *substitution = FocusedSubstitution();
  if (!substitution || !ConfirmYesNo(Msg("sClearMisprint", "Remove all misprints?")))
    return;
  substitution->Misprints()->Clear();
  FillMisprints();
  UpdateMisprintButtons();
}

QStringList TAutoReplaceFrame::SwappedLetters(const QString &word) {
  QStringList candidates;
  for (int p = 0; p + 1 < word.size(); ++p) {
    if (word[p].toUpper() == word[p + 1].toUpper())
      continue;
    QString swapped = word;
    std::swap(swapped[p], swapped[p + 1]);
    candidates << swapped;
  }
  return candidates;
}

void TAutoReplaceFrame::buAutoGenerateClick() {
  TSubstitution *substitution = FocusedSubstitution();
  if (!substitution)
    return;
  for (const QString &candidate : SwappedLetters(substitution->Name()))
    if (!FindItem(candidate, FCheckList, false) && !FindItem(candidate, FIgnoreList, false) &&
        !FindItem(candidate, FtlSubstitutions, false)) {
      substitution->Misprints()->Add()->SetName(candidate);
      // The next candidate sees this one.
      FCheckList->addItem(candidate);
    }
  FillMisprints();
  UpdateMisprintButtons();
}

void TAutoReplaceFrame::MoveMisprints(bool toIgnore) {
  TSubstitution *substitution = FocusedSubstitution();
  if (!substitution)
    return;
  QListWidget *from = toIgnore ? FCheckList : FIgnoreList;
  for (QListWidgetItem *item : from->selectedItems())
    substitution->Misprints()->GetItems(item->data(Qt::UserRole).toInt())->SetIgnore(toIgnore);
  FillMisprints();
  UpdateMisprintButtons();
}
