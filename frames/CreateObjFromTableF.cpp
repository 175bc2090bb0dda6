#include "frames/CreateObjFromTableF.h"

#include "appcore/BaseClassFactory.h"
#include "appcore/BaseServer.h"
#include "editor/SQLUniMemo.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/BaseCreateProcFromTableF.h"
#include "frames/BaseCreateViewFromTableF.h"
#include "appcore/ObjectTypeImages.h"
#include "frames/EditFm.h"
#include "frames/FrameExplorerLinks.h"
#include "metadata/BaseMeta.h"
#include "platform/db/DB.h"
#include "platform/ui/PageControl.h"
#include "shell/OkCancelFr.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

bool DerivedTextErrorPos(const Exception &Error, int &Line, int &Col) {
  if (const auto *own = dynamic_cast<const EDerivedTextError *>(&Error)) {
    Line = own->Line();
    Col = own->Col();
    return Line > 0;
  }
  if (!dynamic_cast<const EDatabaseError *>(&Error))
    return false;
  static const QRegularExpression atLine(QStringLiteral("\\bat line (\\d+)\\s*$"));
  const QRegularExpressionMatch match = atLine.match(Error.Message());
  if (!match.hasMatch())
    return false;
  Line = match.captured(1).toInt();
  Col = 1;
  return Line > 0;
}

std::function<bool()> &ObjectTemplatesDialog() {
  static std::function<bool()> dialog;
  return dialog;
}

TfmObjFromTable::TfmObjFromTable(QWidget *Owner)
    : TfmDialogTree(Owner),
      FtsOptions(AddPage(QStringLiteral("Options"), 1001, -1, QStringLiteral("tsOptions"))),
      FpaOptions(new QWidget(FtsOptions)), FchGrants(new QCheckBox(FtsOptions)),
      FbuObjTemplates(new QPushButton(QStringLiteral("Object Templates..."), this)),
      FaSelectAll(new QAction(QStringLiteral("Select All"), this)),
      FaUnselectAll(new QAction(QStringLiteral("Unselect All"), this)),
      FaInvertSelection(new QAction(QStringLiteral("Invert Selection"), this)) {
  setWindowTitle(QStringLiteral("Create Procedure"));
  FpaOptions->setObjectName(QStringLiteral("paOptions"));
  FchGrants->setObjectName(QStringLiteral("chGrants"));
  FchGrants->setChecked(true);
  FbuObjTemplates->setObjectName(QStringLiteral("buObjTemplates"));
  FbuObjTemplates->setVisible(bool(ObjectTemplatesDialog()));
  connect(FbuObjTemplates, &QPushButton::clicked, this, [this] {
    if (ObjectTemplatesDialog() && ObjectTemplatesDialog()())
      GenerateTexts();
  });
  auto *layout = new QVBoxLayout(FtsOptions);
  layout->addWidget(FpaOptions, 1);
  layout->addWidget(FchGrants);
  const std::pair<QAction *, const char *> actions[] = {{FaSelectAll, "aSelectAll"},
                                                        {FaUnselectAll, "aUnselectAll"},
                                                        {FaInvertSelection, "aInvertSelection"}};
  const QKeySequence keys[] = {QKeySequence(QStringLiteral("Ctrl+A")),
                               QKeySequence(QStringLiteral("Ctrl+U")),
                               QKeySequence(QStringLiteral("Ctrl+I"))};
  int mode = 0;
  for (const auto &[action, name] : actions) {
    action->setObjectName(QLatin1String(name));
    action->setShortcut(keys[mode]);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this,
            [this, mode] { SetFieldsChecked(TFieldsCheckMode(mode)); });
    addAction(action);
    ++mode;
  }
}

void TfmObjFromTable::FormCreate() {
  TfmDialogTree::FormCreate();
  FLoaded = false;
  Pages()->SetActivePage(FtsOptions);
  FFieldsMenu = CreateFieldsPopupMenu();
  // The templates button at the left of the OK/Cancel row.
  if (QWidget *panel = OkCancel()->parentWidget(); panel && panel->layout())
    for (auto *row : panel->layout()->findChildren<QHBoxLayout *>())
      if (row->indexOf(OkCancel()) >= 0) {
        FbuObjTemplates->setParent(panel);
        row->insertWidget(0, FbuObjTemplates);
      }
}

QMenu *TfmObjFromTable::CreateFieldsPopupMenu() {
  auto *menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("Menu"));
  menu->addActions({FaSelectAll, FaUnselectAll, FaInvertSelection});
  return menu;
}

void TfmObjFromTable::FormShow() {
  TfmDialogTree::FormShow();
  LoadFields();
  FLoaded = true;
  GenerateTexts();
}

void TfmObjFromTable::SetDatabase(TManagerDatabase *Value) {
  FDatabase = Value;
}

void TfmObjFromTable::SetTableName(const QString &Value) {
  FTableName = Value;
}

TMetaItemsCollection *TfmObjFromTable::GetFieldCollection() {
  auto *table = qobject_cast<TMetaTable *>(FTable.data());
  return table ? table->Fields() : nullptr;
}

TMetaNamedItem *TfmObjFromTable::NewDerivedObject() {
  TMetaItemsCollection *collection = FDatabase ? GetDerivedCollection() : nullptr;
  return collection ? collection->Add() : nullptr;
}

QString TfmObjFromTable::GetFieldName(TMetaNamedItem *Field) {
  return Field->Name();
}

QString TfmObjFromTable::GetFieldType(TMetaNamedItem *Field) {
  return Field->property("TypeAsString").toString();
}

void TfmObjFromTable::LoadFields() {
  TMetaItemsCollection *fields = GetFieldCollection();
  if (!fields)
    return;
  fields->RefreshIfOld();
  for (int i = 0; i < fields->Count(); ++i)
    AddField(fields->GetItems(i), fields->Count() - 1);
}

