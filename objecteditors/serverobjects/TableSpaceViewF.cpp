/*
 * Editor windows for MySQL tablespaces and log file groups, with functions that open them for an
 * existing object or a new one. Each window copies a metadata object into its controls on load and
 * back on save, and validation reports the first control that is not filled in properly. Edits
 * pass through a shared lambda that marks the object as changed, except while the window itself is
 * refreshing or producing DDL. For an existing object only the file list stays open to editing,
 * and saving copies file rows only into a new object.
 */
#include "objecteditors/serverobjects/TableSpaceViewF.h"

#include "appcore/BaseServer.h"
#include "appcore/forms/SqlReferenceTopics.h"
#include "frames/ByteCalculatorFm.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "objecteditors/serverobjects/BaseClusterFilesFm.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/TreeList.h"
#include "registration/BaseConnectFm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// A byte box labelled by its caption; every change marks the window.
TByteCalculatorFrame *ByteBox(QWidget *parent, const QString &name, const QString &caption) {
  auto *frame = CreateFrame<TByteCalculatorFrame>(parent);
  frame->setObjectName(name);
  // The frame asks for its caption through this handler, which can run after ByteBox has returned,
  // so the lambda holds its own copy of the text.
  frame->SetOnGetLabelCaption([caption](TByteCalculatorFrame *, QString &text) { text = caption; });
  return frame;
}

// Returns the concrete frame type, so the constructors can reach the members of their file frame
// without a cast.
template <class TFrame> TFrame *FilesPage(QWidget *parent, const QString &name) {
  auto *frame = CreateFrame<TFrame>(parent);
  frame->setObjectName(name);
  return frame;
}

} // namespace

// --- tablespaces --------------------------------------------------------------------

TfmTableSpaceView::TfmTableSpaceView(QWidget *owner) : TfmBaseServObject(owner) {
  AssignHelpContext(54210);
  auto *grid = new QGridLayout;
  FlaLogFileGroup = new QLabel(QStringLiteral("&Log file group"), paObject());
  FlaLogFileGroup->setObjectName(QStringLiteral("laLogFileGroup"));
  FcbLogFileGroup = new QComboBox(paObject());
  FcbLogFileGroup->setObjectName(QStringLiteral("cbLogFileGroup"));
  FlaLogFileGroup->setBuddy(FcbLogFileGroup);
  grid->addWidget(FlaLogFileGroup, 0, 0);
  grid->addWidget(FcbLogFileGroup, 0, 1);
  grid->setColumnStretch(1, 1);
  ObjectLayout()->addLayout(grid);
  FfrmExtentSize =
      ByteBox(paObject(), QStringLiteral("frmExtentSize"),
              GetMessageString(QStringLiteral("sExtentSize"), QStringLiteral("Extent size")));
  ObjectLayout()->addWidget(FfrmExtentSize);
  FlaDataFiles = new QLabel(QStringLiteral("Data files"), paObject());
  FlaDataFiles->setObjectName(QStringLiteral("laDataFiles"));
  ObjectLayout()->addWidget(FlaDataFiles);
  FfrmDataFiles = FilesPage<TTableSpaceDataFilesFrame>(paObject(), QStringLiteral("frmDataFiles"));
  FfrmDataFiles->SetBarManager(bm());
  FfrmDataFiles->tlItems()->setAccessibleName(FlaDataFiles->text());
  ObjectLayout()->addWidget(FfrmDataFiles, 1);
  // The log file group has a grid of its own, so its label column is lined up with that of the
  // name grid above.
  AlignLabelColumns({NameGrid(), grid});

  // Loading values into the controls can also raise the frames' change events. Without these two
  // tests, merely showing an object or building its DDL could mark it as changed.
  auto changed = [this] {
    if (!ObjectRefreshing() && !GettingDDLFromControls())
      SetIsObjectChanged(true);
  };
  // textEdited and activated are sent for user actions only, not for setText or setCurrentIndex,
  // so loading does not trigger them.
  connect(edName(), &QLineEdit::textEdited, this, changed);
  connect(FcbLogFileGroup, &QComboBox::activated, this, changed);
  FfrmExtentSize->OnChange = [changed](QObject *) { changed(); };
  FfrmDataFiles->OnFilesChanged = [changed](QObject *) { changed(); };
}

void TfmTableSpaceView::ShowSQLHelp() {
  ShowSqlReferenceTopic(12);
}

// Rebuilds the list while keeping the selection by name, as positions may shift. Without an active
// MySQL host the list stays empty.
void TfmTableSpaceView::FillLogFileGroups() {
  auto *host = qobject_cast<TMyHost *>(Host());
  const QString current = FcbLogFileGroup->currentText();
  FcbLogFileGroup->clear();
  if (!host || !host->Active())
    return;
  try {
    TStringList names;
    host->GetLFGNames(&names, false);
    for (int i = 0; i < names.Count(); ++i)
      FcbLogFileGroup->addItem(names.Strings(i));
  } catch (...) {
    // A failed query is reported here and goes no further, so the editor still opens, with no
    // groups added to the list.
    HandleObjectException(std::current_exception());
  }
  // If the earlier group is no longer listed, findText gives -1 and nothing is selected.
  FcbLogFileGroup->setCurrentIndex(FcbLogFileGroup->findText(current));
}

