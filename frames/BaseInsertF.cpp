/*
 * Turns an explorer object into text for an SQL editor. InsertObjectText is the way in: an object
 * whose statement set holds just the default kind gets its text at once, any other goes through
 * the modal dialog. There SetExplorerObject makes one list row for each bit of the set, and the
 * current row, the alias and the prefix together drive UpdatePreview, which puts the result of
 * GetTextByType into the edit frame. On acceptance the text in that frame goes to the caller. The
 * object and the database are borrowed pointers and must outlive the dialog.
 */
#include "frames/BaseInsertF.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/FrameExplorerLinks.h"
#include "shell/OkCancelFr.h"
#include "frames/EditFm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int KindRole = Qt::UserRole;
// The kinds serve as bit positions, and SetExplorerObject tries them up to and including this one.
// A kind numbered above it would not be listed even with its bit set.
constexpr int LastKind = gtCursor;

} // namespace

TfmBaseInsert::TfmBaseInsert(QWidget *Owner)
    : TfmDialog(Owner), FtlStatement(new QTreeWidget(this)), FedAlias(new QLineEdit(this)),
      FedPrefix(new QLineEdit(this)), FEditFrame(CreateFrame<TEditFrame>()) {
  setObjectName(QStringLiteral("fmBaseInsert"));
  AssignHelpContext(3030);
  setWindowTitle(QStringLiteral("Insert to Editor:"));
  FtlStatement->setObjectName(QStringLiteral("tlStatement"));
  FtlStatement->setHeaderLabels({QStringLiteral("Statement")});
  FtlStatement->setRootIsDecorated(false);
  FtlStatement->installEventFilter(this);
  FedAlias->setObjectName(QStringLiteral("edAlias"));
  FedPrefix->setObjectName(QStringLiteral("edPrefix"));
  FEditFrame->setObjectName(QStringLiteral("EditFrame"));

  auto *left = new QWidget(this);
  auto *leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(FtlStatement, 1);
  auto *fields = new QFormLayout;
  fields->addRow(QStringLiteral("Alias"), FedAlias);
  fields->addRow(QStringLiteral("Prefix for variable"), FedPrefix);
  leftLayout->addLayout(fields);
  auto *split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(left);
  split->addWidget(FEditFrame);
  split->setStretchFactor(1, 1);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(split, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  auto *okCancel = CreateFrame<TOkCancelFrame>(this);
  okCancel->HideHelp();
  buttons->addWidget(okCancel);
  layout->addLayout(buttons);
  // Also fires when SetExplorerObject picks the first row or clears the list, so UpdatePreview has
  // to cope with no current row and with a database not yet set.
  connect(FtlStatement, &QTreeWidget::currentItemChanged, this, [this] { UpdatePreview(); });
  connect(FtlStatement, &QTreeWidget::itemDoubleClicked, this, [this] { done(mrOk); });
  connect(FedAlias, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
  connect(FedPrefix, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
  resize(640, 400);
}

QString TfmBaseInsert::GetSettingsSection(int) const {
  return QStringLiteral("GenerateSQL");
}

QString TfmBaseInsert::StatementCaption(TSqlGenerateType Kind) {
  switch (Kind) {
  case gtDefault:
    return GetMessageString(QStringLiteral("sName"), QStringLiteral("Name"));
  case gtSelect:
    return QStringLiteral("SELECT");
  case gtSelectInto:
    return QStringLiteral("SELECT INTO");
  case gtForSelect:
    return QStringLiteral("FOR SELECT");
  case gtInsert:
    return QStringLiteral("INSERT");
  case gtUpdate:
    return QStringLiteral("UPDATE");
  case gtDelete:
    return QStringLiteral("DELETE");
  case gtExecute:
    return QStringLiteral("EXECUTE");
  case gtCreate:
    return QStringLiteral("CREATE");
  case gtAlter:
    return QStringLiteral("ALTER");
  case gtDrop:
    return QStringLiteral("DROP");
  case gtFields:
    return GetMessageString(QStringLiteral("sFieldsList"), QStringLiteral("Fields list"));
  case gtParams:
    return GetMessageString(QStringLiteral("sParamsList"), QStringLiteral("Params list"));
  case gtNameAndType:
    return GetMessageString(QStringLiteral("sNameAndType"), QStringLiteral("Name and Type"));
  case gtExecuteBlock:
    return QStringLiteral("EXECUTE BLOCK");
  default:
    return QString();
  }
}

// Without an explorer hook the set is the default bit alone, which makes InsertObjectText skip the
// dialog.
int TfmBaseInsert::SqlSetOf(TExplorerObject *Object) {
  const TFrameExplorerLinks &links = FrameExplorerLinks();
  return links.SqlSet ? links.SqlSet(Object) : 1 << gtDefault;
}

QString TfmBaseInsert::GetTextByType(TSqlGenerateType Kind, TExplorerObject *Object,
                                     const QString &Prefix, const QString &Alias,
                                     TManagerDatabase *Database) {
  switch (Kind) {
  case gtCreate:
  case gtAlter:
  case gtDrop: {
    const TFrameExplorerLinks &links = FrameExplorerLinks();
    return links.Script ? links.Script(Object, Kind) : QString();
  }
  // These kinds give no text here; the server kind is not asked for them.
  case gtFullObjectName:
  case gtCursor:
    return QString();
  default: {
    TBaseServer *kind = GetServerKind();
    if (!kind)
      return Kind == gtDefault ? Object->Name() : QString();
    // Mind the order: the server kind takes the alias before the prefix, this method the prefix
    // before the alias.
    const QString text = kind->GetObjectSQLTextEx(Object, Database, Kind, Alias, Prefix);
    // An object the model has not loaded yet still has its name.
    if (text.isEmpty() && Kind == gtDefault)
      return kind->FormatIdentifier(Object->Name(), Database);
    return text;
  }
  }
}

// Rows come in ascending order of kind: a set of 5, bits 0 and 2, gives two rows, kinds 0 and 2. A
// null object gives the set 0 and the type -1, so the list stays empty and both fields are
// disabled.
void TfmBaseInsert::SetExplorerObject(TExplorerObject *Object) {
  FExplorerObject = Object;
  FtlStatement->clear();
  FEditFrame->SetText(QString());
  const int set = Object ? SqlSetOf(Object) : 0;
  for (int kind = 0; kind <= LastKind; ++kind)
    if (set & (1 << kind)) {
      auto *node = new QTreeWidgetItem(FtlStatement);
      node->setText(0, StatementCaption(TSqlGenerateType(kind)));
      node->setData(0, KindRole, kind);
    }
  FStatementListIsEmpty = FtlStatement->topLevelItemCount() == 0;
  const int type = Object ? Object->ObjType() : -1;
  FedAlias->setEnabled(type == 2 || type == 28);
  FedPrefix->setEnabled(type == 2 || type == 3 || (type >= 26 && type <= 28));
  if (!FStatementListIsEmpty)
    FtlStatement->setCurrentItem(FtlStatement->topLevelItem(0));
}

// The preview is made again because the text is asked for with the database, and the rows may have
// been filled before it was known.
void TfmBaseInsert::SetManagerDatabase(TManagerDatabase *Database) {
  FDatabase = Database;
  FEditFrame->SetDatabase(Database);
  UpdatePreview();
}

void TfmBaseInsert::UpdatePreview() {
  const QTreeWidgetItem *node = FtlStatement->currentItem();
  if (!node || !FExplorerObject)
    return;
  const auto kind = TSqlGenerateType(node->data(0, KindRole).toInt());
  FEditFrame->SetText(
      GetTextByType(kind, FExplorerObject, FedPrefix->text(), FedAlias->text(), FDatabase));
}

void TfmBaseInsert::showEvent(QShowEvent *Event) {
  TfmDialog::showEvent(Event);
  FtlStatement->setFocus();
}

bool TfmBaseInsert::eventFilter(QObject *Watched, QEvent *Event) {
  // Enter in the list accepts the dialog as a double click does. Returning true keeps the key from
  // reaching the tree as well.
  if (Watched == FtlStatement && Event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(Event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      done(mrOk);
      return true;
    }
  }
  return TfmDialog::eventFilter(Watched, Event);
}

void InsertObjectText(TExplorerObject *Object, TManagerDatabase *Database, QString &Text) {
  // Text is left as the caller passed it here, whereas an empty statement list further down clears
  // it.
  if (!Object || Object->ObjType() == -1)
    return;
  std::unique_ptr<TfmBaseInsert> dialog(CreateForm<TfmBaseInsert>());
  // The shift binds tighter than the comparison, so the whole set is compared with the default
  // bit: the default plus one more kind already opens the dialog.
  if (dialog->SqlSetOf(Object) == 1 << gtDefault) {
    Text = dialog->GetTextByType(gtDefault, Object, QString(), QString(), Database);
    return;
  }
  // The object goes first, since it alone decides whether there is anything to choose; the
  // database then renews the preview before the dialog is shown.
  dialog->SetExplorerObject(Object);
  if (dialog->StatementListIsEmpty()) {
    Text.clear();
    return;
  }
  dialog->SetManagerDatabase(Database);
  if (RunModalDialog(dialog.get()) == mrOk)
    Text = dialog->EditFrame()->Text();
}
