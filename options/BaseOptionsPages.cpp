// The pages of the environment options dialog and their bindings.

#include "options/BaseOptionsF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/forms/ApplyGlobalShortcuts.h"
#include "editorcore/ShortCuts.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/QCustomLanguageSource.h"
#include "options/AddLangF.h"
#include "options/AppearanceFm.h"
#include "options/ColorButton.h"
#include "options/VDBDOptionsFm.h"
#include "platform/ui/PageControl.h"
#include "shell/BaseMainF.h"
#include "shell/ShellHooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <climits>
#include <tuple>

namespace {

// The combo box is made without a parent and gets one when the caller puts it into a layout of the
// page. Its object name matters as much as the pointer: slots and load methods elsewhere in the
// dialog look controls up by that string, so renaming a box means changing the strings there too.
// NewEdit follows the same rule.
QComboBox *NewCombo(const char *name, const QStringList &items) {
  auto *box = new QComboBox;
  box->setObjectName(QString::fromLatin1(name));
  box->addItems(items);
  return box;
}

QLineEdit *NewEdit(const char *name) {
  auto *edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

// Searches the whole tree below root, not just its direct children, and gives nullptr when no
// child has both the type and the name. If a name occurs twice, the result may be the wrong one of
// the two, so pass the page instead of the dialog as root in that case, the way FontsChanged does.
template <class T> T *Find(const QObject *root, const char *name) {
  return root->findChild<T *>(QString::fromLatin1(name));
}

// The query builder colours a swatch shows, in the page's order: label,
// swatch and colour of the theme's query builder set.
constexpr std::tuple<const char *, const char *, const char *> QBSwatches[] = {
    {"Active condition row", "pxActiveCondition", "ActiveCondition"},
    {"Condition text", "pxConditionText", "ConditionText"},
    {"Condition item text", "pxConditionItemText", "ConditionItemText"},
    {"Table client area", "pxTableClient", "TableClient"},
    {"Active table caption*", "pxActiveCaption", "ActiveCaption"},
    {"Inactive table caption*", "pxInactiveCaption", "InactiveCaption"},
    {"Field text", "pxFieldText", "ItemText"},
    {"Selected field text", "pxSelectedFieldText", "SelectedItemText"},
    {"Work space", "pxWorkSpace", "WorkSpace"},
    {"Field", "pxField", "Field"},
    {"Operation", "pxOperation", "Operation"},
    {"Group", "pxGroup", "Group"},
    {"Predicate", "pxPredicate", "Predicate"},
    {"Subquery", "pxSubQuery", "SubQuery"},
    {"Active table caption text*", "pxActiveCaptionText", "ActiveCaptionText"},
    {"Inactive table caption text*", "pxInactiveCaptionText", "InactiveCaptionText"}};

// Check boxes for the members of a set; saving sets it to exactly the
// members ticked.
template <class TSet, class TGet, class TPut>
void BindExactSet(TOptionBindings &bindings, QLayout *into,
                  const QList<std::tuple<const char *, QString, typename TSet::enum_type>> &members,
                  TGet get, TPut put) {
  // Both lambdas below copy this list through their [=] capture, so they keep working after the
  // function has returned. The pointers in it are good for as long as the page keeps its check
  // boxes.
  QList<QPair<QCheckBox *, typename TSet::enum_type>> boxes;
  for (const auto &[name, caption, member] : members) {
    auto *box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    into->addWidget(box);
    boxes.append({box, member});
  }
  // Custom takes a pair of functions: the first brings the setting into the controls, the second
  // writes the controls back. Here both go through get and put, so the set itself is read afresh
  // at load time and not remembered from when the page was built.
  bindings.Custom(
      [=] {
        for (const auto &[box, member] : boxes)
          box->setChecked(get().testFlag(member));
      },
      [=] {
        // The set starts empty and not from the stored value, so a member without a box in the
        // caller's list is cleared by a save. A new enum member therefore needs a row there if its
        // value is to last. With just the rollback box ticked on the Confirmations page, the
        // stored set is etcTranRollback alone.
        TSet set;
        for (const auto &[box, member] : boxes)
          if (box->isChecked())
            set |= member;
        put(set);
      });
}

// The "..." button of a file or folder box.
QToolButton *BrowseButton(QLineEdit *edit, const std::function<void()> &browse) {
  // The button's name is derived from the edit's, so the edit must be named before this is called.
  // The two-letter prefix is cut off and the rest wrapped: edSQLLog gives SQLLog and then
  // buSQLLogBrowse, which is the string UpdateEnabledStates uses to switch the button on and off.
  auto *button = new QToolButton;
  button->setObjectName(QStringLiteral("bu") + edit->objectName().mid(2) +
                        QStringLiteral("Browse"));
  button->setText(QStringLiteral("..."));
  // The button is also the context object of the connection, so Qt drops the connection together
  // with the button and browse cannot run after it.
  QObject::connect(button, &QToolButton::clicked, button, browse);
  return button;
}

// The sizes offered in the two font size boxes. The grid box gets the whole row, the system box
// stops at 18; these ends match the upper limits FontsChanged passes to OptionsFontSize, so change
// them together. Sizes between the entries, such as 9, can still be typed.
constexpr int FontSizes[] = {8, 10, 11, 12, 14, 16, 18, 19, 20, 21, 22, 23, 24};

} // namespace

// Text that toInt rejects, such as an empty box, "abc", "10.5" or a number too big for an int,
// gives 8 without going through the limits. A number is bounded afterwards: with limits 6 and 18,
// "30" gives 18, " 4 " gives 6 and "12" stays 12. Callers should keep 8 inside their range, since
// the fallback is not checked against it.
int OptionsFontSize(const QString &text, int low, int high) {
  bool ok = false;
  const int size = text.trimmed().toInt(&ok);
  if (!ok)
    return 8;
  return qBound(low, size, high);
}

// --- general pages -----------------------------------------------------------------

void TfmBaseOptions::CreateGeneralPages() {
  // The bindings made below keep this pointer by value. The working copy must therefore exist
  // before the pages are created, and it must stay the same object for as long as the bindings are
  // used; new values have to be put into it, not into a replacement.
  TBaseAppSettings *s = FTmpSettings;

  TTabSheet *page =
      NewPage("tsPreferences", QStringLiteral("Preferences"), 1000, 839, 11111, ocPreferences);
  QVBoxLayout *layout = PageLayout(page);
  QObject *prefs = s->EnvPreferences();
  // The check box is tied to a property of the settings object by the property's name in a string.
  // The compiler does not notice when that property is renamed or misspelt, so search for the
  // string when changing a settings class.
  BoundCheck(layout, "chSplash", QStringLiteral("Show splash screen at startup"), prefs,
             "ShowSplash");
  QCheckBox *chSaveDesktop =
      BoundCheck(layout, "chSaveDesktop",
                 QStringLiteral("Restore desktop on connection to database"), prefs, "SaveDesktop");
  QCheckBox *chNotRestore = BoundCheck(
      layout, "chNotRestoreIfNoRefresh",
      QStringLiteral("Do not restore if 'Refresh objects on connection' database registration "
                     "option is off"),
      prefs, "NotRestoreDesktopIfNoRefresh");
  chNotRestore->setContentsMargins(18, 0, 0, 0);
  // The trailing true marks a box whose caption says the opposite of its property: ticking
  // "Disable multiple instances" stands for MultiInstances being off. The same argument is used
  // further down wherever caption and property point in opposite directions, so rewording a
  // caption may mean dropping or adding it.
  BoundCheck(layout, "chDisableMultiInsts", QStringLiteral("Disable multiple instances"), prefs,
             "MultiInstances", true);
  BoundCheck(layout, "chShowDesktopPanel",
             QStringLiteral("Show desktop panel (for MDI environment only)"), prefs,
             "ShowDesktopPanel");
  // The signal is toggled and not clicked, because toggled also fires when loading changes the
  // box. The dependent check box then follows the loaded value as well as the user's click.
  connect(chSaveDesktop, &QCheckBox::toggled, this, [this] { UpdateEnabledStates(); });
  auto *buResetToolBars = new QPushButton(QStringLiteral("Reset all toolbars and menus"));
  buResetToolBars->setObjectName(QStringLiteral("buResetToolBars"));
  auto *resetRow = new QHBoxLayout;
  resetRow->addWidget(buResetToolBars);
  resetRow->addStretch(1);
  layout->addLayout(resetRow);
  // This runs at the click itself and not through a binding, so it does not wait for Apply or OK.
  // The button is disabled meanwhile, which keeps a second click from starting another reset. An
  // Exception is caught here because it must not travel through Qt's event loop, and the button is
  // enabled again after success and after such an error.
  connect(buResetToolBars, &QPushButton::clicked, this, [buResetToolBars] {
    buResetToolBars->setEnabled(false);
    try {
      ResetAllToolBars();
    } catch (const Exception &e) {
      ShowErrorMessage(e.Message());
    }
    buResetToolBars->setEnabled(true);
  });

  page = NewPage("tsConfirmations", QStringLiteral("Confirmations"), 2000, 845, 11112,
                 ocConfirmations);
  layout = PageLayout(page);
  QObject *conf = s->Confirmations();
  BoundCheck(layout, "chObjectSave",
             QStringLiteral("Confirm saving the object (or document) upon closing the editor"),
             conf, "SaveObject");
  // The box is hidden but still bound, so the ExitEditor value goes through loading and saving
  // with the rest of the page and is kept. SuccessCompile below and WordWrapDesc on the Table
  // Editor page are handled alike.
  BoundCheck(layout, "chObjectExit",
             QStringLiteral("Confirm exit from &editor (if object is changed)"), conf, "ExitEditor")
      ->hide();
  BoundCheck(layout, "chObjectDrop", QStringLiteral("Confirm &dropping of object"), conf,
             "DropObject");
  BoundCheck(layout, "chExit", QStringLiteral("Confirm e&xit from %1").arg(ShellShortAppName()),
             conf, "AppExit");
  BoundCheck(layout, "chSuccess", QStringLiteral("Confirm s&uccessful compilation"), conf,
             "SuccessCompile")
      ->hide();
  // The two confirmations are members of one set and not separate properties, so they are bound
  // together. The lambdas call Confirmations() again at each load and save and hold nothing but
  // the pointer to the working copy.
  BindExactSet<TEnvTranConfirms>(
      Bindings(), layout,
      {{"chTranCommit", QStringLiteral("Confirm transaction commit"), etcTranCommit},
       {"chTranRollback", QStringLiteral("Confirm transaction rollback"), etcTranRollback}},
      [s] { return s->Confirmations()->TranConfirmations(); },
      [s](TEnvTranConfirms v) { s->Confirmations()->SetTranConfirmations(v); });
  BoundCheck(layout, "cbConfirmDeletingRecords", QStringLiteral("Confirm deleting records"), conf,
             "DeletingRecords");
  BoundCheck(layout, "chAddToDictionary",
             QStringLiteral("Confirm addition into spell checking dictionary"), conf,
             "AddToDictionary");
  BoundCheck(layout, "chRemoveMisprint",
             QStringLiteral("Confirm transformation of misprint into substitution"), conf,
             "RemoveMisprint");

  page = NewPage("tsAppearance", QStringLiteral("Appearance"), 3100, 162, 11113, ocAppearance);
  FfrmAppearance = CreateFrame<TAppearanceFrame>();
  PageLayout(page)->addWidget(FfrmAppearance);
  // Colours belong to the theme, while the controls that edit them are spread over the grid, query
  // builder and designer pages. This callback makes those pages show the colours of the theme that
  // has just been chosen in the frame.
  FfrmAppearance->OnThemeChange = [this](QObject *) { ThemeChanged(); };
}

void TfmBaseOptions::CreateLocalizationPages() {
  TBaseAppSettings *s = FTmpSettings;

  // Fonts.
  TTabSheet *page = NewPage("tsFonts", QStringLiteral("Fonts"), 5000, 847, 11115, ocFonts);
  QVBoxLayout *layout = PageLayout(page);
  auto *grid = new QGridLayout;
  auto *cbFonts = new QFontComboBox;
  cbFonts->setObjectName(QStringLiteral("cbFonts"));
  auto *cbGridFonts = new QFontComboBox;
  cbGridFonts->setObjectName(QStringLiteral("cbGridFonts"));
  QComboBox *cbFontSize = NewCombo("cbFontSize", {});
  QComboBox *cbGridFontSize = NewCombo("cbGridFontSize", {});
  // One pass fills both boxes: the system font gets 8 to 18, the grid font 8 to 24.
  for (int size : FontSizes) {
    if (size <= 18)
      cbFontSize->addItem(QString::number(size));
    cbGridFontSize->addItem(QString::number(size));
  }
  // Being editable lets the boxes take a size that is not in their list. That is also why loading
  // uses setEditText and not an index: a stored size of 9 has no entry, yet must be shown.
  cbFontSize->setEditable(true);
  cbGridFontSize->setEditable(true);
  grid->addWidget(BuddyLabel(QStringLiteral("System font name"), cbFonts), 0, 0);
  grid->addWidget(cbFonts, 0, 1);
  grid->addWidget(BuddyLabel(QStringLiteral("System font size"), cbFontSize), 0, 2);
  grid->addWidget(cbFontSize, 0, 3);
  grid->addWidget(BuddyLabel(QStringLiteral("Grid font name"), cbGridFonts), 1, 0);
  grid->addWidget(cbGridFonts, 1, 1);
  grid->addWidget(BuddyLabel(QStringLiteral("Grid font size"), cbGridFontSize), 1, 2);
  grid->addWidget(cbGridFontSize, 1, 3);
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);
  FpaFontSample = new QLabel(QStringLiteral("Sample Text 12345"));
  FpaFontSample->setObjectName(QStringLiteral("paFontSample"));
  FpaFontSample->setAlignment(Qt::AlignCenter);
  FpaFontSample->setFrameShape(QFrame::StyledPanel);
  FpaFontSample->setMinimumHeight(60);
  layout->addWidget(FpaFontSample);
  // The sample is a fixed HTML table in a label, not a real grid. The markup names no font, so the
  // font UpdateFontSamples sets on the label applies to the headings and the cells.
  FdgGridFontSample = new QLabel;
  FdgGridFontSample->setObjectName(QStringLiteral("dgGridFontSample"));
  FdgGridFontSample->setFrameShape(QFrame::StyledPanel);
  FdgGridFontSample->setTextFormat(Qt::RichText);
  FdgGridFontSample->setText(QStringLiteral(
      "<table cellspacing=0 cellpadding=3 border=1><tr><th>ID</th><th>FIRST_NAME</th>"
      "<th>LAST_NAME</th><th>GENDER</th><th>IS_ACTIVE</th><th>SALARY</th><th>BIRTH_DATE</th></tr>"
      "<tr><td>1</td><td>Anna</td><td>Berg</td><td>F</td><td>True</td><td>4200.00</td>"
      "<td>1984-03-12</td></tr><tr><td>2</td><td>Jonas</td><td>Lind</td><td>M</td><td>False</td>"
      "<td>3850.50</td><td>1979-11-02</td></tr></table>"));
  layout->addWidget(FdgGridFontSample);
  // Setting one of these boxes can fire currentTextChanged, and FontsChanged then reads all four.
  // Loading has to run with FIsPropertiesChangeLocked set; otherwise the first box would write the
  // old contents of the other three over the working copy, and the next lines would read those
  // back. Saving is FontsChanged itself, which does nothing while the lock is set, so saving needs
  // it clear.
  Bindings().Custom(
      [=] {
        cbFonts->setCurrentFont(QFont(s->Fonts()->SysFontName()));
        cbFontSize->setEditText(QString::number(s->Fonts()->SysFontSize()));
        cbGridFonts->setCurrentFont(QFont(s->Fonts()->GridFontName()));
        cbGridFontSize->setEditText(QString::number(s->Fonts()->GridFontSize()));
      },
      [this] { FontsChanged(); });
  // The casts give the braced list a single element type. QFontComboBox pointers mixed with
  // QComboBox pointers would not let the compiler deduce the list for the loop.
  for (QComboBox *box : {static_cast<QComboBox *>(cbFonts), static_cast<QComboBox *>(cbGridFonts),
                         cbFontSize, cbGridFontSize})
    connect(box, &QComboBox::currentTextChanged, this, [this] { FontsChanged(); });

