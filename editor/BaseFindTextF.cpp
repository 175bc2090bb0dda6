/*
 * Builds the find window with its recent-text box and radio groups, and moves values between these
 * controls and a search record held by pointer. Loading happens at creation and again at each
 * show; after that, signals from the controls keep the dependent options and the two actions in
 * step. Both accepting buttons trigger an action that ends in Accept, which stores the controls
 * into the record before it closes the window. Cancel closes without storing, so the record keeps
 * its old options and the zero result set by the last load. The replace variant shares the
 * controls and this data path but receives only the first row of the page layout.
 */
#include "editor/BaseFindTextF.h"

#include "foundation/forms/krDialogs.h"
#include "shell/OkCancelFr.h"

#include <QAction>
#include <QCheckBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// TMRUComboBox

TMRUComboBox::TMRUComboBox(QWidget *Parent) : QComboBox(Parent) {
  // Comes first because an editable combo box creates its line edit and completer here;
  // SetCaseSensitive below needs the completer, and FormShow uses the line edit.
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert); // entries come only through AddMRU
  setMaxCount(MaxEntries);
  setMinimumContentsLength(24);
  // The width follows the 24 characters set above, not the longest entry, so a long search text
  // does not widen the window.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  SetCaseSensitive(false);
}

void TMRUComboBox::SetCaseSensitive(bool Value) {
  FCaseSensitive = Value;
  ApplyCompleterCase(Value);
}

