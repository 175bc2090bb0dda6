/*
 * Lets the user create or change an index of a MySQL table and commits it before the dialog
 * closes. SetDatabase comes first, since the table is looked up in FDatabase; a Prepare method
 * then fills the controls, and Execute runs the dialog. While it is open, a timer reruns
 * TuneControls, so that the enabled states follow the input. Closing goes through done, which asks
 * about unsaved changes and calls SaveIndex; a failed commit keeps the dialog open. Edit mode also
 * keeps the original name and a CREATE statement, from which an index lost in a failed commit is
 * put back.
 */
#include "objecteditors/AddIndexF.h"

#include "appcore/BaseAppSettings.h"
#include "dataview/FieldsAddFm.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/controls/krDualList.h"
#include "metadata/MyDefinitionBuilder.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/TablePartRoutines.h"
#include "platform/ui/TreeList.h"
#include "shell/OkCancelFr.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Sent along by SaveIndex with the change notice; the receivers of NotifyTablePartChanged must
// take the same number for an index.
constexpr int IndexSubitemType = 3;
}

// --- rules -------------------------------------------------------------------

bool TAddIndexRules::AcceptsKeyLength(TMyFieldType type) {
  // The test is a range over the enum, so it rests on the order of TMyFieldType: whatever stands
  // between myftChar and myftLongText is accepted.
  return type >= myftChar && type <= myftLongText;
}

// MySQL takes no BTREE or HASH choice for FULLTEXT and SPATIAL indexes, so the method is open to
// plain and unique ones only.
bool TAddIndexRules::IsMethodEnabled(TMyIndexType kind) {
  return kind == mitNone || kind == mitUnique;
}

// A name of blanks counts as empty, because SaveIndex trims the name before it writes it.
bool TAddIndexRules::IsOkEnabled(int columnCount, const QString &name) {
  return columnCount > 0 && !name.trimmed().isEmpty();
}

// Zero means that no prefix length is set. " 10 " gives 10; an empty cell, "abc" or a number too
// large for an int gives 0.
int TAddIndexRules::LengthOf(const QString &text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : 0;
}

// --- dialog ------------------------------------------------------------------