  // Localization.
  page =
      NewPage("tsLocalization", QStringLiteral("Localization"), 7000, 853, 11117, ocLocalization);
  layout = PageLayout(page);
  QLineEdit *edLangDefDir = NewEdit("edLangDefDir");
  edLangDefDir->setMinimumWidth(320);
  auto *laLangDefDir = new QLabel(QStringLiteral("Default directory"));
  laLangDefDir->setObjectName(QStringLiteral("laLangDefDir"));
  laLangDefDir->setBuddy(edLangDefDir);
  // An empty string from the dialog means that it was cancelled, and the folder already in the box
  // then stays.
  AddControls(layout, {laLangDefDir, edLangDefDir, BrowseButton(edLangDefDir, [edLangDefDir] {
                         const QString folder = QFileDialog::getExistingDirectory(
                             edLangDefDir, QStringLiteral("Browse"), edLangDefDir->text());
                         if (!folder.isEmpty())
                           edLangDefDir->setText(folder);
                       })});
  // This box and the language tree run in parallel: entry n of the box is row n of the tree, and
  // position 0 in both is the built-in language. The add, edit, delete, fill and save code relies
  // on it, so what inserts, removes or sorts in one of them must do the same in the other.
  QComboBox *cbActiveLanguage = NewCombo("cbActiveLanguage", {});
  cbActiveLanguage->setMinimumWidth(200);
  AddRow(layout, QStringLiteral("Choose program language"), cbActiveLanguage);
  BoundCheck(layout, "cbAutoScanLanguages", QStringLiteral("Auto scan languages on startup"),
             s->Localization(), "AutoScanLangs");
  auto *gbLangs = NewGroup(layout, "paAvailLangs", QStringLiteral(" Available Languages"));
  FtlAvailLangs = new QTreeWidget;
  FtlAvailLangs->setObjectName(QStringLiteral("tlAvailLangs"));
  FtlAvailLangs->setHeaderLabels(
      {QStringLiteral("Language Name"), QStringLiteral("Language File")});
  FtlAvailLangs->setRootIsDecorated(false);
  FtlAvailLangs->setColumnWidth(0, 220);
  gbLangs->layout()->addWidget(FtlAvailLangs);
  auto *langButtons = new QHBoxLayout;
  auto *buAdd = new QPushButton(QStringLiteral("&Add"));
  buAdd->setObjectName(QStringLiteral("buAdd"));
  auto *buEdit = new QPushButton(QStringLiteral("&Edit"));
  buEdit->setObjectName(QStringLiteral("buEdit"));
  auto *buDelete = new QPushButton(QStringLiteral("&Delete"));
  buDelete->setObjectName(QStringLiteral("buDelete"));
  auto *buAddDefaults = new QPushButton(QStringLiteral("Add De&faults"));
  buAddDefaults->setObjectName(QStringLiteral("buAddDefaults"));
  langButtons->addWidget(buAdd);
  langButtons->addWidget(buEdit);
  langButtons->addWidget(buDelete);
  langButtons->addWidget(buAddDefaults);
  langButtons->addStretch(1);
  // QLayout itself has no addLayout, so the group's layout is cast to the box layout it is.
  // NewGroup must go on giving its groups a QVBoxLayout, because the result of the cast is used
  // without a test, here and on the other pages that place a grid or a row into a group.
  qobject_cast<QVBoxLayout *>(gbLangs->layout())->addLayout(langButtons);
  // Saving ends the folder with one slash: "/opt/lang" is stored as "/opt/lang/", while
  // "/opt/lang/" stays as it is. An empty box is stored empty, since a lone slash would name the
  // root folder.
  Bindings().Custom([=] { edLangDefDir->setText(s->Localization()->DefaultDir()); },
                    [=] {
                      QString folder = edLangDefDir->text();
                      if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
                        folder += QLatin1Char('/');
                      s->Localization()->SetDefaultDir(folder);
                    });
  connect(FtlAvailLangs, &QTreeWidget::currentItemChanged, this, [this] { UpdateEnabledStates(); });
  connect(buAdd, &QPushButton::clicked, this, [this, cbActiveLanguage, edLangDefDir] {
    TAppLanguage language;
    // A false result leaves the tree and the box untouched. The folder comes from the edit and not
    // from the settings, so a directory typed a moment ago counts before it has been saved.
    if (!AddLanguage(&language, edLangDefDir->text()))
      return;
    // A name listed already takes the new file.
    const int row = cbActiveLanguage->findText(language.Name());
    // findText compares the whole text and its case, so "German" and "german" count as two
    // languages. The row it finds in the box is used directly as the row in the tree, which works
    // because the two lists are parallel.
    if (row < 0) {
      FtlAvailLangs->addTopLevelItem(new QTreeWidgetItem({language.Name(), language.FileName()}));
      cbActiveLanguage->addItem(language.Name());
    } else if (QTreeWidgetItem *item = FtlAvailLangs->topLevelItem(row)) {
      item->setText(1, language.FileName());
    }
    UpdateEnabledStates();
  });
  auto editLanguage = [this, cbActiveLanguage, edLangDefDir] {
    QTreeWidgetItem *item = FtlAvailLangs->currentItem();
    // The row is -1 when nothing is selected and 0 for the built-in language. The single test
    // below turns both away, because the built-in entry has no file to edit.
    const int row = item ? FtlAvailLangs->indexOfTopLevelItem(item) : -1;
    if (row <= 0)
      return;
    TAppLanguage language;
    language.SetName(item->text(0));
    language.SetFileName(item->text(1));
    if (!EditLanguage(&language, edLangDefDir->text()))
      return;
    item->setText(0, language.Name());
    item->setText(1, language.FileName());
    // A rename has to reach the box as well, at the same row. The entry is changed in place and
    // not removed and added again, so the chosen language stays chosen under its new name.
    cbActiveLanguage->setItemText(row, language.Name());
  };
  connect(buEdit, &QPushButton::clicked, this, editLanguage);
  connect(FtlAvailLangs, &QTreeWidget::itemDoubleClicked, this, [this, editLanguage] {
    // A double click follows the state of the Edit button, so the rule for what may be edited
    // stays in one place, UpdateEnabledStates.
    if (Find<QPushButton>(this, "buEdit")->isEnabled())
      editLanguage();
  });
  connect(buDelete, &QPushButton::clicked, this, [this, cbActiveLanguage] {
    QTreeWidgetItem *item = FtlAvailLangs->currentItem();
    const int row = item ? FtlAvailLangs->indexOfTopLevelItem(item) : -1;
    if (row <= 0)
      return;
    // The box would choose the language that moves into the deleted one's
    // place; with the chosen language gone, the built-in one is chosen.
    const int entry = cbActiveLanguage->findText(item->text(0));
    // This must be worked out before removeItem, which moves the current index by itself. With
    // Default, A and B listed and B chosen, deleting A shifts B from entry 2 to entry 1 and B
    // stays chosen; deleting B finds chosen true, and the box goes back to entry 0.
    const bool chosen = entry >= 0 && entry == cbActiveLanguage->currentIndex();
    cbActiveLanguage->removeItem(entry);
    // Deleting a QTreeWidgetItem also takes it out of its tree. It comes after the last use of the
    // item's text above.
    delete item;
    if (chosen || cbActiveLanguage->currentIndex() < 0)
      cbActiveLanguage->setCurrentIndex(0);
    UpdateEnabledStates();
  });
  connect(buAddDefaults, &QPushButton::clicked, this, [this, edLangDefDir] {
    if (!CheckOptions())
      return;
    // The scan works in a local object, so the folder in the edit is used even if it has not been
    // stored. The languages found go into the working copy, and FillLanguages rebuilds the tree
    // and the box from there; a row that exists in the tree alone does not survive that refill.
    TAppLocalization scan;
    scan.SetDefaultDir(edLangDefDir->text());
    scan.InitList(true);
    TAppLocalization *languages = FTmpSettings->Localization();
    languages->Languages()->Assign(scan.Languages());
    FillLanguages();
  });

