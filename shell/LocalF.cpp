/*
 * Implements a modal editor for the language-file section of a window or of a frame it holds.
 * ShowFormLocalizer fills the object list, and choosing an item loads its section into the memo as
 * plain text. Saving joins continuation lines again, writes the section through the shell's
 * language source and relocalizes the chosen object. The memo's modified flag drives it all: it
 * enables Save and decides whether switching or closing asks first.
 */
#include "shell/LocalF.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/QCustomLanguageSource.h"
#include "foundation/localization/QFormLocalizer.h"
#include "platform/ui/BarManager.h"
#include "shell/ActionList.h"
#include "shell/LocFm.h"
#include "shell/ShellHooks.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

// Remembers the index of the last named line and glues later unnamed lines to it. For example
// "a=1", "b", "c=2" gives two entries: "a=1" CR LF "b", and "c=2".
QStringList JoinContinuationLines(const QStringList &lines) {
  QStringList result;
  int named = -1;
  for (const QString &line : lines) {
    if (line.contains(QLatin1Char('='))) {
      result.append(line);
      named = static_cast<int>(result.size()) - 1;
    } else if (named >= 0) {
      result[named] += QStringLiteral("\r\n") + line;
    } else {
      result.append(line);
    }
  }
  return result;
}

TfmFormLocalize::TfmFormLocalize(QWidget *owner)
    : TBaseForm(owner), FMemo(new QPlainTextEdit), FBarManager(new TBarManager(this)) {
  setObjectName(QStringLiteral("fmFormLocalize"));
  setWindowTitle(QStringLiteral("Localization Editor"));
  setWindowFlags(Qt::Window);
  FMemo->setObjectName(QStringLiteral("frmMemo"));
  FMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono(QStringLiteral("Monospace"));
  mono.setStyleHint(QFont::TypeWriter);
  FMemo->setFont(mono);

  auto *actions = new TActionList(this, QStringLiteral("alLocalize"));
  FaSave = actions->AddAction(QStringLiteral("aSave"), QStringLiteral("&Save"), QKeySequence::Save,
                              QStringLiteral("Save"));
  FaFind = actions->AddAction(QStringLiteral("aFind"), QStringLiteral("&Find..."),
                              QKeySequence::Find, QStringLiteral("Find"));
  FaFind->setIcon(SharedMenuImages()->Icon(553));
  FaReplace = actions->AddAction(QStringLiteral("aReplace"), QStringLiteral("&Replace..."),
                                 QKeySequence::Replace, QStringLiteral("Replace"));
  FaSearchAgain =
      actions->AddAction(QStringLiteral("aSearchAgain"), QStringLiteral("Search &Again"),
                         QKeySequence::FindNext, QStringLiteral("Search Again"));
  connect(FaSave, &QAction::triggered, this, &TfmFormLocalize::aSaveExecute);
  connect(FaFind, &QAction::triggered, this, [this] { Find(false); });
  connect(FaSearchAgain, &QAction::triggered, this, [this] { Find(true); });
  connect(FaReplace, &QAction::triggered, this, &TfmFormLocalize::Replace);

  FBarManager->setObjectName(QStringLiteral("bm"));
  FBarManager->SetImages(SharedMenuImages());
  FToolBar = FBarManager->AddBar(QStringLiteral("bmBar1"), QStringLiteral("Tool Bar"));
  TBarItemLinks *links = FToolBar->ItemLinks();
  links->Add(FBarManager->CreateActionButton(FaSave));
  TBarButton *find = FBarManager->CreateActionButton(FaFind);
  find->SetPaintStyle(TBarButton::psCaptionGlyph);
  links->Add(find, true);
  links->Add(FBarManager->CreateActionButton(FaReplace));
  links->Add(FBarManager->CreateActionButton(FaSearchAgain));
  FObjList = FBarManager->CreateCombo(QStringLiteral("bcObjList"));
  FObjList->SetCaption(QStringLiteral("Object"));
  FObjList->SetWidth(200);
  FObjList->OnChange = [this](TBarControlItem *) { bcObjListChange(); };
  links->Add(FObjList, true);
  FBarManager->InstallDockControls(FMemo);
  resize(640, 480);
}

void TfmFormLocalize::SetHelpContext() {
  TBaseForm::SetHelpContext();
  AssignHelpContext(11210);
}