TfmAddIndex::TfmAddIndex(QWidget *owner) : TfmDialog(owner) {
  setObjectName(QStringLiteral("fmAddIndex"));
  setWindowTitle(QStringLiteral("Add Index"));
  AssignHelpContext(5451);
  auto *layout = new QVBoxLayout(this);

  auto *nameRow = new QHBoxLayout;
  FedName = new QLineEdit(this);
  FedName->setObjectName(QStringLiteral("edName"));
  // MySQL limits index names to 64 characters.
  FedName->setMaxLength(64);
  auto *laName = new QLabel(QStringLiteral("Index name"), this);
  laName->setObjectName(QStringLiteral("laName"));
  laName->setBuddy(FedName);
  nameRow->addWidget(laName);
  nameRow->addWidget(FedName, 1);
  layout->addLayout(nameRow);

  FpcIndex = new QTabWidget(this);
  FpcIndex->setObjectName(QStringLiteral("pcIndex"));
  FtsParams = new QWidget(FpcIndex);
  FtsParams->setObjectName(QStringLiteral("tsParams"));
  FtsComment = new QWidget(FpcIndex);
  FtsComment->setObjectName(QStringLiteral("tsComment"));
  FpcIndex->addTab(FtsParams, QStringLiteral("Index parametrs"));
  FpcIndex->addTab(FtsComment, QStringLiteral("Comment"));
  layout->addWidget(FpcIndex, 1);

  auto *params = new QVBoxLayout(FtsParams);
  auto *fieldsBox = new QGroupBox(QStringLiteral("Fields for index"), FtsParams);
  fieldsBox->setObjectName(QStringLiteral("gbIndexFields"));
  auto *fieldsLayout = new QVBoxLayout(fieldsBox);
  FfrmIndexFields = CreateFrame<TfrmFieldsAdd>(fieldsBox);
  FfrmIndexFields->setObjectName(QStringLiteral("frmIndexFields"));
  fieldsLayout->addWidget(FfrmIndexFields);
  FbuKeyLength = new QPushButton(QStringLiteral("Key &length..."), fieldsBox);
  FbuKeyLength->setObjectName(QStringLiteral("buKeyLength"));
  auto *lengthRow = new QHBoxLayout;
  lengthRow->addStretch(1);
  lengthRow->addWidget(FbuKeyLength);
  fieldsLayout->addLayout(lengthRow);
  params->addWidget(fieldsBox, 1);

  auto *options = new QFormLayout;
  FchIsPrimaryKey = new QCheckBox(QStringLiteral("Is primary &key"), FtsParams);
  FchIsPrimaryKey->setObjectName(QStringLiteral("chIsPrimaryKey"));
  options->addRow(QString(), FchIsPrimaryKey);
  FcbIndexType = new QComboBox(FtsParams);
  FcbIndexType->setObjectName(QStringLiteral("cbIndexType"));
  FlaIndexType = new QLabel(QStringLiteral("Index &type"), FtsParams);
  FlaIndexType->setBuddy(FcbIndexType);
  options->addRow(FlaIndexType, FcbIndexType);
  FcbIndexUsing = new QComboBox(FtsParams);
  FcbIndexUsing->setObjectName(QStringLiteral("cbIndexUsing"));
  FlaIndexUsing = new QLabel(QStringLiteral("Index &using"), FtsParams);
  FlaIndexUsing->setBuddy(FcbIndexUsing);
  options->addRow(FlaIndexUsing, FcbIndexUsing);
  // the block size and parser rows share the form, so that the fields line up
  FpaKeyBlockSize = new QWidget(FtsParams);
  FpaKeyBlockSize->setObjectName(QStringLiteral("paKeyBlockSize"));
  auto *blockRow = new QHBoxLayout(FpaKeyBlockSize);
  blockRow->setContentsMargins(0, 0, 0, 0);
  FseKeyBlockSize = new QSpinBox(FpaKeyBlockSize);
  FseKeyBlockSize->setObjectName(QStringLiteral("seKeyBlockSize"));
  // A QSpinBox ends at 99 by default, so without a wider range LoadIndex could not show a larger
  // block size unchanged.
  FseKeyBlockSize->setRange(0, 1 << 30);
  blockRow->addWidget(FseKeyBlockSize);
  FlaKeyBlockSize = new QLabel(QStringLiteral("Size of index &block"), FtsParams);
  FlaKeyBlockSize->setBuddy(FseKeyBlockSize);
  options->addRow(FlaKeyBlockSize, FpaKeyBlockSize);

  FpaParser = new QWidget(FtsParams);
  FpaParser->setObjectName(QStringLiteral("paParser"));
  auto *parserRow = new QHBoxLayout(FpaParser);
  parserRow->setContentsMargins(0, 0, 0, 0);
  FedParser = new QLineEdit(FpaParser);
  FedParser->setObjectName(QStringLiteral("edParser"));
  parserRow->addWidget(FedParser);
  FlaParser = new QLabel(QStringLiteral("Fulltext &parser"), FtsParams);
  FlaParser->setBuddy(FedParser);
  options->addRow(FlaParser, FpaParser);
  // Kept so that SetDatabase can hide whole rows, label included, when the server lacks the
  // feature.
  FOptions = options;
  params->addLayout(options);

  auto *commentLayout = new QVBoxLayout(FtsComment);
  FmeComment = new QPlainTextEdit(FtsComment);
  FmeComment->setObjectName(QStringLiteral("meComment"));
  commentLayout->addWidget(FmeComment);

  FfrmOkCancel = CreateFrame<TOkCancelFrame>(this);
  FfrmOkCancel->setObjectName(QStringLiteral("frmOkCancel"));
  layout->addWidget(FfrmOkCancel, 0, Qt::AlignRight);
  FfrmOkCancel->buOK()->setDefault(true);

  // The position in this list is cast to TMyIndexType and back, so the items must stand in enum
  // order: "(none)" at 0 for mitNone, then unique, fulltext and spatial. A new type has to go in
  // at the position of its enum value.
  FcbIndexType->addItem(GetMessageString(QStringLiteral("sNone"), QStringLiteral("(none)")));
  for (TMyIndexType kind : {mitUnique, mitFullText, mitSpatial})
    FcbIndexType->addItem(TMyIndex::GetIndexTypeAsString(kind));
  // The same holds for TMyIndexUsing: position 0 is the default method, and the others follow in
  // enum order.
  FcbIndexUsing->addItem(
      GetMessageString(QStringLiteral("sDefaultBr"), QStringLiteral("< Default >")));
  for (TMyIndexUsing method : {miuBtree, miuHash})
    FcbIndexUsing->addItem(TMyIndex::GetIndexUsingAsString(method));
  FcbIndexType->setCurrentIndex(0);
  FcbIndexUsing->setCurrentIndex(0);

  // the right list carries the prefix length of each column
  TExtraDualList *dual = FfrmIndexFields->dlFieldsList();
  FPartsList = dual->RightListView();
  TTreeListColumn *length = FPartsList->CreateColumn(
      GetMessageString(QStringLiteral("sLength"), QStringLiteral("Length")));
  length->SetWidth(60);
  FPartsList->SetEditing(false);
  // Supplies column 1 of the right list from the index being edited. A part with SubPart 10 shows
  // "10"; one with SubPart 0 leaves the text as it is, and LengthOf turns an empty cell back into
  // 0 on saving. For a new index there is no FEditedIndex, so nothing is supplied.
  dual->OnGetAdditionalColumnsText = [this](QObject *, const QString &name, int column, bool inLeft,
                                            QString &text) {
    // GetPartLengthText
    if (inLeft || column != 1 || !FEditedIndex)
      return;
    for (const TMyIndexPart &part : FEditedIndex->Parts())
      if (part.FieldName.compare(name, Qt::CaseInsensitive) == 0 && part.SubPart > 0)
        text = QString::number(part.SubPart);
  };
  // Columns that are moved while FLoading is set come from filling the dialog and not from the
  // user, so they do not count as changes.
  dual->OnAfterAddition = [this](QObject *) {
    if (!FLoading)
      SetModified();
  };
  dual->OnAfterDeletion = [this](QObject *) {
    if (!FLoading)
      SetModified();
  };
  FPartsList->OnNodeDblClick = [this](TTreeListNode *) { EditKeyLength(); };
  connect(FbuKeyLength, &QPushButton::clicked, this, &TfmAddIndex::EditKeyLength);

  connect(FchIsPrimaryKey, &QCheckBox::toggled, this, &TfmAddIndex::chPrimaryChange);
  // textEdited fires for typing but not for setText, so names put in by code do not mark the index
  // as changed.
  connect(FedName, &QLineEdit::textEdited, this, [this] {
    SetModified();
    FNameModified = true;
  });
  connect(FedName, &QLineEdit::editingFinished, this, [this] {
    if (FNameModified)
      FOldIndexName = FedName->text();
  });
  // Both types take no method, so the choice falls back to the default. LoadIndex therefore sets
  // the type first and the method after it.
  connect(FcbIndexType, &QComboBox::currentIndexChanged, this, [this](int kind) {
    if (kind == mitFullText || kind == mitSpatial)
      FcbIndexUsing->setCurrentIndex(0);
    if (!FLoading)
      SetModified();
  });
  connect(FcbIndexUsing, &QComboBox::currentIndexChanged, this, [this] {
    if (!FLoading)
      SetModified();
  });
  connect(FmeComment, &QPlainTextEdit::textChanged, this, [this] {
    if (!FLoading)
      SetModified();
  });
  connect(FedParser, &QLineEdit::textChanged, this, [this] {
    if (!FLoading)
      SetModified();
  });
  connect(FseKeyBlockSize, &QSpinBox::valueChanged, this, [this] {
    if (!FLoading)
      SetModified();
  });

  // Polling ten times a second spares a signal for each thing TuneControls looks at, such as the
  // focused node or the number of chosen columns.
  FTuneTimer = new QTimer(this);
  FTuneTimer->setObjectName(QStringLiteral("TuneTimer"));
  FTuneTimer->setInterval(100);
  connect(FTuneTimer, &QTimer::timeout, this, &TfmAddIndex::TuneControls);
  FTuneTimer->start();
  // Sets up tabs and rows for the state without a database. It must stay below the creation of the
  // lists and buttons, because SetDatabase ends in TuneControls, which reads them.
  SetDatabase(nullptr);
  resize(460, 460);
}