  // Global shortcuts.
  page = NewPage("tsGlobalShortcuts", QStringLiteral("Global Shortcuts"), 80000, 839, 11119,
                 ocGlobalShortcuts);
  layout = PageLayout(page);
  // The tree has two levels: shortcut groups at the top and the commands below them. An item with
  // a parent is a command, one without is a heading, and the code that edits, saves and enables
  // tells them apart that way.
  FtlGlobalShortcuts = new QTreeWidget;
  FtlGlobalShortcuts->setObjectName(QStringLiteral("tlGlobalShortcuts"));
  FtlGlobalShortcuts->setHeaderLabels(
      {QStringLiteral("Shortcut Name"), QStringLiteral("Shortcut")});
  FtlGlobalShortcuts->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  FtlGlobalShortcuts->setMinimumHeight(320);
  layout->addWidget(FtlGlobalShortcuts, 1);
  auto *shortcutRow = new QHBoxLayout;
  auto *buEditShortcut = new QPushButton(QStringLiteral("Change &Shortcut..."));
  buEditShortcut->setObjectName(QStringLiteral("buEditShortcut"));
  shortcutRow->addStretch(1);
  shortcutRow->addWidget(buEditShortcut);
  layout->addLayout(shortcutRow);
  // Edits the key of the selected command. The key is held as text in column 1 of the tree and
  // turned into a TShortCut for the editor and for comparisons. The working copy is not touched
  // here; SaveShortcuts carries the text over later.
  auto editShortcut = [this] {
    QTreeWidgetItem *item = FtlGlobalShortcuts->currentItem();
    if (!item || !item->parent())
      return;
    TShortCut shortCut = TextToShortCut(item->text(1));
    if (!EditShortCut(shortCut, this))
      return;
    // A key that two commands of one window share starts neither of them, so
    // a key that another command has already is only given on a Yes.
    QStringList holders;
    // The test of shortCut in the loop condition skips the search when the key was cleared to
    // zero. Commands without a key would otherwise count as sharing one, and removing a shortcut
    // would bring up the question below.
    for (int g = 0; shortCut && g < FtlGlobalShortcuts->topLevelItemCount(); ++g) {
      QTreeWidgetItem *group = FtlGlobalShortcuts->topLevelItem(g);
      for (int i = 0; i < group->childCount(); ++i) {
        QTreeWidgetItem *other = group->child(i);
        // The item being edited is left out, so confirming its present key does not report it as a
        // clash with itself. Keys are compared as values and not as text, and the search covers
        // the commands of the other groups too.
        if (other != item && TextToShortCut(other->text(1)) == shortCut)
          holders << QStringLiteral("'%1/%2'").arg(group->text(0), other->text(0));
      }
    }
    if (!holders.isEmpty()) {
      const QString msg = GetMessageStringFmt(
          QStringLiteral("sShortcutAlreadyAssigned"),
          QStringLiteral("%s is already the shortcut of %s. In a window where both commands "
                         "act, the key starts neither of them. Assign it anyway?"),
          {ShortCutToText(shortCut), holders.join(QStringLiteral(", "))});
      // An answer other than Yes, closing the box included, leaves the old key in place. After a
      // Yes the other holders keep the key as well; nothing is taken away from them.
      if (MessageDlgEx(msg, mtWarning, mbYesNo, 0) != mrYes)
        return;
    }
    item->setText(1, ShortCutToText(shortCut));
    // Raised after an accepted edit and not by the loading code in FillShortcuts, so
    // ShortCutChanged() tells whether the user gave a command a key in the dialog, not whether the
    // keys differ.
    FShortCutChanged = true;
  };
  connect(buEditShortcut, &QPushButton::clicked, this, editShortcut);
  connect(FtlGlobalShortcuts, &QTreeWidget::itemDoubleClicked, this, editShortcut);
  connect(FtlGlobalShortcuts, &QTreeWidget::currentItemChanged, this,
          [this] { UpdateEnabledStates(); });
}

// Serves both as the slot for a change in one of the four font boxes and as the save step of the
// page's binding. It reads all the boxes, stores them in the working copy and then redraws the
// samples from that copy, so the samples show the bounded sizes.
void TfmBaseOptions::FontsChanged() {
  if (FIsPropertiesChangeLocked)
    return;
  // The page's own boxes: the designer's style frame has a font size box of
  // the same name.
  TTabSheet *page = Page(QStringLiteral("tsFonts"));
  // The page may not exist yet when a caller gets here. Once it does, its four boxes exist too,
  // which is why the lookups below are used without a test.
  if (!page)
    return;
  auto *cbFonts = Find<QFontComboBox>(page, "cbFonts");
  auto *cbGridFonts = Find<QFontComboBox>(page, "cbGridFonts");
  TAppFonts *fonts = FTmpSettings->Fonts();
  fonts->SetSysFontName(cbFonts->currentFont().family());
  // The stored size is bounded, but the text in the box is left alone so that typing is not
  // disturbed. While 12 is being typed, the first digit "1" is stored as 6 and the finished "12"
  // as 12. A typed 30 is stored as 18 here, and as 24 in the grid box.
  fonts->SetSysFontSize(OptionsFontSize(Find<QComboBox>(page, "cbFontSize")->currentText(), 6, 18));
  fonts->SetGridFontName(cbGridFonts->currentFont().family());
  fonts->SetGridFontSize(
      OptionsFontSize(Find<QComboBox>(page, "cbGridFontSize")->currentText(), 6, 24));
  UpdateFontSamples();
}

void TfmBaseOptions::UpdateFontSamples() {
  // One test covers both labels, because CreateLocalizationPages creates them one right after the
  // other. Before that page is built there is nothing to show.
  if (!FpaFontSample)
    return;
  TAppFonts *fonts = FTmpSettings->Fonts();
  QFont sys(fonts->SysFontName());
  sys.setPointSize(fonts->SysFontSize());
  FpaFontSample->setFont(sys);
  QFont grid(fonts->GridFontName());
  grid.setPointSize(fonts->GridFontSize());
  FdgGridFontSample->setFont(grid);
}

// Rebuilds the language tree and the box from the working copy. Row 0 is the built-in language,
// which is not part of the stored list, so stored language i lands in row i + 1. SaveLanguages
// undoes that shift.
void TfmBaseOptions::FillLanguages() {
  auto *combo = Find<QComboBox>(this, "cbActiveLanguage");
  if (!FtlAvailLangs || !combo)
    return;
  FtlAvailLangs->clear();
  combo->clear();
  // The shell may have no language source, or one without a name for its built-in language. Both
  // cases fall back to "Default", so row 0 exists even then and the row numbers stay the same.
  TQCustomLanguageSource *source = ShellLanguageSource();
  auto *builtIn =
      new QTreeWidgetItem({source && !source->OriginalName().isEmpty() ? source->OriginalName()
                                                                       : QStringLiteral("Default"),
                           QStringLiteral("(none)")});
  // Bold grey type sets the built-in row apart as the one that can be neither edited nor deleted.
  QFont bold = builtIn->font(0);
  bold.setBold(true);
  for (int c = 0; c < 2; ++c) {
    builtIn->setFont(c, bold);
    builtIn->setForeground(c, Qt::gray);
  }
  FtlAvailLangs->addTopLevelItem(builtIn);
  combo->addItem(builtIn->text(0));
  TAppLanguages *languages = FTmpSettings->Localization()->Languages();
  for (int i = 0; i < languages->Count(); ++i) {
    auto *language = static_cast<TAppLanguage *>(languages->Items(i));
    FtlAvailLangs->addTopLevelItem(new QTreeWidgetItem({language->Name(), language->FileName()}));
    combo->addItem(language->Name());
  }
  const int active = FTmpSettings->Localization()->ActiveLanguage();
  // The stored index counts from -1 for the built-in language. With three stored languages the box
  // has four entries, so -1 to 2 are accepted and become 0 to 3. An index of 3 or more, as a
  // shortened list can leave behind, fails the test and chooses the built-in language at 0.
  combo->setCurrentIndex(active >= -1 && active < combo->count() - 1 ? active + 1 : 0);
  UpdateEnabledStates();
}

// Turns the tree and the box back into settings. The stored list is emptied and rebuilt from the
// rows, so renames, additions and deletions need no bookkeeping of their own while the dialog is
// open.
void TfmBaseOptions::SaveLanguages() {
  auto *combo = Find<QComboBox>(this, "cbActiveLanguage");
  if (!FtlAvailLangs || !combo)
    return;
  TAppLocalization *localization = FTmpSettings->Localization();
  TAppLanguages *languages = localization->Languages();
  languages->Clear();
  QStringList files;
  // Starts at row 1, since row 0 is the built-in language that FillLanguages adds for display.
  // Storing it would duplicate it at the next load.
  for (int row = 1; row < FtlAvailLangs->topLevelItemCount(); ++row) {
    QTreeWidgetItem *item = FtlAvailLangs->topLevelItem(row);
    auto *language = static_cast<TAppLanguage *>(languages->Add());
    language->SetName(item->text(0));
    language->SetFileName(item->text(1));
    files.append(item->text(0) + QLatin1Char('=') + item->text(1));
  }
  // Box entry 0 becomes -1, the built-in language, and entry 1 becomes 0, the first stored
  // language.
  localization->SetActiveLanguage(combo->currentIndex() - 1);
  // This reaches beyond the working copy: the shell's language source gets the list and the choice
  // right here, so the method belongs to saving and not to previewing. The list goes first because
  // the index that follows counts in it.
  if (TQCustomLanguageSource *source = ShellLanguageSource()) {
    source->SetLanguages(files);
    source->SetActiveLanguage(combo->currentIndex() - 1);
  }
}

// Builds the two-level tree from the shortcut types of the working copy. Types without an entry
// are skipped, and a group appears where its first command does, so the order of the tree follows
// the type numbers.
void TfmBaseOptions::FillShortcuts() {
  if (!FtlGlobalShortcuts)
    return;
  FtlGlobalShortcuts->clear();
  TGlobalShortcuts *shortcuts = FTmpSettings->Preferences()->GlobalShortCuts();
  QHash<QString, QTreeWidgetItem *> groups;
  for (int type = 0; type < GlobalShortCutTypeCount; ++type) {
    TGlobalShortCut *entry = shortcuts->GetShortCuts(type);
    if (!entry)
      continue;
    const QString groupName = TGlobalShortcuts::GetShortcutGroupName(int(entry->Group()));
    // The reference points into the hash. A group name seen for the first time gets a null pointer
    // there, and assigning through the reference below remembers the new heading for later
    // commands. A plain pointer copy would create a new heading for each command.
    QTreeWidgetItem *&group = groups[groupName];
    if (!group) {
      group = new QTreeWidgetItem({groupName});
      FtlGlobalShortcuts->addTopLevelItem(group);
    }
    auto *item = new QTreeWidgetItem(
        group, {TGlobalShortcuts::GetShortcutTypeName(type), ShortCutToText(entry->ShortCut())});
    // The type number travels with the item. After grouping, an item's place in the tree no longer
    // says which type it is, and SaveShortcuts needs the number to find the entry again.
    item->setData(0, Qt::UserRole, type);
  }
  FtlGlobalShortcuts->expandAll();
}

// The counterpart of FillShortcuts. It walks the commands under each heading, finds the entry by
// the type number kept in the item and stores the key read from the text in column 1.
// ShortCutToText and TextToShortCut must therefore undo each other, or saving an untouched page
// would change keys.
void TfmBaseOptions::SaveShortcuts() {
  if (!FtlGlobalShortcuts)
    return;
  TGlobalShortcuts *shortcuts = FTmpSettings->Preferences()->GlobalShortCuts();
  for (int g = 0; g < FtlGlobalShortcuts->topLevelItemCount(); ++g) {
    QTreeWidgetItem *group = FtlGlobalShortcuts->topLevelItem(g);
    for (int i = 0; i < group->childCount(); ++i) {
      QTreeWidgetItem *item = group->child(i);
      if (TGlobalShortCut *entry = shortcuts->GetShortCuts(item->data(0, Qt::UserRole).toInt()))
        entry->SetShortCut(TextToShortCut(item->text(1)));
    }
  }
}

// --- tool pages --------------------------------------------------------------------

