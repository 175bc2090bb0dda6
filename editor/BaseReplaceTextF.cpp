/*
 * Builds the replace window on top of the find window and moves its extra values between the
 * controls and the shared search record. The constructor takes the base's controls and lays them
 * out again with a second text row, a prompt box and a template box. LoadFromInfo fills the
 * controls from FInfo and StoreToInfo writes them back; each also calls the base's version for the
 * common options. The template box depends on FchReg, which ApplyOptionStates enforces.
 */
#include "editor/BaseReplaceTextF.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

TfmBaseReplaceText::TfmBaseReplaceText(QWidget *Owner)
    : TfmBaseFindText(Owner, &ReplaceSearchInfo(), true) {
  FcbReplace = new TMRUComboBox(FPage);
  FcbReplace->setObjectName(QStringLiteral("cbReplace"));
  auto *laReplace = new QLabel(QStringLiteral("Text to rep&lace"), FPage);
  laReplace->setObjectName(QStringLiteral("laReplace"));
  laReplace->setBuddy(FcbReplace);
  FchPrompt = new QCheckBox(QStringLiteral("&Prompt on replace"), FgbOptions);
  FchPrompt->setObjectName(QStringLiteral("chPrompt"));
  FcbReplaceWithTempl = new QCheckBox(QStringLiteral("Replace w&ith template"), FgbOptions);
  FcbReplaceWithTempl->setObjectName(QStringLiteral("cbReplaceWithTempl"));
  FcbReplaceWithTempl->setEnabled(false);
  // The cast is unchecked, so the base must keep a QVBoxLayout in FgbOptions.
  auto *options = static_cast<QVBoxLayout *>(FgbOptions->layout());
  options->addWidget(FchPrompt);
  options->addWidget(FcbReplaceWithTempl);
  options->addStretch(1);

  QGridLayout *grid = PageLayout();
  grid->addWidget(laReplace, 1, 0);
  grid->addWidget(FcbReplace, 1, 1);
  auto *row = new QHBoxLayout;
  row->addWidget(FgbOptions);
  auto *column = new QVBoxLayout;
  column->addWidget(FrgScope);
  column->addWidget(FrgOrigin);
  row->addLayout(column);
  row->addWidget(FrgDirection);
  grid->addLayout(row, 2, 0, 1, 2);
  grid->addWidget(FchDropMarkers, 3, 0, 1, 2);
  // Tab follows the window from top to bottom and left to right: both texts,
  // the options, scope, origin and direction, then the marker box below.
  QList<QWidget *> order = {FcbFind, FcbReplace, FchCase, FchWhole, FchReg, FchPrompt,
                            FcbReplaceWithTempl};
  for (TRadioGroup *group : {FrgScope, FrgOrigin, FrgDirection})
    for (QRadioButton *button : group->findChildren<QRadioButton *>())
      order << button;
  order << FchDropMarkers;
  for (qsizetype i = 1; i < order.size(); ++i)
    setTabOrder(order[i - 1], order[i]);
}

QString TfmBaseReplaceText::TextToReplace() const {
  return FcbReplace->currentText();
}

void TfmBaseReplaceText::LoadFromInfo() {
  FcbReplace->setEditText(FInfo->TextToReplace);
  FchPrompt->setChecked(FInfo->Has(soPromptOnReplace));
  FcbReplaceWithTempl->setChecked(FInfo->Has(soReplaceWithTemplate));
  TfmBaseFindText::LoadFromInfo();
}

void TfmBaseReplaceText::StoreToInfo() {
  TfmBaseFindText::StoreToInfo();
  FInfo->TextToReplace = TextToReplace();
  FInfo->Set(soPromptOnReplace, FchPrompt->isChecked());
  FInfo->Set(soReplaceWithTemplate, FcbReplaceWithTempl->isChecked());
  // The text also enters the combo's recent list here, so a replacement is remembered when the
  // record is stored, not while it is typed.
  FcbReplace->AddMRU(TextToReplace());
}

void TfmBaseReplaceText::ApplyOptionStates() {
  TfmBaseFindText::ApplyOptionStates();
  FcbReplace->SetCaseSensitive(FchCase->isChecked());
  FcbReplaceWithTempl->setEnabled(FchReg->isChecked());
  // A template is only offered together with FchReg, so the box is cleared as well as disabled: a
  // tick left on a disabled box would still be written by StoreToInfo.
  if (!FchReg->isChecked())
    FcbReplaceWithTempl->setChecked(false);
}
