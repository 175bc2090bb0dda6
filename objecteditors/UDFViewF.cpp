/*
 * Edits one user-defined function: its name, return type, library and aggregate flag.
 * LoadObjectToFields and ApplyFieldsToObject are mirror images that copy these four between the
 * widgets and a TMyUDF. Changes in the widgets are reported to the base class through
 * ObjectPropertyChanged. The two functions at the end open the window for an existing function or
 * for a new one.
 */
#include "objecteditors/UDFViewF.h"

#include "appcore/BaseServer.h"
#include "appcore/forms/SqlReferenceTopics.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "platform/ui/PageControl.h"
#include "shell/WinManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfmUDFView::TfmUDFView(QWidget *owner) : TfmDBDependObj(owner) {
  setWindowTitle(QStringLiteral("User-defined Functions"));
  auto *page = new QWidget(tsEdit());
  page->setObjectName(QStringLiteral("paUDFEdit"));
  auto *outer = new QVBoxLayout(tsEdit());
  outer->addWidget(page);
  outer->addStretch(1);
  auto *form = new QFormLayout(page);
  // The buddy makes the letter marked with & in the label move the focus to its field.
  auto label = [page](const QString &text, const QString &name, QWidget *buddy) {
    auto *l = new QLabel(text, page);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
  };
  FedName = new QLineEdit(page);
  FedName->setObjectName(QStringLiteral("edName"));
  FcbReturns = new QComboBox(page);
  FcbReturns->setObjectName(QStringLiteral("cbReturns"));
  // The position in this list is cast to and from TMyUDFResType, so the order must match that
  // enum: STRING is 0, REAL 1 and INTEGER 2.
  FcbReturns->addItems(
      {QStringLiteral("STRING"), QStringLiteral("REAL"), QStringLiteral("INTEGER")});
  FedLibName = new QLineEdit(page);
  FedLibName->setObjectName(QStringLiteral("edLibName"));
  FchAggregate = new QCheckBox(QStringLiteral("&Aggregate"), page);
  FchAggregate->setObjectName(QStringLiteral("chAggregate"));
  form->addRow(label(QStringLiteral("&Name"), QStringLiteral("laName"), FedName), FedName);
  form->addRow(label(QStringLiteral("&Returns"), QStringLiteral("laReturns"), FcbReturns),
               FcbReturns);
  form->addRow(label(QStringLiteral("&Library name"), QStringLiteral("laLibName"), FedLibName),
               FedLibName);
  form->addRow(QString(), FchAggregate);
  setTabOrder(FedName, FcbReturns);
  setTabOrder(FcbReturns, FedLibName);
  setTabOrder(FedLibName, FchAggregate);
  // Connected only after the widgets are filled, because adding the first item to a combo box
  // already changes its index.
  connect(FedName, &QLineEdit::textChanged, this, [this] { ObjectPropertyChanged(); });
  connect(FedLibName, &QLineEdit::textChanged, this, [this] { ObjectPropertyChanged(); });
  connect(FcbReturns, &QComboBox::currentIndexChanged, this, [this] { ObjectPropertyChanged(); });
  connect(FchAggregate, &QCheckBox::toggled, this, [this] { ObjectPropertyChanged(); });
  // Nothing to print, no options: their buttons stay away.
  aShowOptions()->setVisible(false);
}

void TfmUDFView::FormCreate() {
  TfmDBDependObj::FormCreate();
  FcbReturns->setCurrentIndex(0);
}

QString TfmUDFView::GetBarsKey() const {
  TBaseServer *server = GetServerKind();
  return server ? server->GetCommonBarsKey() + QStringLiteral("\\UDFs") : QString();
}

// Goes through the topics for the page on creating such functions and shows the first match;
// without one nothing happens.
void TfmUDFView::ShowSQLHelp() {
  for (int i = 0; i < SqlReferenceTopicCount(); ++i)
    if (GetSqlReferencePage(i) == QLatin1String("sql-syntax.html#create-function-udf")) {
      ShowSqlReferenceTopic(i);
      return;
    }
}

void TfmUDFView::NewObject(const QString &objectNameTemplate, TManagerDatabase *database) {
  TfmDBDependObj::NewObject(objectNameTemplate, database);
  // Enabled again here because LoadObjectToFields locks the name in edit mode.
  FedName->setEnabled(true);
  FedName->setText(objectNameTemplate);
  // Comes after the name is set, as that reports a change through textChanged.
  SetIsObjectChanged(false);
}

void TfmUDFView::LoadObjectToFields(TMetaObject *object) {
  TfmDBDependObj::LoadObjectToFields(object);
  // The name can be typed only while the function is new; for an existing one it identifies the
  // object being edited.
  FedName->setEnabled(!IsEditMode());
  auto *udf = qobject_cast<TMyUDF *>(object);
  if (!udf)
    return;
  FedName->setText(udf->Name());
  FedLibName->setText(udf->LibName());
  FcbReturns->setCurrentIndex(int(udf->Returns()));
  FchAggregate->setChecked(udf->Aggregate());
}

bool TfmUDFView::ApplyFieldsToObject(TMetaObject *object) {
  auto *udf = qobject_cast<TMyUDF *>(object);
  if (!udf)
    return false;
  udf->SetName(FedName->text());
  udf->SetAggregate(FchAggregate->isChecked());
  // The reverse of the cast in LoadObjectToFields: choosing REAL, at index 1, stores the enum
  // value 1.
  udf->SetReturns(TMyUDFResType(FcbReturns->currentIndex()));
  udf->SetLibName(FedLibName->text());
  return true;
}

// The display name is reduced to the plain function name first, since the list is searched by
// that.
TMetaObject *TfmUDFView::FindObjectByName(const QString &displayName) {
  TMyDatabase *db = Database();
  return db ? db->UDFs()->FindByName(ObjectNameFromDisplayName(displayName)) : nullptr;
}

TMetaObject *TfmUDFView::CreateNewObject() {
  TMyDatabase *db = Database();
  return db ? qobject_cast<TMetaObject *>(db->UDFs()->Add()) : nullptr;
}

TfmUDFView *ShowUDFEditor(const QString &name, TManagerDatabase *database) {
  auto *db = qobject_cast<TMyDatabase *>(database);
  if (!db)
    return nullptr;
  // The names are read on each call, so a function dropped elsewhere gives null even if a window
  // for it is still open.
  db->UDFs()->RefreshNames();
  if (!db->UDFs()->FindByName(name))
    return nullptr;
  // An open window is reused, so the same function is not edited in two places. The 2 is the
  // object type the search asks for.
  if (auto *open = qobject_cast<TfmUDFView *>(FindObjectWindow(name, 2, database, false))) {
    ShowInFront(open);
    return open;
  }
  auto *editor = CreateForm<TfmUDFView>();
  if (!editor->EditObject(name, database))
    return nullptr;
  // Reached only once the editor has loaded its function; a failed load returns before the limit
  // is applied.
  EnforceEditorsLimit();
  return editor;
}

TfmUDFView *NewUDFEditor(TManagerDatabase *database) {
  auto *db = qobject_cast<TMyDatabase *>(database);
  if (!db)
    return nullptr;
  auto *editor = CreateForm<TfmUDFView>();
  // The name starts from "new_udf" and is worked out against the list as it stands, with no
  // refresh beforehand. NewObject then puts it into the name field as a proposal the user can
  // change.
  const QString name = GenerateIterativeItemName(db->UDFs(), QStringLiteral("new_udf"), nullptr);
  editor->NewObject(name, database);
  EnforceEditorsLimit();
  return editor;
}