void TfmBaseOptions::CreateToolPages() {
  TBaseAppSettings *s = FTmpSettings;
  TBaseToolOptions *tools = s->Tools();

  TTabSheet *page = NewPage("tsTools", QStringLiteral("Tools"), 4001, 846, 11114, ocTools);
  QVBoxLayout *layout = PageLayout(page);
  BoundCheck(layout, "chShowConnectedDBs",
             QStringLiteral("Show only connected databases in drop-down menu"), tools,
             "ShowConnectedDBs");
  QCheckBox *chAllowParams =
      BoundCheck(layout, "chAllowParams", QStringLiteral("Allow using parameters in query text"),
                 tools, "AllowParams");
  QLineEdit *edParamChar = NewEdit("edParamChar");
  edParamChar->setMaxLength(1);
  edParamChar->setFixedWidth(40);
  QLabel *laParamChar = AddRow(layout, QStringLiteral("Parameter sign char"), edParamChar);
  // Hidden as in the original layout; its value is kept all the same.
  edParamChar->parentWidget()->hide();
  // Both controls start disabled to match the unticked check box. Loading AllowParams as off
  // changes nothing in that box and fires no toggled, so the slot below would not set this state.
  edParamChar->setEnabled(false);
  laParamChar->setEnabled(false);
  // Saving writes the character when the edit is enabled and not empty. With parameters switched
  // off, or with the edit cleared, the stored character stays as it was, and at(0) is not reached
  // on an empty string.
  Bindings().Custom([=] { edParamChar->setText(QString(tools->SQLParamChar())); },
                    [=] {
                      if (edParamChar->isEnabled() && !edParamChar->text().isEmpty())
                        tools->SetSQLParamChar(edParamChar->text().at(0));
                    });
  connect(chAllowParams, &QCheckBox::toggled, this, [=](bool on) {
    edParamChar->setEnabled(on);
    laParamChar->setEnabled(on);
  });
  QGroupBox *group =
      NewGroup(layout, "gbNewToolForm", QStringLiteral(" New tool form should be opened for "));
  QRadioButton *rbFocused = NewRadio(group->layout(), "rbActiveDbFromFocusedEditor",
                                     QStringLiteral("Database selected in currently focused form"));
  QRadioButton *rbExplorer = NewRadio(group->layout(), "rbActiveDbFromDbExplorer",
                                      QStringLiteral("Database currently selected in DB Explorer"));
  // The place in the list gives the value: the focused form comes first and stands for off, the DB
  // Explorer second and stands for on. Swapping the two would swap the meaning of stored settings.
  Bindings().Radios({rbFocused, rbExplorer}, tools, "ActiveDatabaseFromDBExplorer");

  // DB Explorer and Search.
  QObject *explorer = s->DBExplorer();
  page = NewPage("tsDBExplorer", QStringLiteral("DB Explorer"), 4101, 542, 1111401, ocDBExplorer);
  layout = PageLayout(page);
  group = NewGroup(layout, "rgTablesDetails", QStringLiteral(" Table details in SQL Assistant "));
  const QList<QPair<QString, int>> details = {{QStringLiteral("Fields"), tdFields},
                                              {QStringLiteral("Indices"), tdIndices},
                                              {QStringLiteral("Foreign keys"), tdForeignKeys},
                                              {QStringLiteral("Table status"), tdStatus},
                                              {QStringLiteral("Description"), tdComment},
                                              {QStringLiteral("Definition"), tdDDL}};
  for (const auto &[caption, tag] : details) {
    QRadioButton *item = NewRadio(group->layout(), "", caption);
    item->setObjectName(QStringLiteral("rgTablesDetailsTag%1").arg(tag));
    // Each button carries its enum value as a property and in its name. Loading and saving go by
    // that value and not by the position, so the captions can be put in another order without
    // changing what is stored.
    item->setProperty("Tag", tag);
  }
  Bindings().Custom(
      [=] {
        const int value = int(s->DBExplorer()->TableDetails());
        const auto items = group->findChildren<QRadioButton *>();
        // No item of that tag: none is selected.
        for (QRadioButton *item : items)
          item->setAutoExclusive(false), item->setChecked(false), item->setAutoExclusive(true);
        for (QRadioButton *item : items)
          if (item->property("Tag").toInt() == value) {
            item->setChecked(true);
            break;
          }
      },
      [=] {
        // If no button is ticked, nothing is written, and a stored value without a button of its
        // own survives a save.
        for (QRadioButton *item : group->findChildren<QRadioButton *>())
          if (item->isChecked() && item->property("Tag").toInt() < 11)
            s->DBExplorer()->SetTableDetails(TEnvTableDetails(item->property("Tag").toInt()));
      });
  group = NewGroup(layout, "gbGeneralOptions", QStringLiteral(" General options "));
  BoundCheck(group->layout(), "chShowHost", QStringLiteral("Show hosts in DB Explorer"), explorer,
             "ShowHosts");
  BoundCheck(group->layout(), "chShowHint", QStringLiteral("Show hint"), explorer, "ShowHint");
  BoundCheck(group->layout(), "chShowTblSubobjs", QStringLiteral("Show table subobjects"), explorer,
             "ShowTableSubobjs");
  BoundCheck(group->layout(), "chRenameInPlace",
             QStringLiteral("Rename objects by editing in place"), explorer, "RenameInPlace");
  BoundCheck(group->layout(), "cbSortByAliases", QStringLiteral("Sort by aliases"), explorer,
             "SortByAliases");
  BoundCheck(group->layout(), "chAutoExpandNavigationPane",
             QStringLiteral("Auto expand navigation pane"), explorer, "AutoExpandNavigationPane");
  BoundCheck(group->layout(), "chRefreshOnShowInSQLAssistant",
             QStringLiteral("Refresh object on showing in SQL Assistant"), explorer,
             "RefreshOnShowInSQLAssistant");
  BoundSpin(group->layout(), "edRecentCount", QStringLiteral("Recent objects count"), 1, 100,
            explorer, "RecentCount");

  // The page carries ocNone as its category although its four options live in the same DBExplorer
  // object as those of the page before. ResetExplorerSearch exists for that reason: resetting by
  // category would have no category to go by here.
  page = NewPage("tsDBExplorerSearch", QStringLiteral("Search"), 4102, 45, 11114011, ocNone);
  group = NewGroup(PageLayout(page), "gbSearchOptions", QStringLiteral(" Search options "));
  BoundCheck(group->layout(), "chSearchByGroup", QStringLiteral("Search by categories"), explorer,
             "SearchByCategory");
  BoundCheck(group->layout(), "chCaseSensitiveSearsh", QStringLiteral("Use case sensitive search"),
             explorer, "UseCaseSensitiveSearch");
  BoundCheck(group->layout(), "chNotSearchInCollapsed",
             QStringLiteral("Don't search in collapsed nodes"), explorer, "SearchInCollapsedNodes",
             true);
  BoundCheck(group->layout(), "chSearchStartWith", QStringLiteral("Start-with search"), explorer,
             "SearchStartWith");

  // Table editor.
  QObject *table = tools->TableEditor();
  page = NewPage("tsTable", QStringLiteral("Table Editor"), 4200, 2, 1111402, ocTableEditor);
  layout = PageLayout(page);
  BoundCheck(layout, "chOpenFieldsTab", QStringLiteral("Always open the Fields tab"), table,
             "OpenFieldsTab");
  BoundCheck(layout, "chShowObjExplorer", QStringLiteral("Show Object Explorer"), table,
             "ShowObjExplorer");
  BoundCheck(layout, "chDoNotRecCount", QStringLiteral("Do not retrieve record count for a table"),
             table, "DoNotRecCount");
  BoundCheck(layout, "cbWordWrapDesc", QStringLiteral("Word wrap in editors of objects decription"),
             tools, "WordWrapDesc")
      ->hide();

  // SQL editor.
  QObject *editor = tools->SQLEditor();
  page = NewPage("tsSQLEditor", QStringLiteral("SQL Editor"), 4300, 505, 1111403, ocSQLEditor);
  layout = PageLayout(page);
  BoundCheck(layout, "chFetchAll", QStringLiteral("&Fetch all data"), editor, "FetchAll");
  BoundCheck(layout, "chExplainQuery", QStringLiteral("&Explain query on execution"), editor,
             "ExplainQuery");
  BoundCheck(layout, "chShowResult", QStringLiteral("&Show result for each query"), editor,
             "ShowEachResult");
  BoundCheck(layout, "chResultsOnSameTab", QStringLiteral("Show results on Edit tab"), editor,
             "QueryResultsOnSameTab");
  BoundCheck(layout, "chExecuteSelText", QStringLiteral("Execute se&lected text separately"),
             editor, "ExecuteSelText");
  BoundCheck(layout, "chDontLogQueriesWithError",
             QStringLiteral("Write only successfully executed queries to database SQL log file"),
             editor, "DontLogQueriesWithError");
  // Created unbound, because its save does more than copy one property: the caption is the
  // opposite of SQLEditorKeepContents, and ticking it may also change a confirmation.
  QCheckBox *chDontSave =
      NewCheck(layout, "chDontSaveSQLEditor",
               QStringLiteral("Don't save queries automatically for the next session"));
  Bindings().Custom([=] { chDontSave->setChecked(!tools->SQLEditor()->SQLEditorKeepContents()); },
                    [=] {
                      // Switching the automatic saving off also stops asking to save them.
                      if (tools->SQLEditor()->SQLEditorKeepContents() && chDontSave->isChecked())
                        s->Confirmations()->SetNotSaveQueries(true);
                      // This must come after the test above, which compares the value still stored
                      // with the new one to spot the change from on to off. In the reverse order
                      // the change would go unseen. At a second save, such as OK after Apply, the
                      // stored value is already off, and NotSaveQueries is left as it is.
                      tools->SQLEditor()->SetSQLEditorKeepContents(!chDontSave->isChecked());
                    });
  BoundCheck(layout, "chAlwaysSaveFavQueries",
             QStringLiteral("Always save changes in Favorite Queries before closing"), editor,
             "AlwaysSaveFavorite");
  BoundCheck(layout, "chRefreshDBExplorer",
             QStringLiteral("&Refresh DB Explorer upon successful DDL statement execution"), editor,
             "RefreshDBExplorer");
  QCheckBox *chSame =
      BoundCheck(layout, "chSameQueriesForAllDb", QStringLiteral("Same queries for all databases"),
                 editor, "SameQueriesForAllDb");
  connect(chDontSave, &QCheckBox::toggled, this, [this] { UpdateEnabledStates(); });
  connect(chSame, &QCheckBox::toggled, this, [this] { UpdateEnabledStates(); });
  group =
      NewGroup(layout, "gbTransactionConfirmation", QStringLiteral(" Transaction confirmation "));
  BoundCheck(group->layout(), "chDisableTransactConfirm",
             QStringLiteral("Disable transaction confirmation"), tools, "DisableTransactConfirm");
  // The choice is bound by its position in the list, so the order of the captions is part of the
  // stored format. The captions may be reworded, but not reordered.
  QComboBox *cbDefAction =
      NewCombo("cbDefAction", {QStringLiteral("Commit"), QStringLiteral("Rollback")});
  AddRow(group->layout(), QStringLiteral("Default action on closing the editor"), cbDefAction);
  Bindings().Index(cbDefAction, tools, "TransactDefaultAction");

  // SQL monitor.
  TSQLMonitorOptions *monitor = tools->SQLMonitor();
  page = NewPage("tsSQLMonitor", QStringLiteral("SQL Monitor"), 4350, 509, 1111404, ocSQLMonitor);
  layout = PageLayout(page);
  group = NewGroup(layout, "gbOperations", QStringLiteral(" Operations "));
  // The order of this list matters to saving: sqlmConnect must stay the first entry, because its
  // binding is the one that starts the set anew.
  const QList<QPair<QString, TSQLMonitorOperation>> operations = {
      {QStringLiteral("Connect"), sqlmConnect},
      {QStringLiteral("Disconnect"), sqlmDisconnect},
      {QStringLiteral("Start of transaction"), sqlmBegin},
      {QStringLiteral("Commit"), sqlmCommit},
      {QStringLiteral("Rollback"), sqlmRollback},
      {QStringLiteral("Execute query"), sqlmExecute}};
  for (const auto &[caption, operation] : operations) {
    QCheckBox *box = NewCheck(group->layout(), "", caption);
    box->setObjectName(QStringLiteral("chSQLMonOperation%1").arg(uint(operation)));
    // The six boxes share one set. When saving, the box for sqlmConnect starts from an empty set,
    // and the later ones read back what has been stored so far and add their own flag. With
    // Connect and Commit ticked, the set goes from Connect to Connect plus Commit. It works
    // because the bindings are saved in the order they were added. The operation is copied as op
    // because a lambda cannot capture a structured binding before C++20.
    Bindings().Custom(
        [=, op = operation] { box->setChecked(monitor->SQLMonitorOperations() & op); },
        [=, op = operation, first = operation == sqlmConnect] {
          // The set is rebuilt from the boxes.
          TSQLMonitorOperations set =
              first ? TSQLMonitorOperations() : monitor->SQLMonitorOperations();
          if (box->isChecked())
            set |= op;
          monitor->SetSQLMonitorOperations(set);
        });
  }
  BoundCheck(layout, "chShowTime", QStringLiteral("Show time of operation"), monitor, "ShowTime");
  BoundCheck(layout, "chOnTop", QStringLiteral("Always show on top"), monitor, "OnTop");
  group = NewGroup(layout, "gbSQLLog", QStringLiteral(" SQL log "));
  QCheckBox *chLog =
      BoundCheck(group->layout(), "chLogSQLEvents",
                 QStringLiteral("Log SQL Monitor events to file"), monitor, "LogSQLEvents");
  QLineEdit *edSQLLog = NewEdit("edSQLLog");
  edSQLLog->setMinimumWidth(320);
  auto *laSQLLog = new QLabel(QStringLiteral("File name"));
  laSQLLog->setObjectName(QStringLiteral("laSQLLog"));
  laSQLLog->setBuddy(edSQLLog);
  AddControls(group->layout(), {laSQLLog, edSQLLog, BrowseButton(edSQLLog, [edSQLLog] {
                                  QString file = QFileDialog::getSaveFileName(
                                      edSQLLog, QStringLiteral("Browse"), edSQLLog->text(),
                                      QStringLiteral("Script files (*.sql);;All files (*.*)"));
                                  if (file.isEmpty())
                                    return;
                                  // A name typed without an extension gets .sql: "monitor" becomes
                                  // "monitor.sql", while "monitor.txt" is kept. The test for an
                                  // empty name above must come first, or a cancelled dialog would
                                  // turn into a file called ".sql".
                                  if (QFileInfo(file).suffix().isEmpty())
                                    file += QStringLiteral(".sql");
                                  edSQLLog->setText(file);
                                })});
  Bindings().Text(edSQLLog, monitor, "SQLLogFile");
  QCheckBox *chClear = BoundCheck(group->layout(), "chClearSQLLog",
                                  QStringLiteral("Clear log file when it is greater than (KB)"),
                                  monitor, "ClearSQLLog");
  QSpinBox *edLimit = BoundSpin(group->layout(), "edSQLLogLimit", QStringLiteral("Size (KB)"), 1,
                                INT_MAX, monitor, "SQLLogLimit");
  edLimit->setSingleStep(10);
  connect(chLog, &QCheckBox::toggled, this, [this] { UpdateEnabledStates(); });
  connect(chClear, &QCheckBox::toggled, this, [this] { UpdateEnabledStates(); });

  // SQL script.
  TBaseSQLScriptOptions *script = tools->SQLScript();
  page = NewPage("tsSQLScript", QStringLiteral("SQL Script"), 4400, 510, 1111405, ocSQLScript);
  layout = PageLayout(page);
  // Makes a check box for one flag of the script's batch options. The helper captures by
  // reference, which is fine since it is called within this function alone; the two lambdas it
  // hands to Custom capture by value, because they run long after the function has returned.
  auto batchBox = [&](QLayout *into, const char *name, const QString &caption,
                      StoredTypes::TBaseScriptOption member, bool inverted) {
    QCheckBox *box = NewCheck(into, name, caption);
    Bindings().Custom(
        [=] { box->setChecked(bool(script->StoredBatchOptions() & member) != inverted); },
        [=] {
          // One flag is changed in the set as it stands at that moment and the rest is left alone.
          // Options without a box here thus keep their values, unlike with BindExactSet, which
          // clears them, and the order in which these boxes are saved does not matter.
          StoredTypes::TBaseScriptOptions set = script->StoredBatchOptions();
          set.setFlag(member, box->isChecked() != inverted);
          script->SetStoredBatchOptions(set);
        });
  };
  // Here inverted is true: the flag says to skip erroneous statements, the box to abort on them.
  // With the flag set, true != true shows the box unticked; ticking it saves true != true, which
  // is false, and clears the flag.
  batchBox(layout, "chAbortOnError", QStringLiteral("A&bort script on error"),
           StoredTypes::bsoSkipErroneous, true);
  BoundCheck(layout, "chParseSQL", QStringLiteral("Show statements explorer"), script, "ParseSQL");
  BoundCheck(layout, "chMsgWhenDone", QStringLiteral("Show message when done"), script,
             "MsgWhenDone");
  BoundCheck(layout, "chExecuteSelScript", QStringLiteral("Execute se&lected text separately"),
             script, "ExecuteSelText");
  BoundCheck(layout, "chNotClearErrorsOnExecSelText",
             QStringLiteral("Don't clear error list on selected text execution"), script,
             "NotClearErrorsOnExecSelText");
  group = NewGroup(layout, "gbDatabaseOptions", QStringLiteral(" Database options "));
  BoundCheck(group->layout(), "chRegisterDatabases",
             QStringLiteral("Register newly created databases"), script, "RegisterDatabases");
  batchBox(group->layout(), "chAutoConnect",
           QStringLiteral("Connect automatically to just created database"),
           StoredTypes::bsoAutoConnect, false);
  group = NewGroup(layout, "gbTransactionOptions", QStringLiteral(" Transaction options "));
  batchBox(group->layout(), "chAutoStart",
           QStringLiteral("Start transaction automatically if needed"), StoredTypes::bsoAutostart,
           false);
  batchBox(group->layout(), "chRollbackOnAbort", QStringLiteral("&Rollback on abort"),
           StoredTypes::bsoRollbackOnError, false);
  batchBox(group->layout(), "chSkipUnknown", QStringLiteral("Skip unknown statements"),
           StoredTypes::bsoSkipUnknown, false);
  BoundCheck(layout, "chDisableCodeFeatures",
             QStringLiteral("Disable all code features in SQL Script"), script, "DisableLexer");

  // Query builder.
  TBaseQueryBuilderOptions *qb = tools->QueryBuilder();
  page =
      NewPage("tsQueryBuilder", QStringLiteral("Query Builder"), 4501, 507, 1111406, ocQueryBuilder);
  layout = PageLayout(page);
  group = NewGroup(layout, "gbQBGeneral", QStringLiteral(" General options "));
  // Saving sets the options to exactly the members ticked.
  BindExactSet<TQBOptions>(
      Bindings(), group->layout(),
      {{"chRowSelect", QStringLiteral("Select condition row"), qboRowSelect},
       {"chDragFieldName", QStringLiteral("Drag field name"), qboDragFieldName},
       {"chHideSelection", QStringLiteral("Hide selection when inactive"), qboHideSelection},
       {"chShowFieldTypes", QStringLiteral("Show field types"), qboShowFieldTypes}},
      [qb] { return qb->General(); }, [qb](TQBOptions v) { qb->SetGeneral(v); });
  BoundCheck(group->layout(), "cbSelectOnly", QStringLiteral("Allow SELECT queries only"), qb,
             "OnlySelect");
  BoundCheck(group->layout(), "cbUnionAllByDef", QStringLiteral("Union all by default"), qb,
             "UnionAllByDefault");
  group = NewGroup(layout, "gbVisibleTabs", QStringLiteral(" Visible tabs "));
  BindExactSet<TQBVisibleTabs>(
      Bindings(), group->layout(),
      {{"chCriterions", QStringLiteral("Criteria"), qbtCriterions},
       {"chSelection", QStringLiteral("Selection"), qbtSelection},
       {"chGroupCriterions", QStringLiteral("Group criteria"), qbtGroupCriterions},
       {"chSorting", QStringLiteral("Sorting"), qbtSorting}},
      [qb] { return qb->Tabs(); }, [qb](TQBVisibleTabs v) { qb->SetTabs(v); });
  group = NewGroup(layout, "gbScriptFormat", QStringLiteral(" Script format "));
  // Both format boxes below share these captions and are bound by position, so "Uppercase" is
  // stored as the second value whichever box it is chosen in. Adding a caption in the middle would
  // shift the meaning of the values after it.
  const QStringList formats = {QStringLiteral("As is"), QStringLiteral("Uppercase"),
                               QStringLiteral("Lowercase"), QStringLiteral("First upper")};
  QComboBox *cbKeywords = NewCombo("cbKeywordsFormat", formats);
  AddRow(group->layout(), QStringLiteral("Keywords format"), cbKeywords);
  Bindings().Index(cbKeywords, qb->ScriptFormat(), "KeywordsFormat");
  QComboBox *cbFunctions = NewCombo("cbFunctionsFormat", formats);
  AddRow(group->layout(), QStringLiteral("Functions format"), cbFunctions);
  Bindings().Index(cbFunctions, qb->ScriptFormat(), "FunctionsFormat");

  page = NewPage("tsQBColors", QStringLiteral("Style && Color Palette"), 4502, 840, 1111407,
                 ocQBColors);
  layout = PageLayout(page);
  group = NewGroup(layout, "gbQBStyle", QStringLiteral(" Style "));
  QComboBox *cbButton =
      NewCombo("cbConditionButton",
               {QStringLiteral("3D-look"), QStringLiteral("Flat"), QStringLiteral("Raised")});
  AddRow(group->layout(), QStringLiteral("Condition button style"), cbButton);
  Bindings().Index(cbButton, qb->Style(), "ButtonStyle");
  QComboBox *cbBorder =
      NewCombo("cbObjectBorderKind", {QStringLiteral("Bump"), QStringLiteral("Etched"),
                                      QStringLiteral("Raised"), QStringLiteral("Sunken")});
  AddRow(group->layout(), QStringLiteral("Object border kind"), cbBorder);
  Bindings().Index(cbBorder, qb->Style()->ObjectStyle(), "BorderKind");
  BoundCheck(group->layout(), "chFlatObjects", QStringLiteral("Flat objects"),
             qb->Style()->ObjectStyle(), "Flat");
  BoundCheck(group->layout(), "chFlatObjectButtons", QStringLiteral("Flat object's buttons"),
             qb->Style()->ObjectStyle(), "FlatButtons");
  QCheckBox *cbXPTables =
      NewCheck(group->layout(), "cbXPTablesStyle", QStringLiteral("Windows style of tables"));
  // A style with two values is shown as one box. Anything but qtsXPStyle loads as unticked, and an
  // unticked box saves qtsStandard.
  Bindings().Custom(
      [=] { cbXPTables->setChecked(qb->Style()->TableStyle() == qtsXPStyle); },
      [=] { qb->Style()->SetTableStyle(cbXPTables->isChecked() ? qtsXPStyle : qtsStandard); });
  BoundCheck(group->layout(), "cbShowIcons", QStringLiteral("Show icons on tabs"), qb, "UseIcons");
  group = NewGroup(layout, "gbQBColors", QStringLiteral(" Color palette "));
  auto *palette = new QGridLayout;
  int swatch = 0;
  for (const auto &[caption, name, color] : QBSwatches) {
    // The names come from the QBSwatches table. LoadQBColors and SaveQBColors go through the same
    // table to find the buttons again, so a new colour needs a row there and nothing here. The
    // label's name swaps the prefix: pxField gives laField.
    auto *button = new TColorButton(name);
    auto *label = new QLabel(QString::fromLatin1(caption));
    label->setObjectName(QStringLiteral("la") + button->objectName().mid(2));
    label->setBuddy(button);
    button->setToolTip(label->text());
    // Lays the swatches out two to a row, with label and button side by side. Swatch 5, counting
    // from 0, goes to row 5 / 2 = 2; its label takes column (5 % 2) * 2 = 2 and its button column
    // 3. An even number lands in columns 0 and 1.
    palette->addWidget(label, swatch / 2, (swatch % 2) * 2);
    palette->addWidget(button, swatch / 2, (swatch % 2) * 2 + 1);
    ++swatch;
  }
  qobject_cast<QVBoxLayout *>(group->layout())->addLayout(palette);
  auto *laNote = new QLabel(QStringLiteral(
      "Note: If the option 'Windows style of tables' is turned on, values of the options marked "
      "with the asterisk (*) symbol are ignored."));
  laNote->setObjectName(QStringLiteral("laQBColorsNote"));
  laNote->setWordWrap(true);
  group->layout()->addWidget(laNote);
  // Written into the working copy's theme when the dialog saves its pages.
  Bindings().Custom([this] { LoadQBColors(); }, [this] { SaveQBColors(); });

  // The designer's defaults for new diagram pages: the frame writes into the
  // working copy and its theme at once.
  page = NewPage("tsVisualDD", QStringLiteral("Visual Database Designer"), 4600, 516, 1111408,
                 ocVisualDD);
  FfrmVDBDOptions = CreateFrame<TVDBDOptionsFrame>(page);
  PageLayout(page)->addWidget(FfrmVDBDOptions, 1);
  // The same load also runs from ThemeChanged, because the frame edits the visual settings
  // together with the designer colours of the active theme.
  Bindings().Custom([this] { LoadVDBDOptions(); }, [] {});

  // Print metadata and data export.
  page = NewPage("tsPrintMetadata", QStringLiteral("Print Metadata"), 4700, 513, 1111410,
                 ocPrintMetadata);
  group = NewGroup(PageLayout(page), "raPaperSize", QStringLiteral(" Default paper size "));
  // The buttons are created inside a braced list, which C++ evaluates from left to right. Their
  // order on the page and their order in the binding are therefore the same.
  Bindings().Radios(
      {NewRadio(group->layout(), "raPaperSizeA4", QStringLiteral("A4 (210 x 297 mm)")),
       NewRadio(group->layout(), "raPaperSizeLetter", QStringLiteral("Letter (8 1/2 x 11 '')"))},
      s->Reports(), "PaperSize");

  page = NewPage("tsDependencies", QStringLiteral("Dependencies"), 4800, 0, 0, ocDependencies);
  layout = PageLayout(page);
  BoundCheck(layout, "chExpandDependencies", QStringLiteral("Automatically expand dependencies"),
             tools, "ExpandDepends");
  BoundCheck(layout, "chHideEmptyDpndObjCats",
             QStringLiteral("Don't show empty object categories in dependencies"), tools,
             "ShowEmptyDependencyCategories", true);
  BoundCheck(layout, "chShowSubObjects", QStringLiteral("Show subobjects in dependencies"), tools,
             "ShowSubObjectsInDepTree");
  BoundCheck(layout, "chRootInView",
             QStringLiteral("Scroll current object into visible area of Dependency Tree"), tools,
             "DepTreeRootInView");
  BoundSpin(layout, "edHistItemNumInDepTree",
            QStringLiteral("Max number of history items in Dependency Tree"), 0, 1000000000, tools,
            "HistItemNumInDepTree");

  page = NewPage("tsDataExport", QStringLiteral("Data Export"), 4802, 51, 1111411, ocDataExport);
  layout = PageLayout(page);
  group = NewGroup(layout, "frmDataFormats", QStringLiteral(" Data formats "));
  // Each row gives an edit's name, its label and the DataExport property it is bound to. One more
  // format takes a row here and a property of that name in the settings class.
  const QList<std::tuple<const char *, QString, const char *>> exportFormats = {
      {"edIntegerFormat", QStringLiteral("Integer format"), "IntegerFormat"},
      {"edFloatFormat", QStringLiteral("Float format"), "FloatFormat"},
      {"edDateFormat", QStringLiteral("Date format"), "DateFormat"},
      {"edTimeFormat", QStringLiteral("Time format"), "TimeFormat"},
      {"edDateTimeFormat", QStringLiteral("DateTime format"), "DateTimeFormat"},
      {"edCurrencyFormat", QStringLiteral("Currency format"), "CurrencyFormat"},
      {"edBooleanFalse", QStringLiteral("Boolean False"), "BooleanFalse"},
      {"edBooleanTrue", QStringLiteral("Boolean True"), "BooleanTrue"},
      {"edNullString", QStringLiteral("Null string"), "NullString"}};
  auto *formatGrid = new QGridLayout;
  int row = 0;
  for (const auto &[name, caption, property] : exportFormats) {
    QLineEdit *edit = NewEdit(name);
    formatGrid->addWidget(BuddyLabel(caption, edit), row, 0);
    // The row number goes up here, in the second of the two calls, so that the label above and its
    // edit share a row.
    formatGrid->addWidget(edit, row++, 1);
    Bindings().Text(edit, s->DataExport(), property);
  }
  qobject_cast<QVBoxLayout *>(group->layout())->addLayout(formatGrid);
  BoundCheck(layout, "chDEAutoSaveFormat", QStringLiteral("Auto save format strings"),
             s->DataExport(), "AutoSaveFormat");

  page = NewPage("tsProjects", QStringLiteral("Projects"), 4750, 0, 0, ocProjects);
  QLineEdit *edProjectsDir = NewEdit("edProjectsDir");
  AddRow(PageLayout(page), QStringLiteral("Default directory for &Projects"), edProjectsDir);
  Bindings().Text(edProjectsDir, tools->Project(), "ProjectDir");
}