void TfmFormLocalize::ShowFormLocalizer(QWidget *window) {
  if (!window)
    return;
  // The editor lives for this one call: exec returns when it is closed, and Free then disposes of
  // it.
  TfmFormLocalize *editor = CreateForm<TfmFormLocalize>(nullptr);
  editor->FMemo->document()->setModified(false);
  editor->LoadObjectList(window);
  editor->exec();
  editor->Free();
}

void TfmFormLocalize::LoadObjectList(QWidget *window) {
  FObjects.clear();
  QStringList names;
  if (window) {
    FObjects.append(window);
    names.append(QString::fromLatin1(window->metaObject()->className()));
    // The frames the window holds itself (not those inside other frames).
    for (TLocalizedFrame *frame : window->findChildren<TLocalizedFrame *>()) {
      QWidget *holder = frame->parentWidget();
      // Climbs to the nearest enclosing frame or to the window, whichever comes first. A frame on
      // a panel of the window reaches the window and is listed; one inside another frame stops
      // there and is skipped.
      while (holder && holder != window && !qobject_cast<TLocalizedFrame *>(holder))
        holder = holder->parentWidget();
      if (holder != window)
        continue;
      FObjects.append(frame);
      names.append(QString::fromLatin1(frame->metaObject()->className()));
    }
  }
  // The names run parallel to FObjects, so a combo index is also an index into FObjects. Keep both
  // lists in the same order.
  FObjList->SetItems(names);
  // With no current object, index 0 differs from it, so bcObjListChange does not return early and
  // loads the first section.
  FCurrentObject = -1;
  if (!names.isEmpty()) {
    FObjList->SetItemIndex(0);
    bcObjListChange();
  }
}

// An index out of range or an object destroyed meanwhile gives null and an empty name. For a frame
// the class name is used, the same section its own localizer reads.
QString TfmFormLocalize::ObjectSection(int index) const {
  QObject *object = FObjects.value(index);
  if (!object)
    return QString();
  if (auto *form = qobject_cast<TVantixBaseForm *>(object))
    return form->GetLocalizationName();
  if (qobject_cast<TLocalizedFrame *>(object))
    return QString::fromLatin1(object->metaObject()->className());
  return object->objectName();
}

// Returns whether the caller may go on. The two-button form cannot be cancelled: No clears the
// modified flag, so a following three-button question is not asked for the same text. The
// three-button form returns false unless Yes or No was chosen.
bool TfmFormLocalize::AskSaveChanges(bool threeButtons) {
  if (!FMemo->document()->isModified())
    return true;
  const QString question = GetMessageStringFmt(
      QStringLiteral("sSaveChangesTo"), QStringLiteral("Save changes to %s?"), {FObjectName});
  if (!threeButtons) {
    if (ConfirmYesNo(question))
      aSaveExecute();
    else
      FMemo->document()->setModified(false); // discarded: not asked again
    return true;
  }
  const int answer = MessageDlgCustomButtons(
      question, mtConfirmation,
      {GetMessageString(QStringLiteral("sYes"), QStringLiteral("Yes")),
       GetMessageString(QStringLiteral("sNo"), QStringLiteral("No")),
       GetMessageString(QStringLiteral("sCancel"), QStringLiteral("Cancel"))});
  // Answers are numbered in the order of the buttons: Yes is mrCustomFirst, No is one more, Cancel
  // two more.
  if (answer == mrCustomFirst) {
    aSaveExecute();
    return true;
  }
  // No leaves the modified flag set; the callers replace the text or close the window next.
  return answer == mrCustomFirst + 1;
}

void TfmFormLocalize::bcObjListChange() {
  const int index = FObjList->ItemIndex();
  if (index < 0 || index == FCurrentObject)
    return;
  // Must come before FCurrentObject changes, since saving relocalizes the object at that index,
  // which is still the one being left.
  AskSaveChanges(false);
  if (LoadSection(ObjectSection(index)))
    FCurrentObject = index;
  else
    FObjList->SetItemIndex(FCurrentObject);
}

