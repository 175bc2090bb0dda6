/*
 * Shows a database combo above an icon list of the object types that can be created in the chosen
 * database, and reports the type picked. SetManagerDatabase is the centre: a choice in the combo
 * or a call from outside leads there, and it aligns the combo and rebuilds the list. Each list
 * item carries its object type as data, which selection and result both go by, so captions and
 * order may change freely.
 */
#include "frames/NewObjectF.h"

#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/ImageList.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/OkCancelFr.h"
#include "shell/VantixBaseF.h"
#include "shell/krTitlePanel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int TypeRole = Qt::UserRole;

} // namespace

TfmNewObject::TfmNewObject(QWidget *owner)
    : TfmDialog(owner), FcbDatabase(new TAdvancedImageComboBox(this)),
      FlaDatabase(new QLabel(QStringLiteral("&Database"), this)), FtpSelectType(new QLabel(this)),
      FlvNew(new QListWidget(this)) {
  setObjectName(QStringLiteral("fmNewObject"));
  setWindowTitle(QStringLiteral("Create New Object"));
  AssignHelpContext(5100);
  resize(323, 323);
  FlaDatabase->setObjectName(QStringLiteral("laDatabase"));
  FlaDatabase->setBuddy(FcbDatabase);
  FcbDatabase->setObjectName(QStringLiteral("cbDatabase"));
  FcbDatabase->SetImageList(SharedMenuImages());
  // The activated signal comes from the user's choice and not from setCurrentIndex, so
  // SyncDatabaseCombo can move the combo without calling SetManagerDatabase again.
  connect(FcbDatabase, &QComboBox::activated, this,
          [this] { SetManagerDatabase(GetSelectedComboDatabase(FcbDatabase)); });
  FtpSelectType->setObjectName(QStringLiteral("tpSelectType"));
  FtpSelectType->setText(QStringLiteral(" Select the type of object to create"));
  UseTitleStripColors(FtpSelectType);
  FlvNew->setObjectName(QStringLiteral("lvNew"));
  FlvNew->setViewMode(QListView::IconMode);
  FlvNew->setIconSize(QSize(32, 32));
  FlvNew->setGridSize(QSize(96, 64));
  FlvNew->setResizeMode(QListView::Adjust);
  FlvNew->setMovement(QListView::Static);
  FlvNew->setWordWrap(true);
  FlvNew->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The filter lets Enter in the list accept the dialog; see eventFilter.
  FlvNew->installEventFilter(this);
  connect(FlvNew, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
    if (item && item->isSelected())
      done(mrOk);
  });
  FfrmOkCancel = CreateFrame<TOkCancelFrame>(this);
  FfrmOkCancel->setObjectName(QStringLiteral("frmOkCancel"));

  auto *top = new QHBoxLayout;
  top->addWidget(FlaDatabase);
  top->addWidget(FcbDatabase, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FfrmOkCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(FtpSelectType);
  layout->addWidget(FlvNew, 1);
  layout->addLayout(buttons);
  // Wide enough for three kinds a row even beside a scroll bar (and a
  // quarter kind to spare), so that the usual lists need no scrolling.
  const QMargins margins = layout->contentsMargins();
  // Thirteen quarters of a cell are three and a quarter cells: with the grid width of 96 that is
  // 13 * 96 / 4 = 312 pixels, to which frame, scroll bar and margins are added. Multiplying before
  // dividing keeps the quarter in whole-number arithmetic.
  const int threeKinds = 13 * FlvNew->gridSize().width() / 4 + 2 * FlvNew->frameWidth() +
                         FlvNew->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FlvNew) +
                         margins.left() + margins.right();
  resize(std::max(width(), threeKinds), height());
  FlvNew->setFocus();
}

void TfmNewObject::FormCreate() {
  TfmDialog::FormCreate();
  TStringList databases;
  FillDatabaseList(&databases, true, 0, false);
  FillImageComboBox(FcbDatabase, &databases, 0, false, true, true);
  FlvNew->setFocus();
}

// Compares by identity, not by name. The -1 for an object not in the box clears the combo's
// selection when passed to setCurrentIndex.
int TfmNewObject::IndexOfComboObject(const TAdvancedImageComboBox *box, const QObject *object) {
  for (int i = 0; i < box->count(); ++i)
    if (box->ItemValue(i).value<QObject *>() == object)
      return i;
  return -1;
}

// Works both ways: a set database moves the combo, while without one the first entry is selected
// and becomes the database. A null database thus stays null just when the combo offers none.
void TfmNewObject::SyncDatabaseCombo() {
  if (FManagerDatabase) {
    FcbDatabase->setCurrentIndex(IndexOfComboObject(FcbDatabase, FManagerDatabase));
  } else if (FcbDatabase->count() > 0) {
    FcbDatabase->setCurrentIndex(0);
    FManagerDatabase = GetSelectedComboDatabase(FcbDatabase);
  }
}

void TfmNewObject::SetManagerDatabase(TManagerDatabase *database) {
  FManagerDatabase = database;
  SyncDatabaseCombo();
  // Remembered before the list is cleared, so that a change of database keeps the position. Row 4
  // stays row 4 if the new list has at least five entries, else row 0 is taken; no current row
  // (-1) counts as 0.
  const int row = std::max(0, FlvNew->currentRow());
  FlvNew->setUpdatesEnabled(false);
  FlvNew->clear();
  if (FManagerDatabase) {
    AddObjectTypes();
    if (FlvNew->count() > 0)
      FlvNew->setCurrentRow(row < FlvNew->count() ? row : 0);
  }
  FlvNew->setUpdatesEnabled(true);
}

void TfmNewObject::AddObjectTypes() {
  TBaseServer *server = GetServerKind();
  if (!server)
    return;
  // The server answers with image indexes, which are turned into object types before they are
  // added. Type 31 is added after them, whatever the server offers.
  QList<int> images;
  server->FillDBObjectTypes(FManagerDatabase, images, false, false);
  for (int image : images)
    AddObjectTypeItem(ImageIndexToObjectType(image));
  AddObjectTypeItem(31);
}

QListWidgetItem *TfmNewObject::AddObjectTypeItem(int objectType) {
  auto *item = new QListWidgetItem(SharedLargeImages()->Icon(GetObjectTypeImageIndex(objectType)),
                                   GetObjectTypeName(objectType), FlvNew);
  item->setData(TypeRole, objectType);
  return item;
}

// Returns false and leaves the selection alone when the current database does not offer the type,
// so call it after the list is filled.
bool TfmNewObject::SelectObjectType(int objectType) {
  for (int i = 0; i < FlvNew->count(); ++i)
    if (FlvNew->item(i)->data(TypeRole).toInt() == objectType) {
      FlvNew->setCurrentRow(i);
      return true;
    }
  return false;
}

int TfmNewObject::GetObjectType() const {
  QListWidgetItem *item = FlvNew->currentItem();
  // A current item need not be selected in Qt, so both are tested; -1 means that no type is
  // picked.
  return item && item->isSelected() ? item->data(TypeRole).toInt() : -1;
}

bool TfmNewObject::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FlvNew && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      done(mrOk);
      // True ends the handling here, so the list view does not see the key as well.
      return true;
    }
  }
  return TfmDialog::eventFilter(watched, event);
}