// --- grid pages --------------------------------------------------------------------

void TfmBaseOptions::CreateGridPages() {
  TBaseAppSettings *s = FTmpSettings;
  TBaseGridOptions *grid = s->Grid();

  TTabSheet *page = NewPage("tsGrids", QStringLiteral("Grid"), 6001, 848, 11116, ocGrid);
  QVBoxLayout *layout = PageLayout(page);
  QGroupBox *group = NewGroup(layout, "gbGridGeneral", QStringLiteral(" General options "));
  BoundCheck(group->layout(), "chImmediateEditor", QStringLiteral("Show editor immediately"), grid,
             "ImmediateEditor");
  BoundCheck(group->layout(), "chAutoSearch", QStringLiteral("Enable auto-search in grid"), grid,
             "AutoSearch");
  BoundCheck(group->layout(), "chAlwaysShowEditor", QStringLiteral("Always show editor"), grid,
             "AlwaysShowEditor");
  QCheckBox *chAutoHeight = BoundCheck(group->layout(), "chCellAutoHeight",
                                       QStringLiteral("Cell auto-height"), grid, "CellAutoHeight");
  BoundSpin(group->layout(), "edCellTextMaxLineCount", QStringLiteral("Cell max line count"), 1,
            1000, grid, "CellTextMaxLineCount");
  BoundCheck(group->layout(), "chColumnAutoWidth", QStringLiteral("Column auto-width"), grid,
             "ColumnAutoWidth");
  BoundCheck(group->layout(), "chStripy", QStringLiteral("Striped &grids"), grid, "StripyGrid");
  connect(chAutoHeight, &QCheckBox::toggled, this, [this] { UpdateEnabledStates(); });
  group = NewGroup(layout, "gbGridLayout", QStringLiteral(" Grid layout preference "));
  QRadioButton *rbSave =
      NewRadio(group->layout(), "rbSaveLayout", QStringLiteral("Save and restore layout"));
  QRadioButton *rbAuto =
      NewRadio(group->layout(), "rbAutoWidth", QStringLiteral("Autofit column widths"));
  BoundCheck(group->layout(), "chRestoreSort", QStringLiteral("Restore sorting (except SQL sort)"),
             grid, "DontRestoreSorting", true);
  // One pair of buttons drives two settings. Loading looks at SaveGridView alone, and saving
  // writes FitWidths as its opposite. Stored values that are both off therefore show as "Autofit
  // column widths", and a save turns FitWidths on.
  Bindings().Custom([=] { (grid->SaveGridView() ? rbSave : rbAuto)->setChecked(true); },
                    [=] {
                      grid->SetSaveGridView(rbSave->isChecked());
                      grid->SetFitWidths(rbAuto->isChecked());
                    });
  connect(rbSave, &QRadioButton::toggled, this, [this] { UpdateEnabledStates(); });
  auto *levels = new QHBoxLayout;
  layout->addLayout(levels);
  // The check boxes of the two levels are generated, four for each. Names are put together from
  // the parts: "Root" and "GroupByBox" give the box chRootGroupByBox and the property
  // RootGroupByBox. A search for such a full name does not find this place, so keep the parts in
  // step with the settings class.
  for (const char *level : {"Root", "Detail"}) {
    const QString prefix = QString::fromLatin1(level);
    auto *box = new QGroupBox(QStringLiteral(" %1 level options ").arg(prefix));
    box->setObjectName(QStringLiteral("gb%1Level").arg(prefix));
    auto *boxLayout = new QVBoxLayout(box);
    levels->addWidget(box);
    const QList<QPair<QString, QString>> items = {
        {QStringLiteral("GroupByBox"), QStringLiteral("Show \"Group By\" box")},
        {QStringLiteral("Indicator"), QStringLiteral("Show indicator")},
        {QStringLiteral("Navigator"), QStringLiteral("Show navigator")},
        {QStringLiteral("NewItemRow"), QStringLiteral("Show \"New Item Row\"")}};
    for (const auto &[suffix, caption] : items) {
      const QByteArray name = ("ch" + prefix + suffix).toLatin1();
      const QByteArray property = (prefix + suffix).toLatin1();
      BoundCheck(boxLayout, name.constData(), caption, grid, property.constData());
    }
  }
  BoundCheck(layout, "chHideDetailTabsForOne", QStringLiteral("Hide tabs for single detail"), grid,
             "HideDetailTabsForOne");
  group = NewGroup(layout, "gbSelection", QStringLiteral(" Selection "));
  Bindings().Radios({NewRadio(group->layout(), "rbSelRows", QStringLiteral("Row selection")),
                     NewRadio(group->layout(), "rbSelCells", QStringLiteral("Cell selection"))},
                    grid, "CellSelect");
  BoundCheck(group->layout(), "chRowMultiSelect", QStringLiteral("Row/cell multi-selection"), grid,
             "RowMultiSelect");

  // Data options.
  page = NewPage("tsGridDataOptions", QStringLiteral("Data Options"), 6100, 849, 1111601,
                 ocGridDataOptions);
  layout = PageLayout(page);
  group = NewGroup(layout, "gbDataAdvanced", QStringLiteral(" Advanced "));
  BoundSpin(group->layout(), "edSwitchToGridModeRecs",
            QStringLiteral("Load visible rows mode if records more than *"), 1, INT_MAX, grid,
            "SwitchToGridModeRecs");
  // The caption is the opposite of SharedConnection: ticked means separate connections. The two
  // connections made below depend on that, since asynchronous execution is offered with separate
  // connections and not with a shared one.
  QCheckBox *chShared =
      BoundCheck(group->layout(), "chSharedConnection",
                 QStringLiteral("Use separate connections for each data view within a database *"),
                 grid, "SharedConnection", true);
  BoundSpin(group->layout(), "edStrFldWidth", QStringLiteral("String fields width (chars)"), 0,
            5000, grid, "StrFldsWidth");
  BoundCheck(group->layout(), "chSQLSort",
             QStringLiteral("Perform data sorting on client in data view *"), grid, "SQLSort",
             true);
  BoundCheck(group->layout(), "cbSQLFilter",
             QStringLiteral("Perform data filtration on client in data view *"), grid, "SQLFilter",
             true);
  QCheckBox *chAsync =
      BoundCheck(group->layout(), "chAsyncExecution",
                 QStringLiteral("Asynchronous query execution"), grid, "AsyncQueryExecution");
  // Has to be added after the binding of chAsync, because it corrects what that one has just
  // loaded: with a shared connection the box is cleared and disabled whatever the stored value
  // says. There is no save step, as chAsync's own binding stores the result.
  Bindings().Custom(
      [=] {
        if (grid->SharedConnection()) {
          chAsync->setEnabled(false);
          chAsync->setChecked(false);
        }
      },
      nullptr);
  // This is clicked on purpose and not toggled. Loading changes the box as well, and toggled would
  // then tick chAsync by itself and lose a stored "off". With clicked, the asynchronous option
  // follows when the user makes the choice; on is the new state of the box.
  connect(chShared, &QCheckBox::clicked, this, [=](bool on) {
    chAsync->setEnabled(on);
    chAsync->setChecked(on);
  });
  group = NewGroup(layout, "gbLimitOptions",
                   QStringLiteral(" Limit options in table and view editors "));
  QRadioButton *raLimited = nullptr;
  {
    QRadioButton *raAll = NewRadio(group->layout(), "raSelectAll",
                                   QStringLiteral("Select all records from a table *"));
    raLimited = new QRadioButton(QStringLiteral("Select only"));
    raLimited->setObjectName(QStringLiteral("raSelectLimited"));
    // The order of the list, not that on the page, gives the value. raAll is created first and
    // stands on top, but raLimited comes first here, so that it stands for SelectAll being off.
    Bindings().Radios({raLimited, raAll}, grid, "SelectAll");
    QSpinBox *edLimit = NewSpin("edLimit", 1, INT_MAX);
    auto *laLimit = new QLabel(QStringLiteral("records *"));
    laLimit->setObjectName(QStringLiteral("laLimit"));
    AddControls(group->layout(), {raLimited, edLimit, laLimit});
    Bindings().Spin(edLimit, grid, "LimitRecords");
    connect(raLimited, &QRadioButton::toggled, this, [this] { UpdateEnabledStates(); });
  }
  group = NewGroup(layout, "rgDefGridMode", QStringLiteral(" Default grid mode "));
  QRadioButton *rbAllRows =
      NewRadio(group->layout(), "rgDefGridModeItem0", QStringLiteral("Load all rows *"));
  QRadioButton *rbVisibleRows =
      NewRadio(group->layout(), "rgDefGridModeItem1", QStringLiteral("Load visible rows *"));
  Bindings().Custom(
      [=] { (grid->LoadAllRowsMode() ? rbAllRows : rbVisibleRows)->setChecked(true); },
      [=] { grid->SetLoadAllRowsMode(!rbVisibleRows->isChecked()); });
  group =
      NewGroup(layout, "gbRecordsCount", QStringLiteral(" Default records count retrieving mode"));
  QRadioButton *rbNever =
      NewRadio(group->layout(), "rbNeverGetCount", QStringLiteral("Never retrieve"));
  QRadioButton *rbAlways =
      NewRadio(group->layout(), "rbAlwaysGetCount", QStringLiteral("Always retrieve"));
  QRadioButton *rbSometimes =
      NewRadio(group->layout(), "rbSometimes", QStringLiteral("Retrieve for quick queries"));
  // The range also acts on loading: a stored latency of 5 is shown as 10, the lower limit, and the
  // next save stores 10.
  QSpinBox *seLatency = NewSpin("seQuickQueryLatency", 10, 100000);
  seLatency->setSingleStep(10);
  seLatency->setSuffix(QStringLiteral(" msec"));
  AddRow(group->layout(), QStringLiteral("Quick query latency"), seLatency);
  Bindings().Custom(
      [=] {
        switch (grid->GetRecordsCountMode()) {
        case grcNever:
          rbNever->setChecked(true);
          break;
        case grcAlways:
          rbAlways->setChecked(true);
          break;
        // The default branch takes grcSometimes and also a value that matches no button, so that
        // one of the three is ticked after loading.
        default:
          rbSometimes->setChecked(true);
        }
        seLatency->setValue(int(grid->QuickQueryLatency()));
      },
      [=] {
        grid->SetGetRecordsCountMode(rbNever->isChecked()    ? grcNever
                                     : rbAlways->isChecked() ? grcAlways
                                                             : grcSometimes);
        // The latency is stored whichever mode is chosen, so a value set for quick queries is
        // still there when the user comes back to that mode.
        grid->SetQuickQueryLatency(uint(seLatency->value()));
      });
  for (QRadioButton *button : {rbNever, rbAlways, rbSometimes})
    connect(button, &QRadioButton::toggled, this, [this] { UpdateEnabledStates(); });
  auto *note = new QLabel(QStringLiteral(
      "Note: Changing the options marked with the asterisk (*) symbol does not influence the way "
      "data are viewed in currently opened windows. These options are used as default values for "
      "Data Options parameters for newly registered databases. To change the options for "
      "registered databases please use Database Registration Info dialog."));
  note->setObjectName(QStringLiteral("laDataOptionsNote"));
  note->setWordWrap(true);
  layout->addWidget(note);

  // Print data.
  page =
      NewPage("tsGridPrintData", QStringLiteral("Print Data"), 6200, 852, 1111602, ocGridPrintData);
  group = NewGroup(PageLayout(page), "gbPrintData",
                   QStringLiteral(" Save/restore following print data properties "));
  const QStringList printParts = {QStringLiteral("Card view representation"),
                                  QStringLiteral("Detail view representation"),
                                  QStringLiteral("Expanding"),
                                  QStringLiteral("Formatting"),
                                  QStringLiteral("Level options"),
                                  QStringLiteral("\"On every page\" options"),
                                  QStringLiteral("Pagination"),
                                  QStringLiteral("Preview options"),
                                  QStringLiteral("Image options (refinements)"),
                                  QStringLiteral("Selection options"),
                                  QStringLiteral("Report size options"),
                                  QStringLiteral("Showing grid elements"),
                                  QStringLiteral("Page number format"),
                                  QStringLiteral("Page settings"),
                                  QStringLiteral("Report title")};
  QList<QCheckBox *> printBoxes;
  // The position in printParts is the bit in the stored set, while the object name counts from 1.
  // "Formatting" is at index 3, so its box is chPrnSave4 and its flag 1 << 3 = 8. The last of the
  // 15 parts, "Report title", is 1 << 14 = 16384. Reordering the captions would attach them to
  // other flags.
  for (int i = 0; i < printParts.size(); ++i) {
    QCheckBox *box = NewCheck(group->layout(), "", printParts[i]);
    box->setObjectName(QStringLiteral("chPrnSave%1").arg(i + 1));
    printBoxes.append(box);
  }
  Bindings().Custom(
      [=] {
        const TPrintDataOptions saved = s->Reports()->SavedPrintDataOpts();
        for (int i = 0; i < printBoxes.size(); ++i)
          printBoxes[i]->setChecked(saved.testFlag(TPrintDataOption(1 << i)));
      },
      [=] {
        // Starts empty, so a flag for which there is no box is dropped by a save.
        TPrintDataOptions saved;
        for (int i = 0; i < printBoxes.size(); ++i)
          if (printBoxes[i]->isChecked())
            saved |= TPrintDataOption(1 << i);
        s->Reports()->SetSavedPrintDataOpts(saved);
      });

  // Colours and formats.
  page = NewPage("tsGridFormats", QStringLiteral("Color && Formats"), 6300, 840, 1111603,
                 ocGridFormats);
  layout = PageLayout(page);
  group = NewGroup(layout, "gbDisplayFormats", QStringLiteral(" Display formats "));
  // Each row ties a box to the property with the chosen format and to the list of formats offered.
  // The list pointers belong to the grid settings of the working copy, and the load functions
  // below read through them later, so these lists must not be replaced while the dialog is open.
  const QList<std::tuple<const char *, QString, const char *, TStrings *>> masks = {
      {"cbIntMask", QStringLiteral("Integer fields"), "IntFormat", grid->IntFormats()},
      {"cbFltMask", QStringLiteral("Float fields"), "FloatFormat", grid->FloatFormats()},
      {"cbDateTimeMask", QStringLiteral("Datetime fields"), "DateTimeFormat",
       grid->DateTimeFormats()},
      {"cbDateMask", QStringLiteral("Date fields"), "DateFormat", grid->DateFormats()},
      {"cbTimeMask", QStringLiteral("Time fields"), "TimeFormat", grid->TimeFormats()}};
  auto *maskGrid = new QGridLayout;
  int row = 0;
  for (const auto &[name, caption, property, list] : masks) {
    QComboBox *box = NewCombo(name, {});
    box->setEditable(true);
    maskGrid->addWidget(BuddyLabel(caption, box), row, 0);
    maskGrid->addWidget(box, row++, 1);
    // The stored text has to be set last. Clearing the box empties its edit, and the first item
    // added to an empty box becomes the current one and fills the edit with its text. setEditText
    // then shows a format that need not be in the list. Saving stores the text alone and adds
    // nothing to the list.
    Bindings().Custom(
        [=, list = list, property = property] {
          box->clear();
          for (int i = 0; i < list->Count(); ++i)
            box->addItem(list->Strings(i));
          box->setEditText(TOptionBindings::Read(grid, property).toString());
        },
        [=, property = property] { TOptionBindings::Write(grid, property, box->currentText()); });
  }
  qobject_cast<QVBoxLayout *>(group->layout())->addLayout(maskGrid);
  group = NewGroup(layout, "gbColors", QStringLiteral(" Colors "));
  auto *colorGrid = new QGridLayout;
  const QList<QPair<const char *, QString>> colors = {{"cbGridColor", QStringLiteral("Grid")},
                                                      {"cbRowColor", QStringLiteral("Row")},
                                                      {"cbStripyColor", QStringLiteral("Strip")}};
  row = 0;
  for (const auto &[name, caption] : colors) {
    auto *button = new TColorButton(name);
    // A change of one grid colour goes into the working copy's theme at once, unlike the query
    // builder swatches, which are written when the pages are saved. SaveGridColors reads all four
    // colour buttons, the NULL colour created further down included, so keep the four on this page
    // together.
    button->OnChange = [this] { SaveGridColors(); };
    colorGrid->addWidget(BuddyLabel(caption, button), row, 0);
    colorGrid->addWidget(button, row++, 1);
  }
  colorGrid->setColumnStretch(2, 1);
  qobject_cast<QVBoxLayout *>(group->layout())->addLayout(colorGrid);
  group = NewGroup(layout, "gbNullValues", QStringLiteral(" NULL values "));
  QLineEdit *edNullText = NewEdit("edNullText");
  AddRow(group->layout(), QStringLiteral("Text"), edNullText);
  Bindings().Text(edNullText, grid, "NullText");
  auto *cbNullColor = new TColorButton("cbNullColor");
  cbNullColor->OnChange = [this] { SaveGridColors(); };
  AddRow(group->layout(), QStringLiteral("Font color"), cbNullColor);

  // Advanced.
  page = NewPage("tsGridAdvanced", QStringLiteral("Advanced"), 6400, 850, 1111604, ocGridAdvanced);
  layout = PageLayout(page);
  group = NewGroup(layout, "rgShowEditButtons", QStringLiteral(" Show cell buttons "));
  Bindings().Radios(
      {NewRadio(group->layout(), "rgShowEditButtonsItem0",
                QStringLiteral("On cell editor activation")),
       NewRadio(group->layout(), "rgShowEditButtonsItem1", QStringLiteral("For focused record")),
       NewRadio(group->layout(), "rgShowEditButtonsItem2", QStringLiteral("Always"))},
      grid, "ShowEditButtons");
  group = NewGroup(layout, "gbGridLines", QStringLiteral(" Grid lines "));
  QCheckBox *chHorz = NewCheck(group->layout(), "chHorzLines", QStringLiteral("Horizontal"));
  QCheckBox *chVert = NewCheck(group->layout(), "chVertLines", QStringLiteral("Vertical"));
  Bindings().Custom(
      [=] {
        const TcxGridLines lines = grid->GridLines();
        chHorz->setChecked(lines == glBoth || lines == glHorizontal);
        chVert->setChecked(lines == glBoth || lines == glVertical);
      },
      [=] {
        // Two boxes cover the four values. Horizontal alone gives glHorizontal, both give glBoth
        // and neither gives glNone, which is exactly what the load above takes apart again.
        grid->SetGridLines(chHorz->isChecked() ? (chVert->isChecked() ? glBoth : glHorizontal)
                                               : (chVert->isChecked() ? glVertical : glNone));
      });
  group = NewGroup(layout, "rgCardLayoutDirection", QStringLiteral(" Card layout direction "));
  Bindings().Radios(
      {NewRadio(group->layout(), "rgCardLayoutDirectionItem0", QStringLiteral("Horizontal")),
       NewRadio(group->layout(), "rgCardLayoutDirectionItem1", QStringLiteral("Vertical"))},
      grid, "CardLayoutDirection");
  group = NewGroup(layout, "gbAdvancedOptions", QStringLiteral(" Advanced options "));
  BoundCheck(group->layout(), "chGridCellHints", QStringLiteral("Cell hints for clipped text"),
             grid, "GridCellHints");
  // The options the grids cannot follow keep their stored value but cannot
  // be changed; the hint says what the grids do instead.
  BoundCheck(group->layout(), "chFocusCellOnCycle", QStringLiteral("Focus cell on cycle"), grid,
             "FocusCellOnCycle");
  BoundCheck(group->layout(), "chFocusFirstCellOnNewRecord",
             QStringLiteral("Focus first cell on new record"), grid, "FocusFirstCellOnNewRecord");
  BoundCheck(group->layout(), "chGoToNextCellOnEnter",
             QStringLiteral("Next cell on pressing Enter"), grid, "GoToNextCellOnEnter");
  BoundCheck(group->layout(), "chShowNavigatorHints", QStringLiteral("Show navigator hints"), grid,
             "ShowNavigatorHints");
  QCheckBox *chColumnMRUItemsList =
      BoundCheck(group->layout(), "chColumnMRUItemsList",
                 QStringLiteral("MRU list in column filter"), grid, "ColumnMRUItemsList");
  chColumnMRUItemsList->setEnabled(false);
  chColumnMRUItemsList->setToolTip(QStringLiteral(
      "A column's filter lists the values of the rows read; it keeps no list of recent choices"));
  BoundSpin(group->layout(), "edCardWidth", QStringLiteral("Card width"), 50, 3000, grid,
            "CardWidth");
  group = NewGroup(layout, "rgSubLevelTabPos", QStringLiteral(" Detail tabs position "));
  QRadioButton *rbTop = NewRadio(group->layout(), "rgSubLevelTabPosItem0", QStringLiteral("Top"));
  QRadioButton *rbLeft = NewRadio(group->layout(), "rgSubLevelTabPosItem1", QStringLiteral("Left"));
  Bindings().Custom([=] { (grid->DetailTabsOnTop() ? rbTop : rbLeft)->setChecked(true); },
                    [=] { grid->SetDetailTabsOnTop(!rbLeft->isChecked()); });
  group = NewGroup(layout, "gbFormView", QStringLiteral(" Form view "));
  QCheckBox *chBigMemo = BoundCheck(group->layout(), "chBigMemo",
                                    QStringLiteral("Large memo editor"), grid, "FVBigMemo");
  BoundSpin(group->layout(), "edMemoLines", QStringLiteral("Number of lines"), 2, 1000, grid,
            "FVMemoLines");
  BoundCheck(group->layout(), "chFormColMemoWordWrap", QStringLiteral("Word wrap in memo editor"),
             grid, "FormColMemoWordWrap");
  BoundCheck(group->layout(), "chFormColStringWordWrap",
             QStringLiteral("Word wrap in string editor"), grid, "FormColStringWordWrap");
  connect(chBigMemo, &QCheckBox::toggled, this, [this] { UpdateEnabledStates(); });

  // Column options.
  page =
      NewPage("tsGridColumns", QStringLiteral("Column Options"), 6502, 851, 1111605, ocGridColumns);
  layout = PageLayout(page);
  group = NewGroup(layout, "gbCommonOptions", QStringLiteral(" Common options "));
  BoundCheck(group->layout(), "chGridColAutoSelect", QStringLiteral("Auto-select text"), grid,
             "GridColAutoSelect");
  // A grid cannot follow it either (see the Advanced page).
  QCheckBox *chGridColHideSelection =
      BoundCheck(group->layout(), "chGridColHideSelection",
                 QStringLiteral("Hide selection on losing focus"), grid, "GridColHideSelection");
  chGridColHideSelection->setEnabled(false);
  chGridColHideSelection->setToolTip(
      QStringLiteral("A cell's editor closes when it loses the focus, and its selection with it"));
  group = NewGroup(layout, "gbMemoOptions", QStringLiteral(" Memo editor options "));
  BoundCheck(group->layout(), "chGridColMemoWantReturns",
             QStringLiteral("Inserting Return characters"), grid, "GridColMemoWantReturns");
  BoundCheck(group->layout(), "chGridColMemoWantTabs", QStringLiteral("Inserting Tab characters"),
             grid, "GridColMemoWantTabs");
  BoundCheck(group->layout(), "chGridColMemoWordWrap", QStringLiteral("Word wrap in grid"), grid,
             "GridColMemoWordWrap");
  BoundCheck(group->layout(), "chPopupTextEdit", QStringLiteral("Popup memo editors"), grid,
             "ShowTextFields", true);
  group = NewGroup(layout, "gbSpinOptions", QStringLiteral(" Spin editor options "));
  QSpinBox *edInc = NewSpin("edGridColSpinInc", 1, 1000);
  AddRow(group->layout(), QStringLiteral("Increment"), edInc);
  QSpinBox *edLargeInc = NewSpin("edGridColSpinLargeInc", 1, 10000);
  AddRow(group->layout(), QStringLiteral("Large increment"), edLargeInc);
  Bindings().Custom(
      [=] {
        // The ranges of the boxes bound what is loaded: a stored increment of 0 shows as 1, and
        // that is what the next save writes.
        edInc->setValue(int(grid->GridColSpinInc()));
        edLargeInc->setValue(int(grid->GridColSpinLargeInc()));
      },
      [=] {
        grid->SetGridColSpinInc(edInc->value());
        grid->SetGridColSpinLargeInc(edLargeInc->value());
      });
  BoundCheck(group->layout(), "chUseCtrlInc",
             QStringLiteral("Use Ctrl+Up instead of Up to increase value"), grid, "UseCtrlInc");
  BoundCheck(group->layout(), "chGridColSpinFastButtons",
             QStringLiteral("Show large increment buttons"), grid, "GridColSpinFastButtons");
  group =
      NewGroup(layout, "rgGridColSpinButtonPos", QStringLiteral(" Spin editor buttons' position "));
  // Item order differs from the enumeration's.
  const QList<QPair<QRadioButton *, TcxSpinEditButtonsPosition>> positions = {
      {NewRadio(group->layout(), "rgGridColSpinButtonPosItem0", QStringLiteral("Vertical")),
       sbpVert},
      {NewRadio(group->layout(), "rgGridColSpinButtonPosItem1",
                QStringLiteral("Horizontal / left and right")),
       sbpHorzLeftRight},
      {NewRadio(group->layout(), "rgGridColSpinButtonPosItem2",
                QStringLiteral("Horizontal / right")),
       sbpHorzRight}};
  Bindings().Custom(
      [=] {
        for (const auto &[button, position] : positions)
          if (grid->GridColSpinButtonPos() == position)
            button->setChecked(true);
      },
      [=] {
        for (const auto &[button, position] : positions)
          if (button->isChecked())
            grid->SetGridColSpinButtonPos(position);
      });
}