// Only a repeated non-null database returns early. Null goes through even when FDatabase is null
// already, which the constructor's call relies on.
void TfmAddIndex::SetDatabase(TMyDatabase *database) {
  if (database == FDatabase && database)
    return;
  FDatabase = database;
  FfrmIndexFields->SetManagerDatabase(database);
  const IMySqlSupportedFeatures &features = TablePartFeatures(database);
  const bool comments = features.IsIndexCommentSupported();
  // removeTab takes the page out without deleting it, so FtsComment can be added again for another
  // server, and SaveIndex can still read FmeComment. An index of -1 means that the page is out at
  // present.
  const int commentTab = FpcIndex->indexOf(FtsComment);
  if (comments && commentTab < 0)
    FpcIndex->addTab(FtsComment, QStringLiteral("Comment"));
  else if (!comments && commentTab >= 0)
    FpcIndex->removeTab(commentTab);
  // Without the comment page a single tab is left, and the bar would offer no choice.
  FpcIndex->tabBar()->setVisible(comments);
  FOptions->setRowVisible(FpaKeyBlockSize, features.IsIndexKeyBlockSizeSupported());
  FOptions->setRowVisible(FpaParser, features.IsIndexParserSupported());
  TuneControls();
}

// FLoading keeps list changes made while the chooser switches tables from counting as the user's.
void TfmAddIndex::PointChooserAtTable() {
  FLoading = true;
  FfrmIndexFields->SetTableName(FTableName);
  FLoading = false;
}