void TMRUComboBox::ApplyCompleterCase(bool Sensitive) {
  // completer() is null while a combo box is not editable.
  if (completer())
    completer()->setCaseSensitivity(Sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// When the editing ends the combo box takes the entry that matches the text
// by the completer's rule, and without case that is another text ("marker"
// became "Marker" before the case option could be ticked). So the end of
// editing matches by case; the suggestions while typing follow the option
// again once the end has been handled.
void TMRUComboBox::MatchEndByCase() {
  // The completer already matches by case then, so there is nothing to switch and restore.
  if (FCaseSensitive)
    return;
  ApplyCompleterCase(true);
  // A zero timer fires once control is back in the event loop, after the base handler has run. It
  // reads the field at that time, so an option changed in between wins, and with this as context
  // it is dropped if the box is destroyed first.
  QTimer::singleShot(0, this, [this] { ApplyCompleterCase(FCaseSensitive); });
}

void TMRUComboBox::focusOutEvent(QFocusEvent *Event) {
  // Must precede the base handler, which ends the editing and does the matching.
  MatchEndByCase();
  QComboBox::focusOutEvent(Event);
}

void TMRUComboBox::keyPressEvent(QKeyEvent *Event) {
  // Return and the keypad's Enter are separate key codes, and both end the editing.
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)
    MatchEndByCase();
  QComboBox::keyPressEvent(Event);
}

void TMRUComboBox::AddMRU(const QString &Text) {
  if (Text.isEmpty())
    return;
  const QString text = Text;
  // Runs from the end so that a removal does not shift the indexes still to be visited. Without
  // case, adding "abc" removes "ABC" and the new spelling takes its place; with case, both stay.
  for (int i = count() - 1; i >= 0; --i)
    if (itemText(i).compare(text, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
      removeItem(i);
  // Makes room before the insertion: with 8 entries and a new text the oldest goes, and 7 plus 1
  // is 8 again. If an equal entry was removed above, 7 are left and nothing more is dropped.
  while (count() >= MaxEntries)
    removeItem(count() - 1);
  insertItem(0, text);
  setCurrentIndex(0);
  setEditText(text);
}

QStringList TMRUComboBox::Entries() const {
  QStringList entries;
  for (int i = 0; i < count(); ++i)
    entries << itemText(i);
  return entries;
}

// ---------------------------------------------------------------------------
// TRadioGroup

TRadioGroup::TRadioGroup(const QString &Title, const QStringList &Items, QWidget *Parent)
    : QGroupBox(Title, Parent) {
  auto *layout = new QVBoxLayout(this);
  for (const QString &caption : Items) {
    auto *item = new QRadioButton(caption, this);
    // A change of choice toggles two buttons, one off and one on. Passing on only the second gives
    // one Changed per change.
    connect(item, &QRadioButton::toggled, this, [this](bool on) {
      if (on)
        Q_EMIT Changed();
    });
    layout->addWidget(item);
    FItems << item;
  }
  layout->addStretch(1);
  SetItemIndex(0);
}

int TRadioGroup::ItemIndex() const {
  for (int i = 0; i < FItems.size(); ++i)
    if (FItems[i]->isChecked())
      return i;
  return -1;
}

void TRadioGroup::SetItemIndex(int Index) {
  // value() gives null for an index out of range, so such a call leaves the choice as it is.
  // Choosing the item already checked emits no Changed.
  if (QRadioButton *item = FItems.value(Index))
    item->setChecked(true);
}

// ---------------------------------------------------------------------------
// TfmBaseFindText

TfmBaseFindText::TfmBaseFindText(QWidget *Owner)
    : TfmBaseFindText(Owner, &FindSearchInfo(), false) {}

// Info is kept as a pointer and not owned, so the record must outlive the window. The controls are
// not loaded here but in FormCreate, because virtual calls from a constructor would not reach the
// overrides of a derived window.
TfmBaseFindText::TfmBaseFindText(QWidget *Owner, TSearchInfo *Info, bool ReplaceWindow)
    : TfmDialog(Owner), FInfo(Info) {
  setObjectName(ReplaceWindow ? QStringLiteral("fmBaseReplaceText")
                              : QStringLiteral("fmBaseFindText"));
  setWindowTitle(ReplaceWindow ? QStringLiteral("Replace Text") : QStringLiteral("Find Text"));

  FPages = new QTabWidget(this);
  FPages->setObjectName(QStringLiteral("PageControl"));
  // Needs no parent, as addTab hands the page to the tab widget.
  FPage = new QWidget;
  FPage->setObjectName(QStringLiteral("tsFind"));
  FPages->addTab(FPage, ReplaceWindow ? QStringLiteral(" Replace ") : QStringLiteral(" Find "));

  FcbFind = new TMRUComboBox(FPage);
  FcbFind->setObjectName(QStringLiteral("cbFind"));
  FlaFind = new QLabel(QStringLiteral("&Text to find"), FPage);
  FlaFind->setObjectName(QStringLiteral("laFind"));
  FlaFind->setBuddy(FcbFind);
  // Created for both windows, since loading and storing use it without a check, but placed in the
  // layout only for the find window.
  FchDropMarkers = new QCheckBox(QStringLiteral("Mark search result with stack &marker"), FPage);
  FchDropMarkers->setObjectName(QStringLiteral("chDropMarkers"));

  FgbOptions = new QGroupBox(QStringLiteral(" Options "), FPage);
  FgbOptions->setObjectName(QStringLiteral("gbOptions"));
  FchCase = new QCheckBox(QStringLiteral("&Case sensitive"), FgbOptions);
  FchCase->setObjectName(QStringLiteral("chCase"));
  FchWhole = new QCheckBox(QStringLiteral("&Whole words only"), FgbOptions);
  FchWhole->setObjectName(QStringLiteral("chWhole"));
  FchReg = new QCheckBox(QStringLiteral("&Regular expressions"), FgbOptions);
  FchReg->setObjectName(QStringLiteral("chReg"));
  auto *options = new QVBoxLayout(FgbOptions);
  options->addWidget(FchCase);
  options->addWidget(FchWhole);
  options->addWidget(FchReg);

  FrgDirection = new TRadioGroup(QStringLiteral(" Direction "),
                                 {QStringLiteral("&Forward"), QStringLiteral("&Backward")}, FPage);
  FrgDirection->setObjectName(QStringLiteral("rgDirection"));
  FrgOrigin =
      new TRadioGroup(QStringLiteral(" Origin "),
                      {QStringLiteral("From c&ursor"), QStringLiteral("&Entire scope")}, FPage);
  FrgOrigin->setObjectName(QStringLiteral("rgOrigin"));
  FrgScope = new TRadioGroup(QStringLiteral(" Scope "),
                             {QStringLiteral("&Global"), QStringLiteral("&Selected text")}, FPage);
  FrgScope->setObjectName(QStringLiteral("rgScope"));

  FaOK = new QAction(QStringLiteral("OK"), this);
  FaOK->setObjectName(QStringLiteral("aOK"));
  FaReplaceAll = new QAction(
      ReplaceWindow ? QStringLiteral("Replace &All") : QStringLiteral("Show &All"), this);
  FaReplaceAll->setObjectName(QStringLiteral("aReplaceAll"));
  FbuNext = new QPushButton(FaOK->text(), this);
  FbuNext->setObjectName(QStringLiteral("buNext"));
  FbuNext->setDefault(true);
  FbuAll = new QPushButton(FaReplaceAll->text(), this);
  FbuAll->setObjectName(QStringLiteral("buAll"));
  FbuCancel = new QPushButton(QStringLiteral("Cancel"), this);
  FbuCancel->setObjectName(QStringLiteral("buCancel"));
  FbuHelp = new QPushButton(QStringLiteral("&Help"), this);
  FbuHelp->setObjectName(QStringLiteral("buHelp"));
  // The buttons follow their actions' captions and states.
  for (auto [button, action] : {std::pair{FbuNext, FaOK}, std::pair{FbuAll, FaReplaceAll}}) {
    // The init captures copy the pointers; before C++20 a lambda cannot capture structured
    // bindings by name alone.
    connect(action, &QAction::changed, button, [button = button, action = action] {
      button->setText(action->text());
      button->setEnabled(action->isEnabled());
    });
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
  }
  connect(FaOK, &QAction::triggered, this, [this] { Accept(mrOk); });
  connect(FaReplaceAll, &QAction::triggered, this, [this] { Accept(SearchResultAll); });
  connect(FbuCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(FbuHelp, &QPushButton::clicked, this, [this] { ShowOwnerHelp(FbuHelp); });

  connect(FcbFind, &QComboBox::editTextChanged, this, [this] { UpdateActions(); });
  connect(FchCase, &QCheckBox::toggled, this, [this] { ApplyOptionStates(); });
  connect(FchReg, &QCheckBox::toggled, this, [this] { ApplyOptionStates(); });
  connect(FrgScope, &TRadioGroup::Changed, this, [this] { ApplyOptionStates(); });

  FPageLayout = new QGridLayout(FPage);
  FPageLayout->addWidget(FlaFind, 0, 0);
  FPageLayout->addWidget(FcbFind, 0, 1);
  FPageLayout->setColumnStretch(1, 1);
  if (!ReplaceWindow) {
    FPageLayout->addWidget(FchDropMarkers, 1, 0, 1, 2);
    FOptionsRow = new QHBoxLayout;
    FOptionsRow->addWidget(FgbOptions);
    FOptionsRow->addWidget(FrgDirection);
    FPageLayout->addLayout(FOptionsRow, 2, 0, 1, 2);
    auto *row2 = new QHBoxLayout;
    row2->addWidget(FrgOrigin);
    row2->addWidget(FrgScope);
    FPageLayout->addLayout(row2, 3, 0, 1, 2);
  }

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FbuNext);
  buttons->addWidget(FbuAll);
  buttons->addWidget(FbuCancel);
  buttons->addWidget(FbuHelp);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FPages, 1);
  layout->addLayout(buttons);
}

QString TfmBaseFindText::TextToFind() const {
  return FcbFind->currentText();
}

void TfmBaseFindText::FormCreate() {
  TfmDialog::FormCreate();
  LoadFromInfo();
  AfterCreate();
}

void TfmBaseFindText::FormShow() {
  TfmDialog::FormShow();
  // Loads again so that a window shown a second time starts from the current record, not from
  // edits left by a cancelled run.
  LoadFromInfo();
  FcbFind->setFocus();
  FcbFind->lineEdit()->selectAll();
}

void TfmBaseFindText::LoadFromInfo() {
  TSearchInfo &info = *FInfo;
  // Stays 0 unless Accept stores a result, which tells a cancelled search from an accepted one.
  info.Result = 0;
  FcbFind->setEditText(info.TextToSearch);
  FchCase->setChecked(info.Has(soMatchCase));
  FchWhole->setChecked(info.Has(soWholeWord));
  FchReg->setChecked(info.Has(soRegExpr));
  FchDropMarkers->setChecked(info.Has(soDropMarkers));
  FrgDirection->SetItemIndex(info.Has(soDown) ? 0 : 1);
  FrgOrigin->SetItemIndex(info.Origin == soEntireScope ? 1 : 0);
  FrgScope->SetItemIndex(info.Scope == ssSelectedText ? 1 : 0);
  // The setters signal only real changes, so this call settles the dependent states even when
  // nothing toggled. A record with selected text and origin at the cursor, for example, shows
  // "Entire scope".
  ApplyOptionStates();
}

void TfmBaseFindText::StoreToInfo() {
  TSearchInfo &info = *FInfo;
  info.TextToSearch = TextToFind();
  // Reads the dialog's result, so Accept must call setResult before this method.
  info.Result = result();
  info.Set(soMatchCase, FchCase->isChecked());
  info.Set(soWholeWord, FchWhole->isChecked());
  info.Set(soRegExpr, FchReg->isChecked());
  info.Set(soDropMarkers, FchDropMarkers->isChecked());
  info.Set(soDown, FrgDirection->ItemIndex() == 0);
  info.Scope = FrgScope->ItemIndex() == 1 ? ssSelectedText : ssGlobal;
  info.Origin = FrgOrigin->ItemIndex() == 1 ? soEntireScope : soFromCursor;
}

// Forces combinations that exclude each other into one state: a regular expression turns whole
// words off, and selected text fixes the origin to the entire scope. Undoing the cause enables the
// control again but does not bring back its earlier value.
void TfmBaseFindText::ApplyOptionStates() {
  FcbFind->SetCaseSensitive(FchCase->isChecked());
  FchWhole->setEnabled(!FchReg->isChecked());
  if (FchReg->isChecked())
    FchWhole->setChecked(false);
  const bool selected = FrgScope->ItemIndex() == 1;
  FrgOrigin->setEnabled(!selected);
  if (selected)
    FrgOrigin->SetItemIndex(1);
  UpdateActions();
}

void TfmBaseFindText::UpdateActions() {
  // Only an empty text disables the actions; a single space counts as text to find.
  const bool any = !TextToFind().isEmpty();
  FaOK->setEnabled(any);
  FaReplaceAll->setEnabled(any);
}

void TfmBaseFindText::Accept(int Result) {
  // Guards direct calls too, which do not pass through the disabled actions.
  if (TextToFind().isEmpty())
    return;
  // The order matters: the result is set first because StoreToInfo copies it, and the record is
  // complete before done closes the window.
  setResult(Result);
  StoreToInfo();
  FcbFind->AddMRU(TextToFind());
  done(Result);
}