// Shows the grid colours of the working copy's active theme. If there is no active theme, or it is
// not a TManagerAppearanceTheme, the buttons keep the colours they have.
void TfmBaseOptions::LoadGridColors() {
  auto *theme =
      qobject_cast<TManagerAppearanceTheme *>(FTmpSettings->Appearance()->GetActiveTheme());
  if (!theme)
    return;
  // The former state is remembered and put back at the end, because the caller may already hold
  // the lock; simply clearing it would unlock the caller's loading too early. The lock makes
  // SaveGridColors return at once, so that setting the buttons one by one cannot write a
  // half-loaded mix back into the theme.
  const bool locked = FIsPropertiesChangeLocked;
  FIsPropertiesChangeLocked = true;
  TAppearanceGridOptions *colors = theme->DataGrid();
  const QList<QPair<const char *, QString>> boxes = {
      {"cbGridColor", colors->Color()},
      {"cbRowColor", colors->HighlightColor()},
      {"cbStripyColor", colors->StripedColor()},
      {"cbNullColor", colors->NullValuesFontColor()}};
  // The buttons are looked up as QToolButton and then cast without a check, so these names must
  // belong to TColorButton objects and nothing else. A button that does not exist is passed over.
  for (const auto &[name, text] : boxes)
    if (auto *button = findChild<QToolButton *>(QString::fromLatin1(name)))
      static_cast<TColorButton *>(button)->SetColor(RgbColorFromText(text));
  FIsPropertiesChangeLocked = locked;
}