// Refreshes the table first, so that the generated name also avoids indices created elsewhere in
// the meantime. Without a table the result is empty, and the OK button stays disabled until a name
// is typed.
QString TfmAddIndex::GetDefaultIndexName() {
  TMyTable *table = FDatabase ? FDatabase->Tables()->FindByName(FTableName) : nullptr;
  if (!table)
    return QString();
  try {
    table->Refresh();
  } catch (const std::exception &) {
    // the names known so far still make the name unique
  }
  TBaseAppSettings *settings = GetAppSettings();
  const QString templ =
      settings ? settings->IndexName() : QStringLiteral("[OwnerName]_idx[num_for_dup]");
  return GenerateUniqueSubObjectName(table->Indices(), templ, table->Name());
}

// An empty proposedName asks for a generated one. The title is extended and not replaced, "Add
// Index" becoming "Add Index for orders", so this is meant to run once per dialog.
void TfmAddIndex::PrepareNewIndex(const QString &tableName, const QString &proposedName) {
  FEditType = ietNewIndex;
  FTableName = tableName;
  {
    const QSignalBlocker blocker(FedName);
    FedName->setText(proposedName.isEmpty() ? GetDefaultIndexName() : proposedName);
  }
  setWindowTitle(windowTitle() + QLatin1Char(' ') +
                 GetMessageString(QStringLiteral("sFor"), QStringLiteral("for")) +
                 QLatin1Char(' ') + tableName);
  PointChooserAtTable();
  FModified = false;
  TuneControls();
}

// Returns false when the table or the index is not found; EditIndex then never shows the dialog.
bool TfmAddIndex::PrepareEditIndex(const QString &tableName, const QString &indexName) {
  FEditType = ietEditIndex;
  FTableName = tableName;
  // For a primary key this stores "PRIMARY", by which chPrimaryChange later sees that there is no
  // earlier name to go back to.
  FOldIndexName = indexName;
  setWindowTitle(GetMessageStringFmt(QStringLiteral("sEditIndex"),
                                     QStringLiteral("Edit Index %s..."), {indexName}));
  PointChooserAtTable();
  TMyTable *table = FDatabase ? FDatabase->Tables()->FindByName(tableName) : nullptr;
  if (!table)
    return false;
  // The refresh has to come before the lookup, because it can replace the index objects and leave
  // an earlier pointer stale.
  table->Refresh();
  FEditedIndex = table->Indices()->FindByName(indexName);
  if (!FEditedIndex)
    return false;
  // the collection's refresh reads every index afresh from the server
  LoadIndex();
  FModified = false;
  TuneControls();
  return true;
}

