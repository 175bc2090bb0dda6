/*
 * Lets the user edit a simple CASE column and writes the result into its field definition.
 * ShowCaseEditor loads the field's branches into the dialog's grid and runs the dialog until it is
 * cancelled, has nothing to compose or yields a readable text. ComposedText gathers the operand,
 * the rows and the alias, and ComposeCaseText joins them into SQL. ApplyCaseText parses that SQL
 * in a temporary parser and copies the branches found there into the field. Grid and composer
 * share one rule: the last row is a blank one to type into and is no branch.
 */
#include "querybuilder/components/QBCaseEditor.h"

#include "querybuilder/components/QBClasses_DEVEXP.h"
#include "querybuilder/components/QBDialogs.h"
#include "querybuilder/components/QBFullQueryBuilder.h"

#include "querybuilder/core/QBMySQLParser.h"
#include "querybuilder/core/QBParser.h"

#include "foundation/forms/krDialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool Blank(const QString &S) {
  return S.trimmed().isEmpty();
}

// Stands in the FROM part of the query that ApplyCaseText wraps around a CASE text; the parsed
// column is then looked up under this same name.
constexpr const char *TemporaryTable = "ATABLENAH";

} // namespace

// --- the grid ------------------------------------------------------------------------------

TQBCaseGrid::TQBCaseGrid(QWidget *AOwner) : QTreeWidget(AOwner) {
  setObjectName(QStringLiteral("CaseGrid"));
  setHeaderLabels({QStringLiteral("When"), QStringLiteral("Then")});
  header()->setDefaultAlignment(Qt::AlignCenter);
  header()->setSectionResizeMode(QHeaderView::Stretch);
  setRootIsDecorated(false);
  setAllColumnsShowFocus(true);
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid palette(mid); "
                               "border-bottom: 1px solid palette(mid); }"));
  AppendEmpty();
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
    if (!FFilling)
      Edited(item);
  });
}

// Changing an item's flags emits itemChanged, so FFilling keeps Edited from running for a row that
// is still being made.
void TQBCaseGrid::AppendEmpty() {
  FFilling = true;
  auto *item = new QTreeWidgetItem(this);
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  FFilling = false;
}

// FFilling must cover both setText calls: otherwise Edited would append a row once "Then" is
// filled, and the AppendEmpty below would add a second one.
void TQBCaseGrid::AddRow(const QString &aWhen, const QString &aThen) {
  FFilling = true;
  QTreeWidgetItem *last = topLevelItem(topLevelItemCount() - 1);
  last->setText(0, aWhen);
  last->setText(1, aThen);
  FFilling = false;
  AppendEmpty();
}

// Row 1 is the tree's item 0. A row outside the grid gives an empty string.
QString TQBCaseGrid::GetTexts(int aCol, int aRow) const {
  QTreeWidgetItem *item = topLevelItem(aRow - 1);
  return item ? item->text(aCol) : QString();
}

// FFilling stays false here, so setText reaches Edited and may append the next empty row.
void TQBCaseGrid::EditCell(int aRow, int aCol, const QString &Text) {
  if (QTreeWidgetItem *item = topLevelItem(aRow - 1)) {
    setCurrentItem(item);
    item->setText(aCol, Text);
  }
}

// A new row follows once the last one has a "Then" text. Its "When" may be blank only below the
// first row, where it means ELSE. With "1"/"'a'" in row 1 and ""/"'b'" in row 2, both edits append
// a row, which puts the ELSE directly above the trailing row, where ComposeCaseText looks for it.
void TQBCaseGrid::Edited(QTreeWidgetItem *Item) {
  const int index = indexOfTopLevelItem(Item);
  const bool last = index == topLevelItemCount() - 1;
  if (last && !Blank(Item->text(1)) && (!Blank(Item->text(0)) || index > 0))
    AppendEmpty();
}

// Whether the row is the last one must be settled before the delete changes the count. Deleting
// the trailing row brings a blank one back, so there is still a place to type.
void TQBCaseGrid::DeleteRow(int aRow) {
  const bool last = aRow == topLevelItemCount();
  delete topLevelItem(aRow - 1);
  if (last || topLevelItemCount() == 0)
    AppendEmpty();
}

// --- the dialog ----------------------------------------------------------------------------

