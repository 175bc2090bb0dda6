/*
 * Lets the user pick an aggregate and a number format per column for three places of a table view,
 * and writes each choice to the view as it is made. InitColumns ties the dialog to a view and
 * fills the column list; focusing a row loads that column's summaries into the controls, and a
 * click or keystroke sends the changed part back. The dialog holds no copy of the settings, so the
 * view must outlive it. FFilling marks the time when code, not the user, sets the controls.
 */
#include "dataview/GridSummaryF.h"

#include "dataview/GridRules.h"
#include "foundation/forms/krDialogs.h"
#include "platform/db/DB.h"
#include "platform/ui/DataGrid.h"
#include "shell/OkCancelFr.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Both arrays are indexed by the summary kind, which is also the button's id and its place in
// FButtons. A change of order here must go with the same change in TDataGridSummaryKind.
const char *const KindCaptions[] = {"None", "Sum", "Minimum", "Maximum", "Count", "Average"};
const char *const KindNames[] = {"None", "Sum", "Min", "Max", "Count", "Average"};

} // namespace

TfmGridSummary::TfmGridSummary(QWidget *owner)
    : TfmDialog(owner), FtlColumn(new QListWidget(this)),
      FfrmOkCancel(CreateFrame<TOkCancelFrame>(this)) {
  setObjectName(QStringLiteral("fmGridSummary"));
  setWindowTitle(QStringLiteral("Column Summary"));
  setProperty("HelpContext", 7117);
  auto *title = new QLabel(QStringLiteral("Summary"), this);
  title->setObjectName(QStringLiteral("laTitle"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  FtlColumn->setObjectName(QStringLiteral("tlColumn"));
  auto *columnsLabel = new QLabel(QStringLiteral("Column"), this);
  columnsLabel->setBuddy(FtlColumn);
  // The row number of the signal is dropped; the handler finds the focused column itself through
  // FocusedItem.
  connect(FtlColumn, &QListWidget::currentRowChanged, this,
          [this] { tlColumnFocusedNodeChanged(); });

  auto *groups = new QVBoxLayout;
  // The three groups must exist before the first refresh, which reaches into FButtons and FFormats
  // for all of them.
  groups->addWidget(MakeGroup(spFooter, QStringLiteral(" Footer summary "), QStringLiteral("F")));
  groups->addWidget(MakeGroup(spGroupRow, QStringLiteral(" Group header "), QStringLiteral("GH")));
  groups->addWidget(
      MakeGroup(spGroupFooter, QStringLiteral(" Group footer "), QStringLiteral("GF")));
  auto *left = new QVBoxLayout;
  left->addWidget(columnsLabel);
  left->addWidget(FtlColumn, 1);
  auto *body = new QHBoxLayout;
  body->addLayout(left, 1);
  body->addLayout(groups, 2);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addLayout(body, 1);
  layout->addWidget(FfrmOkCancel, 0, Qt::AlignRight);
  connect(FfrmOkCancel->buOK(), &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(FfrmOkCancel->buCancel(), &QPushButton::clicked, this, [this] { done(mrCancel); });
  FfrmOkCancel->buOK()->setDefault(true);
  resize(520, 420);
}

// Place serves as the index into the member arrays, so its values must stay within 0 to 2. Buttons
// are appended in kind order, which is what makes FButtons[Place][kind] valid.
QGroupBox *TfmGridSummary::MakeGroup(TDataGridSummaryPlace Place, const QString &Caption,
                                     const QString &Prefix) {
  auto *box = new QGroupBox(Caption, this);
  box->setObjectName(QStringLiteral("gb") + (Place == spFooter     ? QStringLiteral("Footer")
                                             : Place == spGroupRow ? QStringLiteral("GHeader")
                                                                   : QStringLiteral("GFooter")));
  auto *grid = new QGridLayout(box);
  FGroups[Place] = new QButtonGroup(box);
  for (int kind = 0; kind < 6; ++kind) {
    auto *b = new QRadioButton(QLatin1String(KindCaptions[kind]), box);
    b->setObjectName(QStringLiteral("rb") + Prefix + QLatin1String(KindNames[kind]));
    FGroups[Place]->addButton(b, kind);
    FButtons[Place] << b;
    // Three buttons to a row: kind 4, Count, lands in row 1, column 1. The format line follows in
    // row 2.
    grid->addWidget(b, kind / 3, kind % 3);
    // The signal clicked, like textEdited below, comes from the user alone; setChecked and setText
    // do not send it.
    connect(b, &QRadioButton::clicked, this, [this, Place, kind] { KindClicked(Place, kind); });
  }
  auto *label = new QLabel(QStringLiteral("Number format"), box);
  FFormats[Place] = new QLineEdit(box);
  FFormats[Place]->setObjectName(QStringLiteral("ed") + Prefix + QStringLiteral("Format"));
  label->setBuddy(FFormats[Place]);
  grid->addWidget(label, 2, 0);
  grid->addWidget(FFormats[Place], 2, 1, 1, 2);
  connect(FFormats[Place], &QLineEdit::textEdited, this, [this, Place] { FormatChanged(Place); });
  return box;
}

void TfmGridSummary::InitColumns(TDataGridTableView *View) {
  // Set before the list is cleared, so a refresh that the list may trigger already works with the
  // new view.
  FView = View;
  FtlColumn->clear();
  if (!View)
    return;
  for (int item : View->ItemOrder()) {
    auto *node = new QListWidgetItem(View->ItemCaption(item), FtlColumn);
    // The list row is only the display position, so the view's own item number is stored with the
    // node for later calls.
    node->setData(Qt::UserRole, item);
  }
  if (FtlColumn->count() > 0) {
    FtlColumn->setCurrentRow(0);
    FtlColumn->item(0)->setSelected(true);
  }
  // Needed for a view without columns, where no row becomes current and the controls must still be
  // emptied and disabled.
  tlColumnFocusedNodeChanged();
}

// Gives -1 when no row is current; the handlers that write to the view stop on it.
int TfmGridSummary::FocusedItem() const {
  QListWidgetItem *node = FtlColumn->currentItem();
  return node ? node->data(Qt::UserRole).toInt() : -1;
}

void TfmGridSummary::tlColumnFocusedNodeChanged() {
  const int item = FocusedItem();
  TField *field = FView ? FView->ItemField(item) : nullptr;
  // While this is set, KindClicked and FormatChanged return at once, so loading a column cannot
  // write back to the view.
  FFilling = true;
  for (TDataGridSummaryPlace place : {spFooter, spGroupFooter, spGroupRow}) {
    const TDataGridSummary summary =
        FView && item >= 0 ? FView->Summary(item, place) : TDataGridSummary();
    const int type = GridRules::GridFieldType(field);
    for (int kind = 0; kind < 6; ++kind)
      FButtons[place][kind]->setEnabled(field &&
                                        IsSummaryKindAllowed(TDataGridSummaryKind(kind), type));
    // A stored kind that the column's type does not allow is shown as None. The view keeps its
    // setting, since nothing is written here.
    const int kind = IsSummaryKindAllowed(summary.Kind, type) ? summary.Kind : skNone;
    FButtons[place][kind]->setChecked(true);
    FFormats[place]->setText(summary.Format);
  }
  FFilling = false;
}

void TfmGridSummary::KindClicked(TDataGridSummaryPlace Place, int Kind) {
  const int item = FocusedItem();
  if (FFilling || !FView || item < 0)
    return;
  // The summary is read afresh and only one part replaced, so the format survives a change of
  // kind; FormatChanged keeps the kind in the same way.
  TDataGridSummary summary = FView->Summary(item, Place);
  summary.Kind = TDataGridSummaryKind(Kind);
  FView->SetSummary(item, Place, summary);
}

void TfmGridSummary::FormatChanged(TDataGridSummaryPlace Place) {
  const int item = FocusedItem();
  if (FFilling || !FView || item < 0)
    return;
  TDataGridSummary summary = FView->Summary(item, Place);
  summary.Format = FFormats[Place]->text();
  FView->SetSummary(item, Place, summary);
}

bool ShowGridSummary(TDataGridTableView *View) {
  TfmGridSummary dialog(QApplication::activeWindow());
  dialog.InitColumns(View);
  // The result tells only how the dialog was closed; the view has its changes in either case.
  return RunModalDialog(&dialog) == mrOk;
}