// Writes all four grid colours into the working copy's active theme, whichever button has changed.
// The lock keeps it still while LoadGridColors sets the buttons.
void TfmBaseOptions::SaveGridColors() {
  if (FIsPropertiesChangeLocked)
    return;
  auto *theme =
      qobject_cast<TManagerAppearanceTheme *>(FTmpSettings->Appearance()->GetActiveTheme());
  if (!theme)
    return;
  // The theme holds colours as text, so the button's colour is converted on the way out, the
  // reverse of what LoadGridColors does. The pointer is used without a test: the four buttons must
  // exist before this method can run.
  auto color = [this](const char *name) {
    auto *button = findChild<QToolButton *>(QString::fromLatin1(name));
    return RgbColorText(static_cast<TColorButton *>(button)->Color());
  };
  TAppearanceGridOptions *colors = theme->DataGrid();
  colors->SetColor(color("cbGridColor"));
  colors->SetHighlightColor(color("cbRowColor"));
  colors->SetStripedColor(color("cbStripyColor"));
  colors->SetNullValuesFontColor(color("cbNullColor"));
}

// Brings the controls outside the appearance frame in line with a newly chosen theme. The three
// loads ask the working copy for its active theme, so the frame must have made the new theme
// active there before it calls OnThemeChange.
void TfmBaseOptions::ThemeChanged() {
  LoadGridColors();
  LoadQBColors();
  LoadVDBDOptions();
}