// Needs FEditedIndex set and the chooser already pointed at the table, since the parts are moved
// over from its field list.
void TfmAddIndex::LoadIndex() {
  FLoading = true;
  TMyIndex *index = FEditedIndex;
  // The name on the server, kept apart from the edited one: after a failed commit SaveIndex looks
  // the index up by it.
  FOrigin = index->Name();
  {
    const QSignalBlocker blocker(FedName);
    FedName->setText(index->Name());
  }
  {
    // Without the blocker, checking the box would run chPrimaryChange, which overwrites the name
    // and the type and marks the index as changed.
    const QSignalBlocker blocker(FchIsPrimaryKey);
    FchIsPrimaryKey->setChecked(index->Primary());
  }
  FcbIndexType->setCurrentIndex(int(index->IndexType()));
  FcbIndexUsing->setCurrentIndex(int(index->IndexUsing()));
  FmeComment->setPlainText(index->Comment());
  FedParser->setText(index->ParserName());
  FseKeyBlockSize->setValue(index->KeyBlockSize());
  TExtraDualList *dual = FfrmIndexFields->dlFieldsList();
  // Moving the parts in index order gives the right list the same order, and SaveIndex reads the
  // columns back from top to bottom.
  for (const TMyIndexPart &part : index->Parts())
    dual->MoveToRight(part.FieldName);
  if (FPartsList->Count() > 0) {
    FPartsList->SetFocusedNode(FPartsList->Items(0));
    FPartsList->ClearSelectionOfNodes();
    FPartsList->SelectNode(FPartsList->Items(0), true);
  }
  const TMySqlEscapeMode mode = FDatabase->EscapeMode();
  // Built now, while the object still holds the server's state; once SaveIndex has written the new
  // values into it, the old definition could not be derived from it.
  FRestoreSQL = TMyDefinitionBuilder::GetCreateIndexDefinition(*index, TablePartFeatures(FDatabase),
                                                               false, mode);
  FLoading = false;
  FModified = false;
}

// done commits before it lets the dialog close with mrOk, so true means that the index was saved
// or that OK was pressed with nothing changed.
bool TfmAddIndex::Execute() {
  TuneControls();
  return RunModalDialog(this) == mrOk;
}

bool TfmAddIndex::NewIndex(const QString &tableName, const QString &proposedName) {
  PrepareNewIndex(tableName, proposedName);
  return Execute();
}

bool TfmAddIndex::EditIndex(const QString &tableName, const QString &indexName) {
  if (!PrepareEditIndex(tableName, indexName))
    return false;
  return Execute();
}

// The position counts the table's fields, not the rows of the right list. An unknown table or a
// position out of range gives myftTinyInt instead of failing.
TMyFieldType TfmAddIndex::GetFieldType(int position) const {
  TMyTable *table = FDatabase ? FDatabase->Tables()->FindByName(FTableName) : nullptr;
  if (!table || position < 0 || position >= table->Fields()->Count())
    return myftTinyInt;
  return table->Fields()->GetItems(position)->FieldType();
}

// Reached by the button and by a double click on a chosen column. The length is kept in the list
// node alone until SaveIndex reads it from there.
void TfmAddIndex::EditKeyLength() {
  TTreeListNode *node = FPartsList->FocusedNode();
  if (!node)
    return;
  if (!TAddIndexRules::AcceptsKeyLength(GetFieldType(TfrmFieldsAdd::FieldPosition(node)))) {
    ShowErrorMessage(GetMessageString(QStringLiteral("sNotSupportKeyLength"),
                                      QStringLiteral("This field does not support key length")));
    return;
  }
  int value = TAddIndexRules::LengthOf(node->Texts(1));
  if (!InputQueryInt(
          windowTitle(),
          GetMessageString(QStringLiteral("sInputKeyLength"), QStringLiteral("Input key length")),
          value))
    return;
  node->SetTexts(1, QString::number(value));
  SetModified();
}

