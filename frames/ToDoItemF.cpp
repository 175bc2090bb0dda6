#include "frames/ToDoItemF.h"

#include "appcore/BaseServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "editor/SQLUniMemo.h"
#include "frames/MemoEditFm.h"
#include "platform/ui/StatusBar.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/Classes.h"
#include "shell/OkCancelFr.h"
#include "shell/VantixBaseF.h"
#include "shell/krTitlePanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int MaxCategories = 14;

void ReadComboItems(const QComboBox *box, TStringList &items) {
  for (int i = 0; i < box->count(); ++i)
    items.Add(box->itemText(i));
}

} // namespace

TfmToDoItem::TfmToDoItem(QWidget *owner)
    : TfmDialog(owner), FcbCategory(new QComboBox(this)), FedPriority(new QSpinBox(this)),
      FedUserName(new QLineEdit(this)) {
  setObjectName(QStringLiteral("fmToDoItem"));
  AssignHelpContext(22);
  setSizeGripEnabled(true);
  setMinimumSize(300, 200);
  resize(420, 320);
  auto *tpText = new QLabel(QStringLiteral("&Text"), this);
  tpText->setObjectName(QStringLiteral("tpText"));
  UseTitleStripColors(tpText);
  FfrmText = CreateFrame<TMemoEditFrame>(this);
  FfrmText->setObjectName(QStringLiteral("frmText"));
  tpText->setBuddy(FfrmText);
  FcbCategory->setObjectName(QStringLiteral("cbCategory"));
  FcbCategory->setEditable(true);
  FcbCategory->setInsertPolicy(QComboBox::NoInsert);
  FedPriority->setObjectName(QStringLiteral("edPriority"));
  FedPriority->setRange(0, 15);
  FedPriority->setAlignment(Qt::AlignRight);
  FedUserName->setObjectName(QStringLiteral("edUserName"));
  FfrmOkCancel = CreateFrame<TOkCancelFrame>(this);
  FfrmOkCancel->setObjectName(QStringLiteral("frmOkCancel"));

  auto *fields = new QGridLayout;
  auto label = [this](const QString &text, QWidget *buddy) {
    auto *l = new QLabel(text, this);
    l->setBuddy(buddy);
    return l;
  };
  fields->addWidget(label(QStringLiteral("Cate&gory"), FcbCategory), 0, 0);
  fields->addWidget(FcbCategory, 0, 1, 1, 3);
  fields->addWidget(label(QStringLiteral("&Priority"), FedPriority), 1, 0);
  fields->addWidget(FedPriority, 1, 1);
  fields->addWidget(label(QStringLiteral("&User name"), FedUserName), 1, 2);
  fields->addWidget(FedUserName, 1, 3);
  fields->setColumnStretch(3, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FfrmOkCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(tpText);
  layout->addWidget(FfrmText, 1);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  // The text comes first, as it stands first; the fields below follow it.
  setTabOrder(FfrmText->Memo(), FcbCategory);
  setTabOrder(FcbCategory, FedPriority);
  setTabOrder(FedPriority, FedUserName);
}

QString TfmToDoItem::CategoriesKey() {
  TBaseServer *server = GetServerKind();
  return (server ? server->GetMRUKey() : QString()) + QStringLiteral("\\ToDoCategories");
}

QString TfmToDoItem::GetSettingsSection(int) const {
  return QStringLiteral("ToDoItem");
}

void TfmToDoItem::FormCreate() {
  TfmDialog::FormCreate();
  TStringList categories;
  LoadMruList(&categories, CategoriesKey());
  for (int i = 0; i < categories.Count(); ++i)
    FcbCategory->addItem(categories[i]);
  FcbCategory->setCurrentIndex(-1);
}

void TfmToDoItem::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_T && event->modifiers() == Qt::AltModifier) {
    FfrmText->Memo()->setFocus();
    return;
  }
  TfmDialog::keyPressEvent(event);
}

void TfmToDoItem::done(int result) {
  // The list remembers the category chosen, newest first.
  TStringList categories;
  ReadComboItems(FcbCategory, categories);
  SaveMruList(&categories, result == mrOk ? FcbCategory->currentText().trimmed() : QString(),
              CategoriesKey(), QString(), MaxCategories);
  TfmDialog::done(result);
}

bool TfmToDoItem::EditItem(TManagerDatabase *database, int index, bool isNew) {
  TToDoItems *items = database ? database->ToDoItems() : nullptr;
  if (!items || index < 0 || index >= items->Count())
    return false;
  TToDoItem *item = items->GetItems(index);
  if (isNew) {
    setWindowTitle(
        GetMessageString(QStringLiteral("sNewToDoCaption"), QStringLiteral("New To-Do Item")));
    FedUserName->setText(database->Login());
  } else {
    setWindowTitle(
        GetMessageString(QStringLiteral("sEditToDoCaption"), QStringLiteral("Edit To-Do Item")));
  }
  FfrmText->SetText(item->Action());
  FedPriority->setValue(item->Priority());
  if (!item->UserName().isEmpty())
    FedUserName->setText(item->UserName());
  FcbCategory->setEditText(item->Category());
  FfrmText->Memo()->setFocus();
  if (RunModalDialog(this) != mrOk)
    return false;
  item->SetPriority(qint16(FedPriority->value()));
  item->SetUserName(FedUserName->text());
  item->SetCategory(FcbCategory->currentText());
  item->SetAction(FfrmText->Text());
  return true;
}

bool EditToDoItem(TManagerDatabase *database, int index, bool isNew) {
  std::unique_ptr<TfmToDoItem> dialog(CreateForm<TfmToDoItem>());
  return dialog->EditItem(database, index, isNew);
}