// Hands the designer frame its two targets: the visual settings and the designer part of the
// active theme. Without a usable theme the frame still gets the settings, with nullptr for the
// colours, whereas the two colour loaders return without doing anything.
void TfmBaseOptions::LoadVDBDOptions() {
  if (!FfrmVDBDOptions)
    return;
  auto *theme =
      qobject_cast<TManagerAppearanceTheme *>(FTmpSettings->Appearance()->GetActiveTheme());
  FfrmVDBDOptions->SetOptions(FTmpSettings->VisualDD(),
                              theme ? theme->VisualDBDesigner() : nullptr);
}

// Reads each colour by its property name from the QBSwatches table and sets the button named in
// the same row. No lock is taken as in LoadGridColors, since these swatches are given no OnChange
// that would save.
void TfmBaseOptions::LoadQBColors() {
  auto *theme =
      qobject_cast<TManagerAppearanceTheme *>(FTmpSettings->Appearance()->GetActiveTheme());
  if (!theme)
    return;
  for (const auto &[caption, name, color] : QBSwatches)
    if (auto *button = findChild<QToolButton *>(QString::fromLatin1(name)))
      static_cast<TColorButton *>(button)->SetColor(
          RgbColorFromText(TOptionBindings::Read(theme->QueryBuilder(), color).toString()));
}

// Writes the swatches into the theme that is active in the working copy at the time of saving. It
// uses the same table as LoadQBColors, so a row added there is loaded and saved without a change
// in either method.
void TfmBaseOptions::SaveQBColors() {
  auto *theme =
      qobject_cast<TManagerAppearanceTheme *>(FTmpSettings->Appearance()->GetActiveTheme());
  if (!theme)
    return;
  // The colours no swatch shows keep the theme's values.
  for (const auto &[caption, name, color] : QBSwatches)
    if (auto *button = findChild<QToolButton *>(QString::fromLatin1(name)))
      TOptionBindings::Write(theme->QueryBuilder(), color,
                             RgbColorText(static_cast<TColorButton *>(button)->Color()));
}

// Works out the enabled states of the dependent controls from the present state of the boxes and
// changes no values. It keeps nothing between calls, so the slots can call it after a change in
// whichever order they fire. Controls are found by object name, so a control renamed on its page
// must be renamed here too.
void TfmBaseOptions::UpdateEnabledStates() {
  EnableControl("chNotRestoreIfNoRefresh", IsChecked("chSaveDesktop"));
  EnableControl("chAlwaysSaveFavQueries", !IsChecked("chDontSaveSQLEditor"));
  const bool logging = IsChecked("chLogSQLEvents");
  EnableControl("edSQLLog", logging);
  EnableControl("buSQLLogBrowse", logging);
  EnableControl("chClearSQLLog", logging);
  // Both boxes count. chClearSQLLog may still be ticked while logging is off and it is disabled
  // itself, so its own state would not be enough to lock the limit.
  EnableControl("edSQLLogLimit", logging && IsChecked("chClearSQLLog"));
  EnableControl("edCellTextMaxLineCount", IsChecked("chCellAutoHeight"));
  EnableControl("chRestoreSort", IsChecked("rbSaveLayout"));
  EnableControl("edLimit", IsChecked("raSelectLimited"));
  // Asks for neither of the other two modes instead of for rbSometimes, so the latency can also be
  // edited while none of the three buttons is ticked.
  EnableControl("seQuickQueryLatency",
                !IsChecked("rbAlwaysGetCount") && !IsChecked("rbNeverGetCount"));
  EnableControl("edMemoLines", IsChecked("chBigMemo"));
  if (FtlAvailLangs) {
    QTreeWidgetItem *item = FtlAvailLangs->currentItem();
    // Row 0 is the built-in language, so a selection must lie below it. The slots behind the two
    // buttons make the same test themselves.
    EnableControl("buDelete", item && FtlAvailLangs->indexOfTopLevelItem(item) > 0);
    EnableControl("buEdit", item && FtlAvailLangs->indexOfTopLevelItem(item) > 0);
  }
  if (FtlGlobalShortcuts) {
    QTreeWidgetItem *item = FtlGlobalShortcuts->currentItem();
    // A heading has no parent and no key of its own, so the button is enabled for commands alone.
    EnableControl("buEditShortcut", item && item->parent());
  }
}
