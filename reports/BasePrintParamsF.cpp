/*
 * Builds the dialog that picks the parts of a database object for its report, and turns the ticked
 * boxes into a bit set. Preview, Design and Print each run a virtual click method whose base
 * version only collects the options, so the reporting belongs to a descendant's override. Ticking
 * a box does not touch FObjectsForPrint by itself; the set is rebuilt by CollectPrintOptions.
 */
#include "reports/BasePrintParamsF.h"

#include "foundation/forms/krDialogs.h"
#include "metadata/BaseMeta.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace BaseFRModule;

TfmBasePrintParams::TfmBasePrintParams(QObject *owner)
    : TBaseForm(qobject_cast<QWidget *>(owner)),
      FgbCategories(new QGroupBox(QStringLiteral(" Categories for printing "))),
      FcbFields(new QCheckBox(QStringLiteral("&Fields"))),
      FcbIndices(new QCheckBox(QStringLiteral("&Indices"))),
      FcbDescription(new QCheckBox(QStringLiteral("Descr&iption"))),
      FcbDDL(new QCheckBox(QStringLiteral("DD&L"))),
      FbuOk(new QPushButton(QStringLiteral("Pre&view"))),
      FbuDesign(new QPushButton(QStringLiteral("&Design"))),
      FbuCancel(new QPushButton(QStringLiteral("Cancel"))),
      FbuPrint(new QPushButton(QStringLiteral("&Print"))) {
  setObjectName(QStringLiteral("fmBasePrintParams"));
  setWindowTitle(QStringLiteral("Printing options"));
  AssignHelpContext(9153);
  setWindowFlags((windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) &
                 ~Qt::WindowContextHelpButtonHint);
  FgbCategories->setObjectName(QStringLiteral("gbCategories"));
  FcbFields->setObjectName(QStringLiteral("cbFields"));
  FcbIndices->setObjectName(QStringLiteral("cbIndices"));
  FcbDescription->setObjectName(QStringLiteral("cbDescription"));
  FcbDDL->setObjectName(QStringLiteral("cbDDL"));
  for (QCheckBox *box : {FcbFields, FcbIndices, FcbDescription, FcbDDL})
    box->setChecked(true);
  FbuOk->setObjectName(QStringLiteral("buOk"));
  FbuDesign->setObjectName(QStringLiteral("buDesign"));
  FbuCancel->setObjectName(QStringLiteral("buCancel"));
  FbuPrint->setObjectName(QStringLiteral("buPrint"));
  FbuPrint->setDefault(true);

  auto *grid = new QGridLayout(FgbCategories);
  grid->addWidget(FcbFields, 0, 0);
  grid->addWidget(FcbIndices, 1, 0);
  grid->addWidget(FcbDescription, 0, 1);
  grid->addWidget(FcbDDL, 1, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton *b : {FbuOk, FbuDesign, FbuPrint, FbuCancel})
    buttons->addWidget(b);
  auto *root = new QVBoxLayout(this);
  root->addWidget(FgbCategories);
  root->addLayout(buttons);
  // The window takes the size its layout asks for and follows it, for example when a category box
  // is hidden.
  root->setSizeConstraint(QLayout::SetFixedSize);

  // The click methods are called when the button is pressed, not here, so a descendant's override
  // runs although the connection is made in the base constructor.
  connect(FbuOk, &QPushButton::clicked, this, [this] { buOkClick(); });
  connect(FbuDesign, &QPushButton::clicked, this, [this] { buDesignClick(); });
  connect(FbuPrint, &QPushButton::clicked, this, [this] { buPrintClick(); });
  connect(FbuCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// The value is stored before the hook runs, so ObjectType() already gives the new type inside
// ObjectTypeChanged. The hook also runs when the same type is set again.
void TfmBasePrintParams::SetObjectType(int value) {
  FObjectType = value;
  ObjectTypeChanged(value);
}

// Starts from 0 because the dialog can report several times, and a part unticked since the last
// click must drop out. With only Fields and DDL ticked the result is PrintOptionBit(poFields) |
// PrintOptionBit(poDDL).
void TfmBasePrintParams::CollectPrintOptions() {
  FObjectsForPrint = 0;
  if (FcbFields->isChecked())
    FObjectsForPrint |= PrintOptionBit(poFields);
  if (FcbIndices->isChecked())
    FObjectsForPrint |= PrintOptionBit(poIndices);
  if (FcbDDL->isChecked())
    FObjectsForPrint |= PrintOptionBit(poDDL);
  if (FcbDescription->isChecked())
    FObjectsForPrint |= PrintOptionBit(poDescription);
}