QTreeWidget *TfmObjFromTable::NewFieldList(QWidget *Parent, const QString &Name) {
  auto *list = new QTreeWidget(Parent);
  list->setObjectName(Name);
  list->setHeaderLabels({QString(), QStringLiteral("Name"), QStringLiteral("Type")});
  list->setRootIsDecorated(false);
  list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list, &QTreeWidget::customContextMenuRequested, this, [this, list](const QPoint &At) {
    if (FFieldsMenu)
      FFieldsMenu->popup(list->viewport()->mapToGlobal(At));
  });
  connect(list, &QTreeWidget::itemChanged, this, [this, list](QTreeWidgetItem *Item, int Column) {
    if (Column != 0)
      return;
    if (Item->checkState(0) == Qt::Unchecked && CheckedNames(list).isEmpty()) {
      // the last checked column stays checked
      const QSignalBlocker blocker(list);
      Item->setCheckState(0, Qt::Checked);
      return;
    }
    if (FLoaded)
      FieldsChanged(list);
  });
  return list;
}

QTreeWidgetItem *TfmObjFromTable::AddFieldNode(QTreeWidget *List, TMetaNamedItem *Field,
                                               bool Checked, int StateIndex) {
  if (!List || !Field)
    return nullptr;
  const QSignalBlocker blocker(List);
  auto *node = new QTreeWidgetItem(List);
  node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
  node->setCheckState(0, Checked ? Qt::Checked : Qt::Unchecked);
  node->setText(1, GetFieldName(Field));
  node->setText(2, GetFieldType(Field));
  node->setData(0, Qt::UserRole, StateIndex);
  return node;
}

void TfmObjFromTable::CheckFields(QTreeWidget *List, TFieldsCheckMode Mode) {
  const QSignalBlocker blocker(List);
  const QTreeWidgetItem *focused = List->currentItem();
  for (int i = 0; i < List->topLevelItemCount(); ++i) {
    QTreeWidgetItem *node = List->topLevelItem(i);
    bool checked = true;
    if (Mode == fcmUnselectAll)
      checked = node == focused;
    else if (Mode == fcmInvert)
      checked = node == focused || node->checkState(0) != Qt::Checked;
    node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  }
}

void TfmObjFromTable::MakeUpperCase(QLineEdit *Edit) {
  QObject::connect(Edit, &QLineEdit::textEdited, Edit, [Edit](const QString &Text) {
    const int caret = Edit->cursorPosition();
    Edit->setText(Text.toUpper());
    Edit->setCursorPosition(caret);
  });
}

QStringList TfmObjFromTable::CheckedNames(const QTreeWidget *List) {
  QStringList names;
  for (int i = 0; i < List->topLevelItemCount(); ++i)
    if (List->topLevelItem(i)->checkState(0) == Qt::Checked)
      names << List->topLevelItem(i)->text(1);
  return names;
}

bool TfmObjFromTable::CreateOnOk() {
  bool created = false;
  try {
    TMetaNamedItem *item = NewDerivedObject();
    created = CreateDerivedObject(item);
    TBaseServer *kind = GetServerKind();
    const TFrameExplorerLinks &links = FrameExplorerLinks();
    if (created && item && kind && links.RefreshObjects)
      links.RefreshObjects(ImageIndexToObjectType(kind->ObjClassToImageIndex(item->metaObject())),
                           FDatabase);
  } catch (const ETransactionRollback &) {
    // the user declined the commit: nothing to say
  } catch (const Exception &e) {
    int line = 0, col = 0;
    if (DerivedTextErrorPos(e, line, col)) {
      // The page of the text in error, its place marked.
      SelectPage(GetCurrentPage());
      ShowErrorMessage(Format(GetMessageString(QStringLiteral("sScriptError"),
                                               QStringLiteral("Error occured in %s")),
                              {GetDerivedKindName()}),
                       Format(GetMessageString(QStringLiteral("sErrorPos"),
                                               QStringLiteral("%s\r\n\r\nLine: %d\r\nCol: %d")),
                              {e.Message(), line, col}));
      if (TEditFrame *frame = GetCurrentEditFrame())
        frame->smmEdit()->SetErrorPos(line - 1, col - 1);
    } else {
      ShowErrorMessage(e.Message());
    }
  }
  AfterCreateDerived();
  return created;
}

void TfmObjFromTable::done(int Result) {
  if (Result == mrOk && !CreateOnOk())
    return; // the dialog stays open
  TfmDialogTree::done(Result);
}

namespace {

template <class TDialog>
bool ShowFromTable(TDialog *Dialog, TManagerDatabase *Database, const QString &TableName) {
  std::unique_ptr<TDialog> dialog(Dialog);
  if (!dialog)
    return false;
  dialog->SetDatabase(Database);
  dialog->SetTableName(TableName);
  if (TBaseServer *kind = GetServerKind())
    dialog->SetTable(qobject_cast<TMetaObject *>(kind->GetItemByQDOType(1, Database, TableName)));
  const bool ok = RunModalDialog(dialog.get()) == mrOk;
  // Freed as a form, so that its settings are stored on the way out.
  dialog.release()->Free();
  return ok;
}

} // namespace

bool ShowViewFromTableDialog(TManagerDatabase *Database, const QString &TableName) {
  TBaseClassFactory *factory = ClassFactory();
  return factory && ShowFromTable(factory->CreateViewFromTableForm(nullptr), Database, TableName);
}

bool ShowProcsFromTableDialog(TManagerDatabase *Database, const QString &TableName) {
  TBaseClassFactory *factory = ClassFactory();
  return factory && ShowFromTable(factory->CreateProcFromTableForm(nullptr), Database, TableName);
}