bool TfmFormLocalize::LoadSection(const QString &name) {
  // Frames of one class share a section, so moving between them keeps the text as it is.
  if (name == FObjectName)
    return true;
  if (!AskSaveChanges(true))
    return false;
  // Set only after the save question, because aSaveExecute writes to the section named by
  // FObjectName.
  FObjectName = name;
  setWindowTitle(GetMessageStringFmt(QStringLiteral("sLocalEditorCaption"),
                                     QStringLiteral("Localization Editor - [%s]"), {name}));
  QStringList lines;
  if (TQCustomLanguageSource *source = ShellLanguageSource()) {
    // The source works on the section set last, so this has to precede LoadStrings, as it precedes
    // SaveStrings when saving.
    source->SetFormSectionValue(name);
    source->LoadStrings(&lines);
  }
  // Values that span lines show as continuation lines.
  QStringList shown;
  for (const QString &line : lines)
    shown.append(QString(line).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  FMemo->setPlainText(shown.join(QLatin1Char('\n')));
  FMemo->moveCursor(QTextCursor::Start);
  FMemo->document()->setModified(false);
  return true;
}

void TfmFormLocalize::aSaveExecute() {
  if (!FMemo->document()->isModified())
    return;
  TQCustomLanguageSource *source = ShellLanguageSource();
  if (!source)
    return;
  QStringList lines = FMemo->toPlainText().split(QLatin1Char('\n'));
  source->SetFormSectionValue(FObjectName);
  // Undoes the splitting done by LoadSection, so a value shown on several lines is stored as one
  // entry.
  lines = JoinContinuationLines(lines);
  source->SaveStrings(&lines);
  FMemo->document()->setModified(false);
  QObject *object = FObjects.value(FCurrentObject);
  if (auto *frame = qobject_cast<TLocalizedFrame *>(object))
    frame->Localizer()->Localize();
  else if (auto *form = qobject_cast<TVantixBaseForm *>(object))
    form->ApplyLocalization();
}

void TfmFormLocalize::BaseActionsUpdate() {
  TBaseForm::BaseActionsUpdate();
  FaSave->setEnabled(FMemo->document()->isModified());
}

void TfmFormLocalize::closeEvent(QCloseEvent *event) {
  // Ignoring the event keeps the editor open with its text.
  if (!AskSaveChanges(true)) {
    event->ignore();
    return;
  }
  TBaseForm::closeEvent(event);
}

void TfmFormLocalize::Find(bool again) {
  // Search Again also prompts when nothing was searched for yet. The last text is offered as the
  // default, and cancelling or clearing it leaves FSearchText unchanged.
  if (!again || FSearchText.isEmpty()) {
    QString text = FSearchText;
    if (!InputQueryStr(
            GetMessageString(QStringLiteral("sFind"), QStringLiteral("Find")),
            GetMessageString(QStringLiteral("sTextToFind"), QStringLiteral("Text to find:")),
            text) ||
        text.isEmpty())
      return;
    FSearchText = text;
  }
  // The search starts at the cursor, so repeated calls step through the matches.
  if (!FMemo->find(FSearchText)) {
    // From the top once more, then the text is not there.
    FMemo->moveCursor(QTextCursor::Start);
    FMemo->find(FSearchText);
  }
}

void TfmFormLocalize::Replace() {
  // Replaces every occurrence in the whole text, not just the next one. Nothing changes until both
  // prompts are confirmed; the replacement may be empty, which deletes the matches.
  QString find = FSearchText;
  if (!InputQueryStr(
          GetMessageString(QStringLiteral("sReplace"), QStringLiteral("Replace")),
          GetMessageString(QStringLiteral("sTextToFind"), QStringLiteral("Text to find:")), find) ||
      find.isEmpty())
    return;
  QString with;
  if (!InputQueryStr(
          GetMessageString(QStringLiteral("sReplace"), QStringLiteral("Replace")),
          GetMessageString(QStringLiteral("sReplaceWith"), QStringLiteral("Replace with:")), with))
    return;
  FSearchText = find;
  QTextCursor cursor(FMemo->document());
  // The edit block makes the replacement a single undo step. Calling setPlainText instead would
  // clear the undo history and reset the modified flag.
  cursor.beginEditBlock();
  QString text = FMemo->toPlainText();
  text.replace(find, with);
  cursor.select(QTextCursor::Document);
  cursor.insertText(text);
  cursor.endEditBlock();
}