TQBCaseEditor::TQBCaseEditor(QWidget *AOwner) : QDialog(AOwner) {
  setObjectName(QStringLiteral("QBCaseEditor"));
  setWindowTitle(QStringLiteral("CASE editor"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  setMinimumSize(300, 300);
  resize(304 + 100, 201 + 100);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(4);
  // Adds one captioned line to the layout; the fixed label width aligns the editors below each
  // other.
  auto line = [&](const QString &caption, QWidget *editor) {
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(caption, this);
    label->setFixedWidth(100);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    editor->setFixedHeight(std::max(21, editor->sizeHint().height()));
    row->addWidget(label);
    row->addWidget(editor, 1);
    layout->addLayout(row);
  };
  FName = new TQBComboBox(this);
  FName->setObjectName(QStringLiteral("cbName"));
  FName->setEditable(true);
  // Text typed by hand stays an operand and does not become an item of the field list.
  FName->setInsertPolicy(QComboBox::NoInsert);
  FName->installEventFilter(this);
  line(QStringLiteral("Name"), FName);
  FAlias = new QLineEdit(this);
  FAlias->setObjectName(QStringLiteral("edAlias"));
  line(QStringLiteral("Alias"), FAlias);
  FGrid = new TQBCaseGrid(this);
  layout->addWidget(FGrid, 1);
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addStretch(1);
  auto *ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("btOK"));
  ok->setDefault(true);
  auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("btCancel"));
  for (QPushButton *b : {ok, cancel}) {
    b->setFixedHeight(25);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

bool TQBCaseEditor::eventFilter(QObject *watched, QEvent *event) {
  // Delete in the operand's box empties it.
  if (watched == FName && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
    // Both calls are needed: typed text that matches no item has no index to reset, so the edit
    // text is cleared as well. Returning true keeps the key from also deleting a single character.
    FName->setCurrentIndex(-1);
    FName->setEditText(QString());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

QString TQBCaseEditor::ComposedText(bool WithAlias) const {
  const QString operand = FName->currentText();
  const int count = FGrid->GetCount();
  // The count includes the trailing row, so above 1 there is at least one row before it.
  const bool filled = count > 1 || (count == 1 && !Blank(FGrid->GetTexts(0, 1)) &&
                                    !Blank(FGrid->GetTexts(1, 1)));
  if (Blank(operand) || !filled)
    return QString();
  // The trailing row is handed over too, because ComposeCaseText leaves out the last row it gets.
  QList<std::pair<QString, QString>> rows;
  for (int r = 1; r <= count; ++r)
    rows.append({FGrid->GetTexts(0, r), FGrid->GetTexts(1, r)});
  return ComposeCaseText(operand, rows, WithAlias ? FAlias->text() : QString());
}

// Operand x, rows ("1", "'a'"), ("", "'b'"), ("", "") and alias n give "CASE x  WHEN 1 THEN 'a'
// ELSE 'b' END AS n". The doubled blanks come from joining the parts and mean nothing to SQL. Rows
// that lack either text make no WHEN branch.
QString ComposeCaseText(const QString &Operand, const QList<std::pair<QString, QString>> &Rows,
                        const QString &Alias) {
  QString text = QStringLiteral("CASE ") + Operand + QLatin1Char(' ');
  const int trailing = int(Rows.size()) - 1;
  for (int r = 0; r < trailing; ++r)
    if (!Blank(Rows[r].first) && !Blank(Rows[r].second))
      text += QStringLiteral(" WHEN ") + Rows[r].first + QStringLiteral(" THEN ") + Rows[r].second;
  // Only the row directly above the trailing one can be the ELSE; a row without "When" further up
  // is dropped.
  if (trailing >= 1 && Blank(Rows[trailing - 1].first) && !Blank(Rows[trailing - 1].second))
    text += QStringLiteral("  ELSE ") + Rows[trailing - 1].second;
  text += QStringLiteral(" END");
  if (!Alias.isEmpty())
    text += QStringLiteral(" AS ") + Alias;
  return text;
}

// The text is parsed completely before FieldDef is touched, so a false result leaves the field as
// it was.
bool ApplyCaseText(TQBSelectParser *Parser, TQBFieldDef *FieldDef, const QString &Operand,
                   const QString &Alias, const QString &Text, QString *Error) {
  std::unique_ptr<TQBSelectParser> temporary;
  // A parser without a page, or with a page under no full builder, falls back to the MySQL parser.
  auto *page = Parser->Parent();
  if (auto *full = page ? dynamic_cast<TFullQueryBuilder *>(page->GetOwnFullQueryBuilder())
                        : nullptr)
    temporary = full->CreateTemporaryParser();
  else
    temporary = MakeQBParser<TQBMySelectParser>();
  // An error of the text is told to the caller, not raised.
  QString message;
  // The first message is kept, and later ones do not overwrite it.
  temporary->OnError = [&message](QObject *, const QString &Msg, const QString &, int, int) {
    if (message.isEmpty())
      message = Msg;
  };
  // The parser reads whole queries, so the CASE text becomes the single column of one, such as
  // "select CASE x  WHEN 1 THEN 'a' END from ATABLENAH".
  temporary->SetExpression(QStringLiteral("select ") + Text + QStringLiteral(" from ") +
                           QLatin1String(TemporaryTable));
  // The first CASE column found is the source. The temporary table's own fields are searched
  // first, then the fields of the whole query, in case the parser filed the column elsewhere.
  TQBFieldDef *source = nullptr;
  TQBTableDefs *defs = temporary->TableDefs();
  if (TQBTableDef *t = defs->FindByAlias(QLatin1String(TemporaryTable)))
    for (int i = 0; !source && i < t->FieldDefs()->Count(); ++i)
      if (t->FieldDefs()->Items(i)->IsCase())
        source = t->FieldDefs()->Items(i);
  for (int i = 0; !source && i < defs->FieldCount(); ++i)
    if (TQBFieldDef *f = defs->GetFieldDefs(i); f && f->IsCase())
      source = f;
  // Error can stay empty here, when the query parsed but held no CASE column; ShowCaseEditor then
  // shows its own wording.
  if (!temporary->Success() || !source) {
    if (Error)
      *Error = message;
    temporary->SetSetIsQueryFalse(true);
    return false;
  }
  FieldDef->SetIsCase(true);
  FieldDef->SetKind(fkExpression);
  FieldDef->SetRealName(Operand.trimmed());
  // A CASE column is known by its alias: without one it keeps the name it
  // was given, or it would drop out of the selection grid.
  if (!Alias.trimmed().isEmpty())
    FieldDef->SetAlias(Alias.trimmed());
  else if (FieldDef->StoredAlias().trimmed().isEmpty())
    FieldDef->SetAlias(FieldDef->GenerateAlias(QStringLiteral("FIELD_"), true));
  // The old branches go first, so that none of them remains beside the new ones.
  FieldDef->Conditions()->Clear();
  FieldDef->Values()->Clear();
  FieldDef->Conditions()->Assign(source->Conditions());
  FieldDef->Values()->Assign(source->Values());
  // The temporary parser is destroyed on return, so the field and both lists are set to the parser
  // that stays.
  FieldDef->Conditions()->SetParser(Parser);
  FieldDef->Values()->SetParser(Parser);
  FieldDef->SetParser(Parser);
  temporary->SetSetIsQueryFalse(true);
  return true;
}

bool ShowCaseEditor(TQBSelectParser *Parser, const QStringList &Fields, TQBFieldDef *FieldDef,
                    QWidget *Owner) {
  if (!Parser || Parser->TableDefs()->Count() == 0)
    return false;
  TQBFieldDef *field = FieldDef;
  const bool isNew = !field;
  // A new column is created before the dialog opens, so the code below treats new and existing
  // fields alike. It goes under the table definition with the empty alias, which is added when
  // there is none yet.
  if (isNew) {
    TQBTableDef *calculated = Parser->TableDefs()->FindByAlias(QString());
    if (!calculated)
      calculated = Parser->TableDefs()->Add();
    field = calculated->FieldDefs()->Add();
    field->SetAbsIndex(Parser->TableDefs()->FieldCount() - 1);
    field->SetIsCase(true);
    field->SetAlias(field->GenerateAlias(
        field->Name().isEmpty() ? QStringLiteral("FIELD_") : field->Name(), true));
  }
  TQBCaseEditor dialog(Owner);
  if (Owner)
    dialog.move(Owner->window()->geometry().center() - dialog.rect().center());
  dialog.NameBox()->addItems(Fields);
  // An operand that is not in Fields gives index -1; the next line shows its text all the same.
  dialog.NameBox()->setCurrentIndex(int(Fields.indexOf(field->RealName())));
  dialog.NameBox()->setEditText(field->RealName());
  dialog.AliasEdit()->setText(field->StoredAlias());
  TQBCriterias *conditions = field->Conditions();
  // Conditions and values are paired by position; a condition without a value gets a blank "Then".
  for (int i = 0; i < conditions->Count(); ++i) {
    const QString value =
        i < field->Values()->Count() ? field->Values()->Items(i)->Script() : QString();
    dialog.Grid()->AddRow(conditions->Items(i)->Script().trimmed(), value.trimmed());
  }
  bool changed = false;
  // Three things end the loop: closing without OK, a dialog with nothing to compose, and a text
  // that was applied.
  while (RunModalDialog(&dialog) == mrOk) {
    if (dialog.ComposedText().isEmpty())
      break;
    // The branches are read from the text without the alias, which the
    // column takes as typed (a blank or a quote in it is no SQL of its own).
    QString error;
    changed = ApplyCaseText(Parser, field, dialog.NameBox()->currentText(),
                            dialog.AliasEdit()->text(), dialog.ComposedText(false), &error);
    if (changed)
      break;
    // A text that does not read is told, and the dialog comes back with it.
    MessageDlg(error.isEmpty() ? QStringLiteral("The CASE expression cannot be read.") : error,
               mtError, mbOK);
  }
  // The field made above for a new column must not stay in the query when no text was applied to
  // it.
  if (isNew && !changed)
    delete field;
  return changed;
}