// Being primary has no setter in SaveIndex; it is carried by the name PRIMARY and the unique type
// set here. With "idx_a" and "(none)", checking stores both and shows PRIMARY and unique;
// unchecking brings both back.
void TfmAddIndex::chPrimaryChange() {
  SetModified();
  if (FchIsPrimaryKey->isChecked()) {
    // Name and type must be stored before the lines below overwrite them.
    FOldIndexName = FedName->text();
    FOldIndexType = TMyIndexType(FcbIndexType->currentIndex());
    const QSignalBlocker blocker(FedName);
    FedName->setText(QStringLiteral("PRIMARY"));
    FcbIndexType->setCurrentIndex(mitUnique);
    return;
  }
  {
    const QSignalBlocker blocker(FedName);
    // The field shows PRIMARY at this point. If the stored name is PRIMARY too, as for a primary
    // key opened for editing, there is nothing to return to and a new name is generated.
    if (FedName->text() != FOldIndexName)
      FedName->setText(FOldIndexName);
    else
      FedName->setText(GetDefaultIndexName());
  }
  FcbIndexType->setCurrentIndex(FOldIndexType);
}

// Sets states only and changes no values, so the timer can run it at any moment without disturbing
// the input.
void TfmAddIndex::TuneControls() {
  const bool primary = FchIsPrimaryKey->isChecked();
  FedName->setEnabled(!primary);
  FcbIndexType->setEnabled(FedName->isEnabled());
  FlaIndexType->setEnabled(FedName->isEnabled());
  // currentIndex is -1 when nothing is selected; max turns that into 0, which counts as a plain
  // index.
  const bool method =
      TAddIndexRules::IsMethodEnabled(TMyIndexType(std::max(0, FcbIndexType->currentIndex())));
  FcbIndexUsing->setEnabled(method);
  FlaIndexUsing->setEnabled(method);
  const IMySqlSupportedFeatures &features = TablePartFeatures(FDatabase);
  FseKeyBlockSize->setEnabled(features.IsIndexKeyBlockSizeSupported());
  FlaKeyBlockSize->setEnabled(FseKeyBlockSize->isEnabled());
  // A parser applies to FULLTEXT indexes only, so server support alone is not enough.
  const bool parser =
      features.IsIndexParserSupported() && FcbIndexType->currentIndex() == mitFullText;
  FedParser->setEnabled(parser);
  FlaParser->setEnabled(parser);
  FbuKeyLength->setEnabled(FPartsList->FocusedNode() != nullptr);
  FfrmOkCancel->buOK()->setEnabled(
      TAddIndexRules::IsOkEnabled(FPartsList->Count(), FedName->text()));
}

