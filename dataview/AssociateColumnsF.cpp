/*
 * Lets the user pair clipboard columns with grid columns and hands the pairs back as positions.
 * FAssociations holds one entry per clipboard column, the linked grid position or -1, and the
 * links list shows the same pairs; AddLink and the two remove handlers change both together.
 * LoadLists has to run first, since it fills the lists and sizes FAssociations.
 */
#include "dataview/AssociateColumnsF.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "shell/OkCancelFr.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfmAssociateColumns::TfmAssociateColumns(QWidget *owner)
    : TfmDialog(owner), FtlClipFields(new QListWidget(this)), FtlDSFields(new QListWidget(this)),
      FtlLinks(new QListWidget(this)),
      FchFirstRowIsHeader(new QCheckBox(QStringLiteral("First row is a header"), this)),
      FfrmOkCancel(CreateFrame<TOkCancelFrame>(this)) {
  setObjectName(QStringLiteral("fmAssociateColumns"));
  setWindowTitle(QStringLiteral("Associate Columns"));
  setProperty("HelpContext", 7118);
  FtlClipFields->setObjectName(QStringLiteral("tlClipFields"));
  FtlDSFields->setObjectName(QStringLiteral("tlDSFields"));
  FtlLinks->setObjectName(QStringLiteral("tlLinks"));
  FtlLinks->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FchFirstRowIsHeader->setObjectName(QStringLiteral("chFirstRowIsHeader"));
  auto *grid = new QGridLayout;
  // Each list is read by the caption above it.
  auto caption = [this](const QString &text, QListWidget *list) {
    auto *label = new QLabel(text, this);
    label->setBuddy(list);
    // Some captions end in a space that does not belong in the accessible name.
    list->setAccessibleName(text.trimmed());
    return label;
  };
  grid->addWidget(caption(QStringLiteral("Clipboard Columns "), FtlClipFields), 0, 0);
  grid->addWidget(caption(QStringLiteral("Grid Columns "), FtlDSFields), 0, 1);
  grid->addWidget(FtlClipFields, 1, 0);
  grid->addWidget(FtlDSFields, 1, 1);
  auto *buttons = new QHBoxLayout;
  // One row per button, so a new button needs just a row and a handler of this signature.
  const struct {
    const char *name;
    const char *caption;
    void (TfmAssociateColumns::*handler)();
  } defs[] = {{"buAdd", "Add", &TfmAssociateColumns::buAddClick},
              {"buAddAll", "Add All", &TfmAssociateColumns::buAddAllClick},
              {"buRemove", "Remove", &TfmAssociateColumns::buRemoveClick},
              {"buRemoveAll", "Remove All", &TfmAssociateColumns::buRemoveAllClick}};
  buttons->addStretch(1);
  for (const auto &d : defs) {
    auto *b = new QPushButton(QLatin1String(d.caption), this);
    b->setObjectName(QLatin1String(d.name));
    connect(b, &QPushButton::clicked, this, d.handler);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  grid->addLayout(buttons, 2, 0, 1, 2);
  grid->addWidget(caption(QStringLiteral("Links between Clipboard and Grid Columns"), FtlLinks), 3,
                  0, 1, 2);
  grid->addWidget(FtlLinks, 4, 0, 1, 2);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addWidget(FchFirstRowIsHeader);
  layout->addWidget(FfrmOkCancel, 0, Qt::AlignRight);
  connect(FfrmOkCancel->buOK(), &QPushButton::clicked, this, &TfmAssociateColumns::buOKClick);
  // Cancel bypasses buOKClick, so it closes the dialog even with no link made.
  connect(FfrmOkCancel->buCancel(), &QPushButton::clicked, this, [this] { done(mrCancel); });
  FfrmOkCancel->buOK()->setDefault(true);
  resize(480, 420);
}

QPushButton *TfmAssociateColumns::buOK() const {
  return FfrmOkCancel->buOK();
}

void TfmAssociateColumns::LoadLists(const QStringList &ClipColumns, const QStringList &GridColumns,
                                    const QList<int> &Associations) {
  FClips = ClipColumns;
  FFields = GridColumns;
  // Has to precede the AddLink calls, which index FAssociations by clipboard column.
  FAssociations = QList<int>(FClips.size(), -1);
  FtlClipFields->clear();
  FtlDSFields->clear();
  FtlLinks->clear();
  FtlClipFields->addItems(FClips);
  FtlDSFields->addItems(FFields);
  // With a row current in both lists, Add works without a click in them first.
  if (FtlClipFields->count() > 0)
    FtlClipFields->setCurrentRow(0);
  if (FtlDSFields->count() > 0)
    FtlDSFields->setCurrentRow(0);
  // Positions out of range are skipped: with three grid columns, -1 and 3 make no link.
  for (int i = 0; i < Associations.size() && i < FClips.size(); ++i)
    if (Associations[i] >= 0 && Associations[i] < FFields.size())
      AddLink(i, Associations[i]);
  // Given links win, since only entries still at -1 are tried. Clipboard ID, Name, Qty against
  // grid ID, Qty, Name links just ID.
  for (int i = 0; i < FClips.size() && i < FFields.size(); ++i)
    if (FFields[i] == FClips[i] && FAssociations[i] < 0)
      AddLink(i, i);
}

namespace {

// Each link item holds the clipboard column it links, by position: names
// may repeat or hold " = " themselves.
constexpr int ClipRole = Qt::UserRole;
constexpr int GridRole = Qt::UserRole + 1;

} // namespace

void TfmAssociateColumns::AddLink(int Clip, int Grid) {
  // A clipboard column pastes into one grid column: a new link of it takes
  // the place of its old one.
  for (int i = 0; i < FtlLinks->count(); ++i) {
    QListWidgetItem *item = FtlLinks->item(i);
    if (item->data(ClipRole).toInt() != Clip)
      continue;
    if (item->data(GridRole).toInt() == Grid)
      return;
    // Deleting an item also takes it out of the list and shifts the later ones; the loop can end
    // here because a clipboard column has at most one link.
    delete item;
    break;
  }
  auto *item = new QListWidgetItem(FClips[Clip] + QStringLiteral(" = ") + FFields[Grid]);
  item->setData(ClipRole, Clip);
  item->setData(GridRole, Grid);
  FtlLinks->addItem(item);
  FAssociations[Clip] = Grid;
}

void TfmAssociateColumns::buAddClick() {
  // currentRow is -1 when a list has no current row, and AddLink would index with it unchecked.
  const int clip = FtlClipFields->currentRow();
  const int grid = FtlDSFields->currentRow();
  if (clip >= 0 && grid >= 0)
    AddLink(clip, grid);
}

// Matches by name whatever the place, unlike LoadLists. A name that repeats in the grid ends at
// its last place, as each AddLink replaces the link before: ID against ID, Name, ID leaves a link
// to 2.
void TfmAssociateColumns::buAddAllClick() {
  for (int i = 0; i < FClips.size() && i < FFields.size(); ++i)
    for (int g = 0; g < FFields.size(); ++g)
      if (FFields[g] == FClips[i])
        AddLink(i, g);
}

void TfmAssociateColumns::buRemoveClick() {
  QListWidgetItem *link = FtlLinks->currentItem();
  if (!link)
    return;
  // Read before the delete, which frees the item and its data; the reset keeps FAssociations in
  // step with the list.
  const int clip = link->data(ClipRole).toInt();
  if (clip >= 0 && clip < FAssociations.size())
    FAssociations[clip] = -1;
  delete link;
}

void TfmAssociateColumns::buRemoveAllClick() {
  // clear deletes the items, and fill keeps the length, so AddLink can go on indexing by clipboard
  // column.
  FtlLinks->clear();
  FAssociations.fill(-1);
}

void TfmAssociateColumns::buOKClick() {
  bool any = false;
  for (int a : FAssociations)
    any = any || a >= 0;
  if (!any) {
    ShowErrorBox(
        GetMessageString(QStringLiteral("sNoAssociations"), QStringLiteral("No associations")));
    // Returning without done keeps the dialog open, so the user can still add a link or cancel.
    return;
  }
  done(mrOk);
}

bool ExecuteAssociateColumns(const QStringList &ClipColumns, const QStringList &GridColumns,
                             QList<int> &Associations, bool &FirstRowIsHeader) {
  // activeWindow may be null, and the dialog then has no owner.
  TfmAssociateColumns dialog(QApplication::activeWindow());
  dialog.LoadLists(ClipColumns, GridColumns, Associations);
  dialog.chFirstRowIsHeader()->setChecked(FirstRowIsHeader);
  const bool ok = RunModalDialog(&dialog) == mrOk;
  Associations = dialog.Associations();
  if (ok)
    FirstRowIsHeader = dialog.chFirstRowIsHeader()->isChecked();
  return ok;
}