// Filling the list replaces the combo box items, so a shown object is refreshed afterwards to put
// its values over the new list.
bool TfmTableSpaceView::EditObject(const QString &objectName, THost *host) {
  const bool shown = TfmBaseServObject::EditObject(objectName, host);
  FillLogFileGroups();
  if (shown)
    RefreshObject();
  return shown;
}

void TfmTableSpaceView::NewObject(const QString &objectNameTemplate, THost *host) {
  TfmBaseServObject::NewObject(objectNameTemplate, host);
  FillLogFileGroups();
}

void TfmTableSpaceView::SetIsEditMode(bool value) {
  TfmBaseServObject::SetIsEditMode(value);
  // The list's type is spelled out because the pointers are of different classes, from which the
  // compiler could not deduce a common one.
  for (QWidget *w : std::initializer_list<QWidget *>{edName(), laName(), FcbLogFileGroup,
                                                     FlaLogFileGroup, FfrmExtentSize})
    w->setEnabled(!value);
  FfrmDataFiles->SetEditMode(value);
}

void TfmTableSpaceView::LoadObjectToControls(TMetaObject *obj) {
  auto *ts = qobject_cast<TMyTablespace *>(obj);
  if (!ts)
    return;
  edName()->setText(ts->Name());
  FfrmExtentSize->SetByteValue(int(ts->ExtentSize()));
  // Adds the object's group when the list lacks it, for example because the names could not be
  // read. With lg1 and lg2 listed and lg3 in the object, lg3 is appended at index 2 and selected.
  // Otherwise nothing would be selected, and a later save would lose the group's name.
  if (FcbLogFileGroup->findText(ts->LogFileGroupName()) < 0)
    FcbLogFileGroup->addItem(ts->LogFileGroupName());
  FcbLogFileGroup->setCurrentIndex(FcbLogFileGroup->findText(ts->LogFileGroupName()));
  FfrmDataFiles->LoadFromObject(ts->DataFiles());
}

void TfmTableSpaceView::SaveControlsToObject(TMetaObject *obj) {
  auto *ts = qobject_cast<TMyTablespace *>(obj);
  if (!ts)
    return;
  ts->SetName(edName()->text().trimmed());
  // Zero is stored first and stays when the byte box returns -1. A box holding 1048576 stores
  // 1048576, while -1 leaves 0, whatever size the object had before.
  ts->SetExtentSize(0);
  if (FfrmExtentSize->ByteValue() != -1)
    ts->SetExtentSize(FfrmExtentSize->ByteValue());
  // The rows of a new tablespace are its files; an existing one commits
  // each file change at once.
  if (ts->IsNew())
    FfrmDataFiles->SaveToObject(ts->DataFiles());
  ts->SetLogFileGroupName(FcbLogFileGroup->currentText());
}

// Checks the controls from top to bottom and stops at the first failure, handing back that
// control's label text in caption and moving the focus there. When all checks pass, caption is
// left untouched.
bool TfmTableSpaceView::ValidateControls(QString &caption) {
  auto fail = [&](QLabel *label, QWidget *focus) {
    caption = label->text();
    focus->setFocus();
    return false;
  };
  // Trimmed just as in SaveControlsToObject, so a name of spaces alone is refused instead of being
  // saved as empty.
  if (edName()->text().trimmed().isEmpty())
    return fail(laName(), edName());
  if (FcbLogFileGroup->currentText().isEmpty())
    return fail(FlaLogFileGroup, FcbLogFileGroup);
  if (FfrmExtentSize->ByteValue() == 0)
    return fail(FfrmExtentSize->laName(), FfrmExtentSize);
  if (FfrmDataFiles->ItemCount() == 0)
    return fail(FlaDataFiles, FfrmDataFiles);
  return true;
}

// --- log-file groups ------------------------------------------------------------------