// Writes the controls into the index object and commits it. False means that the index was not
// saved, and done then leaves the dialog open.
bool TfmAddIndex::SaveIndex() {
  TMyIndex *index = nullptr;
  const bool isNew = FEditType == ietNewIndex;
  TMyTable *table = FDatabase ? FDatabase->Tables()->FindByName(FTableName) : nullptr;
  if (isNew) {
    if (!table)
      return false;
    // The new index joins the table's collection before the commit, so a failure has to deal with
    // an object that is already listed there.
    index = qobject_cast<TMyIndex *>(table->Indices()->Add());
  } else {
    index = FEditedIndex;
    if (!index || !table)
      return false;
  }
  // Turns null if the index is destroyed during the commit, so the handler below never gets a
  // dangling pointer.
  QPointer<TMyIndex> guard(index);
  index->SetName(FedName->text().trimmed());
  index->SetIndexUsing(TMyIndexUsing(std::max(0, FcbIndexUsing->currentIndex())));
  index->SetIndexType(TMyIndexType(std::max(0, FcbIndexType->currentIndex())));
  index->SetComment(FmeComment->toPlainText());
  index->SetParserName(FedParser->text().trimmed());
  index->SetKeyBlockSize(FseKeyBlockSize->value());
  QList<TMyIndexPart> parts;
  // The old parts are searched by name and not by position, so a column keeps its descending order
  // even when it was moved. SetParts must wait until after the loop, since index->Parts() still
  // has to return the old ones here.
  for (int i = 0; i < FPartsList->Count(); ++i) {
    TMyIndexPart part;
    part.FieldName = FPartsList->Items(i)->Texts(0);
    part.Cardinality = 0;
    part.SubPart = TAddIndexRules::LengthOf(FPartsList->Items(i)->Texts(1));
    // the dialog has no control for the sort order: a column the index
    // held sorted downwards stays so
    if (!isNew)
      for (const TMyIndexPart &old : index->Parts())
        if (old.FieldName.compare(part.FieldName, Qt::CaseInsensitive) == 0)
          part.Descending = old.Descending;
    parts << part;
  }
  index->SetParts(parts);
  try {
    index->Commit();
  } catch (...) {
    // a failed commit may have reloaded the table and freed a new index
    HandleObjectException(std::current_exception(), guard.data(), isNew && guard);
    TMyIndices *indices = table->Indices();
    try {
      // Reads what the server really holds now, as the object still carries the refused values.
      table->Refresh();
      // Changing an index can drop the old one before creating the new one fails. If "idx_a" is
      // gone after the refresh, the statement saved by LoadIndex creates it again; if it is still
      // there, nothing is run.
      if (!isNew && !indices->FindByName(FOrigin) && !FRestoreSQL.isEmpty()) {
        try {
          FDatabase->ExecQuery(FRestoreSQL);
        } catch (...) {
          ShowErrorMessage(GetMessageStringFmt(QStringLiteral("sCannotRestoreIndex"),
                                               QStringLiteral("Can't restore index: %s."),
                                               {ExceptionMessage(std::current_exception())}));
        }
        // Brings the recreated index into the collection, so that the lookup below can find it.
        table->Refresh();
      }
    } catch (const std::exception &) {
      // the table's state shows in the editor's next refresh
    }
    // The refresh may have replaced the objects, so the pointer is fetched again by the original
    // name. A new index has none, and the next OK adds a fresh one.
    FEditedIndex = isNew ? nullptr : indices->FindByName(FOrigin);
    return false;
  }
  NotifyTablePartChanged(FTableName, FedName->text().trimmed(), IndexSubitemType, this, FDatabase);
  return true;
}

// Each way of closing passes through here, so saving is decided in one place. Returning without
// the inherited done keeps the dialog open.
void TfmAddIndex::done(int result) {
  // FormCloseQuery: closing by other means asks about changes
  if (result != mrOk) {
    if (!FModified) {
      TfmDialog::done(result);
      return;
    }
    const int answer = MessageDlgEx(
        GetMessageStringFmt(QStringLiteral("sAskCompileIndex"),
                            QStringLiteral("The index '%s' has been changed. Save changes?"),
                            {FedName->text()}),
        mtConfirmation, mbYesNoCancel, 0);
    if (answer == mrCancel)
      return;
    if (answer != mrYes) {
      TfmDialog::done(result);
      return;
    }
    // From here a Yes follows the same path as the OK button, and the caller gets mrOk.
    result = mrOk;
  }
  // OK without changes closes without a commit; a failed save returns here and leaves the input in
  // place for another try.
  if (FModified && !SaveIndex())
    return;
  TfmDialog::done(result);
}

// --- show routines -------------------------------------------------------------

bool ShowAddIndexDialog(const QString &tableName, const QString &proposedName,
                        TManagerDatabase *database) {
  TfmAddIndex *dialog = CreateForm<TfmAddIndex>(QApplication::activeWindow());
  // The cast gives null for a database that is not a TMyDatabase; no table is then found, and
  // SaveIndex returns false.
  dialog->SetDatabase(qobject_cast<TMyDatabase *>(database));
  const bool result = dialog->NewIndex(tableName, proposedName);
  dialog->Free();
  return result;
}

// Returns false both when the user cancels and when the index cannot be found, in which case no
// dialog appears.
bool ShowEditIndexDialog(const QString &tableName, const QString &indexName,
                         TManagerDatabase *database) {
  TfmAddIndex *dialog = CreateForm<TfmAddIndex>(QApplication::activeWindow());
  dialog->SetDatabase(qobject_cast<TMyDatabase *>(database));
  const bool result = dialog->EditIndex(tableName, indexName);
  dialog->Free();
  return result;
}