TfmLogFileGroupView::TfmLogFileGroupView(QWidget *owner) : TfmBaseServObject(owner) {
  AssignHelpContext(54110);
  FfrmUndoBufSize = ByteBox(
      paObject(), QStringLiteral("frmUndoBufSize"),
      GetMessageString(QStringLiteral("sUndoBufferSize"), QStringLiteral("Undo buffer size")));
  ObjectLayout()->addWidget(FfrmUndoBufSize);
  FlaUndoFiles = new QLabel(QStringLiteral("Undo files"), paObject());
  FlaUndoFiles->setObjectName(QStringLiteral("laUndoFiles"));
  ObjectLayout()->addWidget(FlaUndoFiles);
  FfrmClusertFiles = FilesPage<TLFGUndoFilesFrame>(paObject(), QStringLiteral("frmClusertFiles"));
  FfrmClusertFiles->SetBarManager(bm());
  FfrmClusertFiles->tlItems()->setAccessibleName(FlaUndoFiles->text());
  ObjectLayout()->addWidget(FfrmClusertFiles, 1);

  // The same guard as in the tablespace window: changes made while loading or building DDL do not
  // count as edits.
  auto changed = [this] {
    if (!ObjectRefreshing() && !GettingDDLFromControls())
      SetIsObjectChanged(true);
  };
  connect(edName(), &QLineEdit::textEdited, this, changed);
  FfrmUndoBufSize->OnChange = [changed](QObject *) { changed(); };
  FfrmClusertFiles->OnFilesChanged = [changed](QObject *) { changed(); };
}

void TfmLogFileGroupView::ShowSQLHelp() {
  ShowSqlReferenceTopic(11);
}

// For an existing group the name and the buffer size are locked, while the file frame receives the
// mode itself and adapts its own controls.
void TfmLogFileGroupView::SetIsEditMode(bool value) {
  TfmBaseServObject::SetIsEditMode(value);
  edName()->setEnabled(!value);
  laName()->setEnabled(!value);
  FfrmUndoBufSize->setEnabled(!value);
  FfrmClusertFiles->SetEditMode(value);
}

void TfmLogFileGroupView::LoadObjectToControls(TMetaObject *obj) {
  auto *lg = qobject_cast<TMyLogFileGroup *>(obj);
  if (!lg)
    return;
  edName()->setText(lg->Name());
  FfrmUndoBufSize->SetByteValue(int(lg->UndoBufferSize()));
  FfrmClusertFiles->LoadFromObject(lg->UndoFiles());
}

void TfmLogFileGroupView::SaveControlsToObject(TMetaObject *obj) {
  auto *lg = qobject_cast<TMyLogFileGroup *>(obj);
  if (!lg)
    return;
  lg->SetName(edName()->text().trimmed());
  // Unlike the extent size of a tablespace, a value of -1 keeps the size the object already has.
  // With 8388608 in the object and -1 from the box, 8388608 remains.
  if (FfrmUndoBufSize->ByteValue() != -1)
    lg->SetUndoBufferSize(FfrmUndoBufSize->ByteValue());
  // Rows are copied only for a new group; for an existing one the object's undo files are left
  // alone here.
  if (lg->IsNew())
    FfrmClusertFiles->SaveToObject(lg->UndoFiles());
}

bool TfmLogFileGroupView::ValidateControls(QString &caption) {
  auto fail = [&](QLabel *label, QWidget *focus) {
    caption = label->text();
    focus->setFocus();
    return false;
  };
  if (edName()->text().trimmed().isEmpty())
    return fail(laName(), edName());
  // Only zero is refused at this point; the -1 that SaveControlsToObject skips is let through.
  if (FfrmUndoBufSize->ByteValue() == 0)
    return fail(FfrmUndoBufSize->laName(), FfrmUndoBufSize);
  if (FfrmClusertFiles->ItemCount() == 0)
    return fail(FlaUndoFiles, FfrmClusertFiles);
  return true;
}

// Turns invalid input raised during compiling into a message box and a false result, so the window
// stays open for correction. Other exceptions pass on to the caller.
bool TfmLogFileGroupView::Compile() {
  try {
    return TfmBaseServObject::Compile();
  } catch (const EInvalidInputError &e) {
    ShowErrorBox(e.Message());
    return false;
  }
}

// ---------------------------------------------------------------------------

TfmTableSpaceView *ShowTablespaceEditor(const QString &name, THost *host) {
  // The form is handed over as a factory function, so creating it is left to OpenHostObjectEditor.
  // The cast gives null if no window of this class comes back, so callers must check the result.
  return qobject_cast<TfmTableSpaceView *>(
      OpenHostObjectEditor(name, host, 43, [] { return CreateForm<TfmTableSpaceView>(); }));
}

TfmTableSpaceView *NewTablespaceEditor(THost *host) {
  return qobject_cast<TfmTableSpaceView *>(
      NewHostObjectEditor(host, 43, [] { return CreateForm<TfmTableSpaceView>(); }));
}

TfmLogFileGroupView *ShowLogFileGroupEditor(const QString &name, THost *host) {
  // The number has to match the one in NewLogFileGroupEditor, as both functions deal with the same
  // kind of object.
  return qobject_cast<TfmLogFileGroupView *>(
      OpenHostObjectEditor(name, host, 169, [] { return CreateForm<TfmLogFileGroupView>(); }));
}

TfmLogFileGroupView *NewLogFileGroupEditor(THost *host) {
  return qobject_cast<TfmLogFileGroupView *>(
      NewHostObjectEditor(host, 169, [] { return CreateForm<TfmLogFileGroupView>(); }));
}
