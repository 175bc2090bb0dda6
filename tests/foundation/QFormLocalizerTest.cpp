/*
 * Checks that a localizer puts the texts of a language file into a window and gives the built-in
 * texts back. The source holds the languages and announces a change to the localizers attached to
 * it; index -1 stands for the built-in texts. A localizer notes the text it replaces, restores it
 * when the language changes or the source goes away, and looks up its keys in the section named
 * after the window. Property access goes through an accessor shared by the process: one for
 * widgets, or the plain meta-object view when none is set.
 */
#include "foundation/forms/QWidgetLocalizer.h"
#include "foundation/localization/QFormLocalizer.h"
#include "foundation/localization/QLanguageSource.h"
#include "foundation/localization/QLocalizeUtils.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {
// Creates the file or replaces its content. A failed ASSERT leaves this helper only, and the
// calling test runs on with the failure noted.
void WriteFile(const QString &name, const QByteArray &bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The section is named after the window. A key is component and property, and the window's own
// title has the bare property name. Several entries are there to be refused: an empty translation,
// one for an empty label, a password edit, a component that does not exist, and a fourth entry for
// a list of three. #13#10 between quoted parts stands for a line break within one entry.
const QByteArray kGermanForm = "\xEF\xBB\xBF[General Settings]\r\nLanguageName=Deutsch\r\n"
                               "[fmTest]\r\n"
                               "Caption=\"Testfenster\"\r\n"
                               "lbName.Caption=\"&Name:\"\r\n"
                               "btOK.Caption=\"\"\r\n"
                               "btOK.Hint=\"Bestätigen\"\r\n"
                               "aRun.Caption=\"&Ausführen\"\r\n"
                               "tbRun.Caption=\"Nicht benutzt\"\r\n"
                               "lbEmpty.Caption=\"Sollte leer bleiben\"\r\n"
                               "cbKind.Items=Tabelle,Sicht,Prozedur,Zuviel\r\n"
                               "tabs.Tabs=Allgemein,\"Zwei\"#13#10\"Zeilen\"\r\n"
                               "edName.Text=\"Übersetzt\"\r\n"
                               "edPassword.Text=\"leak\"\r\n"
                               "lbSecret.Caption=\"Geheim\"\r\n"
                               "frInner.lbInner.Caption=\"Innen\"\r\n"
                               "lbGone.Caption=\"Weg\"\r\n";

// A window with the usual widgets, built while the given source may already
// have a language active.
struct TestWindow {
  // The window owns the widgets, the action and the localizer through Qt's parent relation, so the
  // plain pointers below are valid as long as the window lives.
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QLabel *lbName, *lbEmpty, *lbSecret, *lbInner;
  QPushButton *btOK;
  QAction *aRun;
  QToolButton *tbRun;
  QComboBox *cbKind;
  QTabWidget *tabs;
  QLineEdit *edName, *edPassword;
  QWidget *frInner;
  TQFormLocalizer *localizer = nullptr;

  explicit TestWindow(TQCustomLanguageSource *source, TQSaveOptions options = 0,
                      QStringList excluded = {}) {
    window->setObjectName(QStringLiteral("fmTest"));
    window->setWindowTitle(QStringLiteral("Test window"));
    auto *layout = new QVBoxLayout(window.get());
    // Adding a widget to the layout makes it a child of the window. The object name matters as
    // much, because it is the first part of the key in the language file.
    auto add = [&](auto *w, const char *name) {
      w->setObjectName(QString::fromLatin1(name));
      layout->addWidget(w);
      return w;
    };
    lbName = add(new QLabel(QStringLiteral("&Name:")), "lbName");
    lbEmpty = add(new QLabel(), "lbEmpty");
    lbSecret = add(new QLabel(QStringLiteral("Secret")), "lbSecret");
    btOK = add(new QPushButton(QStringLiteral("OK")), "btOK");
    btOK->setToolTip(QStringLiteral("Confirm"));
    aRun = new QAction(QStringLiteral("&Run"), window.get());
    aRun->setObjectName(QStringLiteral("aRun"));
    tbRun = add(new QToolButton(), "tbRun");
    // The button now shows the text of its action, without the & that marks the shortcut letter,
    // so "&Run" appears as "Run".
    tbRun->setDefaultAction(aRun);
    cbKind = add(new QComboBox(), "cbKind");
    cbKind->addItems(
        {QStringLiteral("Table"), QStringLiteral("View"), QStringLiteral("Procedure")});
    tabs = add(new QTabWidget(), "tabs");
    tabs->addTab(new QWidget, QStringLiteral("General"));
    tabs->addTab(new QWidget, QStringLiteral("Second"));
    edName = add(new QLineEdit(QStringLiteral("typed")), "edName");
    edPassword = add(new QLineEdit(QStringLiteral("hunter2")), "edPassword");
    // This has to be set before the localizer gets its source, so that the edit counts as a
    // password edit when texts are first read.
    edPassword->setEchoMode(QLineEdit::Password);
    frInner = add(new QWidget(), "frInner");
    // Marks the widget as a part that localizes itself. Its inner label is left alone unless
    // soIncludeFrames is given.
    MarkAsFrame(frInner);
    lbInner = new QLabel(QStringLiteral("Inner"), frInner);
    lbInner->setObjectName(QStringLiteral("lbInner"));

    localizer = new TQFormLocalizer(window.get());
    localizer->SetPropNames({QStringLiteral("Caption"), QStringLiteral("Hint"),
                             QStringLiteral("Text"), QStringLiteral("Items"),
                             QStringLiteral("Tabs")});
    // Says that a caption or hint may come from the component's action. A component that shows its
    // action's text is then translated through the action and not by a key of its own.
    localizer->SetDependencies(
        {QStringLiteral("Caption=Action.Caption"), QStringLiteral("Hint=Action.Hint")});
    localizer->SetSaveOptions(options);
    localizer->SetExcluded(excluded);
    // Comes last, because a source with an active language translates the window at once. Names,
    // properties, dependencies, options and exclusions must all be in place by then.
    localizer->SetSource(source);
  }
};

// Gives each test a fresh folder with two language files and a source that knows both. The German
// one has index 0, and XX, which translates nothing but the title, has index 1.
class FormLocalizerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The accessor is shared by the process, so TearDown takes it away again. Two tests below
    // remove it earlier to work with plain objects.
    InstallWidgetPropertyAccessor();
    WriteFile(dir.filePath(QStringLiteral("de.lng")), kGermanForm);
    WriteFile(dir.filePath(QStringLiteral("xx.lng")), "[fmTest]\r\nCaption=\"XX\"\r\n");
    source.AddLanguage(QStringLiteral("Deutsch"), dir.filePath(QStringLiteral("de.lng")));
    source.AddLanguage(QStringLiteral("XX"), dir.filePath(QStringLiteral("xx.lng")));
  }
  void TearDown() override { SetDefaultPropertyAccessor(nullptr); }
  // Declared before the source, so the folder with the language files is removed after the source
  // is gone.
  QTemporaryDir dir;
  TQLanguageSource source;
};

TEST_F(FormLocalizerTest, WindowOpenedUnderALanguageShowsItAndGetsItsTextsBack) {
  source.SetActiveLanguage(0);
  TestWindow w(&source);
  EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Testfenster"));
  EXPECT_EQ(w.lbName->text(), QStringLiteral("&Name:"));
  EXPECT_EQ(w.btOK->toolTip(), QStringLiteral("Bestätigen"));
  EXPECT_EQ(w.aRun->text(), QStringLiteral("&Ausführen"));
  EXPECT_EQ(w.tbRun->text(), QStringLiteral("Ausführen")); // follows its action
  EXPECT_EQ(w.lbInner->text(), QStringLiteral("Inner"));   // the frame localizes itself
  // The replaced texts are kept while a language is shown, and the list is empty again once they
  // are back in the window.
  EXPECT_FALSE(w.localizer->Originals().isEmpty());

  source.SetActiveLanguage(-1);
  EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Test window"));
  EXPECT_EQ(w.btOK->toolTip(), QStringLiteral("Confirm"));
  EXPECT_EQ(w.aRun->text(), QStringLiteral("&Run"));
  EXPECT_EQ(w.cbKind->itemText(0), QStringLiteral("Table"));
  EXPECT_EQ(w.tabs->tabText(1), QStringLiteral("Second"));
  EXPECT_TRUE(w.localizer->Originals().isEmpty());
}

TEST_F(FormLocalizerTest, SwitchingTheLanguageRetranslatesAnOpenWindow) {
  TestWindow w(&source);
  // Marks the source as loaded, so that the later changes are announced to the open window.
  source.SetActiveLanguage(-1);
  EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Test window"));
  source.SetActiveLanguage(0);
  EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Testfenster"));
  EXPECT_EQ(w.edName->text(), QStringLiteral("Übersetzt"));
  source.SetActiveLanguage(1);
  // Going from one language straight to another must not leave German texts behind where XX has no
  // key, so the built-in texts have to be restored first.
  EXPECT_EQ(w.window->windowTitle(), QStringLiteral("XX"));
  // Keys the second language lacks show the built-in texts again.
  EXPECT_EQ(w.aRun->text(), QStringLiteral("&Run"));
  EXPECT_EQ(w.btOK->toolTip(), QStringLiteral("Confirm"));
  source.SetActiveLanguage(-1);
  EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Test window"));
  EXPECT_EQ(w.edName->text(), QStringLiteral("typed"));
}

TEST_F(FormLocalizerTest, ActionCaptionIsTranslatedThroughTheActionKeyOnly) {
  source.SetActiveLanguage(0);
  TestWindow w(&source);
  // The file does have a caption for tbRun, but the button shows its action's text, so the key is
  // not used and no original is noted for it.
  EXPECT_EQ(IndexOfName(w.localizer->Originals(), QStringLiteral("tbRun.Caption")), -1);
  EXPECT_GE(IndexOfName(w.localizer->Originals(), QStringLiteral("aRun.Caption")), 0);
  EXPECT_EQ(w.tbRun->text(), QStringLiteral("Ausführen"));
  source.SetActiveLanguage(-1);
  EXPECT_EQ(w.tbRun->text(), QStringLiteral("Run"));
}

// Plain components with published properties, as the core sees any object.
class TestAction : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption MEMBER caption)
public:
  QString caption;
};

// An item that points to an action through a property, so a path such as Action.Caption can be
// followed. Unlike a tool button, it does not copy a changed caption from the action.
class TestMenuItem : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption MEMBER caption)
  Q_PROPERTY(QObject *Action MEMBER action)
  Q_PROPERTY(QStringList Lines MEMBER lines)
public:
  QString caption;
  QObject *action = nullptr;
  QStringList lines;
};

TEST_F(FormLocalizerTest, ItemShowingItsActionsCaptionUsesTheActionKey) {
  // Without this the widget accessor from SetUp would be asked instead of the objects' own
  // published properties.
  SetDefaultPropertyAccessor(nullptr); // the meta-object view
  WriteFile(dir.filePath(QStringLiteral("menu.lng")),
            "\xEF\xBB\xBF[fmMenu]\r\naOpen.Caption=\"Öffnen\"\r\nmiOpen.Caption=\"Eigener\"\r\n"
            "miOther.Caption=\"Anderer\"\r\nmiOther.Lines=eins,zwei\r\n");
  TQLanguageSource menuSource;
  menuSource.AddLanguage(QStringLiteral("de"), dir.filePath(QStringLiteral("menu.lng")));
  QObject owner;
  owner.setObjectName(QStringLiteral("fmMenu"));
  auto *action = new TestAction;
  action->setParent(&owner);
  action->setObjectName(QStringLiteral("aOpen"));
  action->caption = QStringLiteral("Open");
  auto *same = new TestMenuItem;
  same->setParent(&owner);
  same->setObjectName(QStringLiteral("miOpen"));
  same->caption = QStringLiteral("Open");
  // Caption and action caption are both "Open", so the item counts as showing its action's text.
  same->action = action;
  auto *other = new TestMenuItem;
  other->setParent(&owner);
  other->setObjectName(QStringLiteral("miOther"));
  other->caption = QStringLiteral("Other");
  // This item has the same action but a caption of its own, "Other", so its own key applies.
  other->action = action;
  other->lines = {QStringLiteral("one"), QStringLiteral("two")};
  auto *localizer = new TQFormLocalizer(&owner);
  localizer->SetPropNames({QStringLiteral("Caption"), QStringLiteral("Lines")});
  localizer->SetDependencies({QStringLiteral("Caption=Action.Caption")});
  localizer->SetSource(&menuSource);
  menuSource.SetActiveLanguage(-1); // marks the source loaded: changes are announced
  menuSource.SetActiveLanguage(0);
  EXPECT_EQ(IndexOfName(localizer->Originals(), QStringLiteral("miOpen.Caption")), -1);
  EXPECT_GE(IndexOfName(localizer->Originals(), QStringLiteral("miOther.Caption")), 0);
  EXPECT_EQ(action->caption, QStringLiteral("Öffnen"));
  // The caption stays "Open" although the file has an entry for miOpen, because the translation
  // went to the action and this plain item does not follow it.
  EXPECT_EQ(same->caption, QStringLiteral("Open")); // its own key is not used
  EXPECT_EQ(other->caption, QStringLiteral("Anderer"));
  EXPECT_EQ(other->lines, (QStringList{QStringLiteral("eins"), QStringLiteral("zwei")}));
  menuSource.SetActiveLanguage(-1);
  EXPECT_EQ(action->caption, QStringLiteral("Open"));
  EXPECT_EQ(other->caption, QStringLiteral("Other"));
  EXPECT_EQ(other->lines, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
  EXPECT_TRUE(localizer->Originals().isEmpty());
}

class TestColumn : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Caption MEMBER caption)
public:
  using TCollectionItem::TCollectionItem;
  QString caption;
};

class TestGrid : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject *Columns READ columnsObject)
public:
  // Held by value, so the columns live and end with the grid. The class passed in decides what Add
  // creates, which is what makes the cast in column() valid.
  TCollection columns{CollectionItemClassOf<TestColumn>()};
  // The property getter is const but has to hand out a changeable object, since the localizer
  // writes the captions through it.
  QObject *columnsObject() const { return const_cast<TCollection *>(&columns); }
  TestColumn *column(int i) { return static_cast<TestColumn *>(columns.Items(i)); }
};

TEST_F(FormLocalizerTest, CollectionItemsTakeTheirEntriesOfACommaList) {
  SetDefaultPropertyAccessor(nullptr);
  // One key serves the whole collection, with the captions as a comma list in item order. Four
  // entries meet three columns: the third column is empty and stays so, and the fourth entry finds
  // no item.
  WriteFile(dir.filePath(QStringLiteral("grid.lng")),
            "\xEF\xBB\xBF[fmGrid]\r\ngrColumns.Columns.Caption=Spalte,\"Zwei\"#13#10\"Zeilen\","
            "Drei,Vier\r\n");
  TQLanguageSource gridSource;
  gridSource.AddLanguage(QStringLiteral("de"), dir.filePath(QStringLiteral("grid.lng")));
  gridSource.SetActiveLanguage(-1);
  QObject owner;
  owner.setObjectName(QStringLiteral("fmGrid"));
  auto *grid = new TestGrid;
  grid->setParent(&owner);
  grid->setObjectName(QStringLiteral("grColumns"));
  for (const char *c : {"Column", "Two", ""})
    static_cast<TestColumn *>(grid->columns.Add())->caption = QString::fromLatin1(c);
  auto *localizer = new TQFormLocalizer(&owner);
  // The path leads through the collection to a property of each item.
  localizer->SetPropNames({QStringLiteral("Columns.Caption")});
  localizer->SetSource(&gridSource);
  gridSource.SetActiveLanguage(0);
  EXPECT_EQ(grid->column(0)->caption, QStringLiteral("Spalte"));
  // The two quoted parts and the character codes between them form one entry, so the break is part
  // of the caption and does not shift the entries after it.
  EXPECT_EQ(grid->column(1)->caption, QStringLiteral("Zwei\r\nZeilen"));
  EXPECT_EQ(grid->column(2)->caption, QString()); // empty stays empty
  // Translating adds no item for the surplus entry.
  EXPECT_EQ(grid->columns.Count(), 3);
  gridSource.SetActiveLanguage(-1);
  EXPECT_EQ(grid->column(0)->caption, QStringLiteral("Column"));
  EXPECT_EQ(grid->column(1)->caption, QStringLiteral("Two"));
}

TEST_F(FormLocalizerTest, FormInsideAnotherWindowTranslatesItsTitle) {
  QWidget frame;
  source.SetActiveLanguage(0);
  TestWindow w(&source);
  // The window is now a child widget and no longer a top-level one, yet its title must still be
  // treated as the form's caption. The language is switched off and on to make it translate again
  // in this state.
  w.window->setParent(&frame); // shown inside another window, as a child window is
  source.SetActiveLanguage(-1);
  source.SetActiveLanguage(0);
  EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Testfenster"));
  // The window belongs to the unique_ptr in TestWindow, so it is taken out of the frame again
  // before either is destroyed.
  w.window->setParent(nullptr);
}

TEST_F(FormLocalizerTest, EmptyTranslationsAndEmptyPropertiesStayAsTheyAre) {
  source.SetActiveLanguage(0);
  TestWindow w(&source);
  EXPECT_EQ(w.btOK->text(), QStringLiteral("OK")); // an empty translation does not blank it
  EXPECT_EQ(w.lbEmpty->text(), QString());         // an empty caption stays empty
  // Built without a source, so nothing is translated in the constructor. With soSaveEmpty an empty
  // property takes part like the others, and the label gets its text once the source is set.
  TestWindow saveEmpty(nullptr, soSaveEmpty);
  saveEmpty.window->setObjectName(QStringLiteral("fmTest"));
  saveEmpty.localizer->SetSource(&source);
  EXPECT_EQ(saveEmpty.lbEmpty->text(), QStringLiteral("Sollte leer bleiben"));
}

TEST_F(FormLocalizerTest, ListsSetOnlyTheItemsThereAre) {
  source.SetActiveLanguage(0);
  TestWindow w(&source);
  // The file names four entries, and the fourth must not become a new item in the list.
  ASSERT_EQ(w.cbKind->count(), 3);
  EXPECT_EQ(w.cbKind->itemText(0), QStringLiteral("Tabelle"));
  EXPECT_EQ(w.cbKind->itemText(2), QStringLiteral("Prozedur"));
  EXPECT_EQ(w.tabs->tabText(0), QStringLiteral("Allgemein"));
  EXPECT_EQ(w.tabs->tabText(1), QStringLiteral("Zwei\r\nZeilen"));
}

TEST_F(FormLocalizerTest, PasswordEditsAreNeverReadWrittenOrSaved) {
  source.SetActiveLanguage(0);
  TestWindow w(&source);
  EXPECT_EQ(w.edPassword->text(), QStringLiteral("hunter2"));
  // The originals could carry a typed password as well as the window does, so each line is looked
  // through.
  for (const QString &line : w.localizer->Originals())
    EXPECT_FALSE(line.contains(QStringLiteral("hunter2"))) << line.toStdString();
  // Writes the window's texts to a section of the given name in the file of the active language.
  w.localizer->SaveAs(QStringLiteral("Saved"));
  QFile f(dir.filePath(QStringLiteral("de.lng")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The file was UTF-8 before and is read as UTF-16 after saving; the 2 skips the byte order mark
  // at its start.
  const QString text =
      QString::fromUtf16(reinterpret_cast<const char16_t *>(f.readAll().constData() + 2));
  EXPECT_TRUE(text.contains(QStringLiteral("[Saved]")));
  // An ordinary edit is saved, which shows that the missing password is due to its edit being left
  // out and not to edits as such.
  EXPECT_TRUE(text.contains(QStringLiteral("edName.Text=")));
  EXPECT_FALSE(text.contains(QStringLiteral("hunter2")));
}

TEST_F(FormLocalizerTest, ExcludedComponentsKeepTextsAndLoseTheirKeys) {
  source.SetActiveLanguage(0);
  // The excluded label keeps its built-in text although the file has a translation for it, while
  // its neighbours are translated.
  TestWindow w(&source, 0, {QStringLiteral("lbSecret")});
  EXPECT_EQ(w.lbSecret->text(), QStringLiteral("Secret"));
  EXPECT_EQ(w.lbName->text(), QStringLiteral("&Name:"));
  // Removes from the language file the keys of excluded components and of components the window
  // does not have. The active language stays the same.
  w.localizer->DeleteExcluded(w.window.get());
  EXPECT_EQ(source.ActiveLanguage(), 0);
  // Opened after the deletion, so it shows what the file holds now.
  TQLanguageFile file(dir.filePath(QStringLiteral("de.lng")));
  EXPECT_FALSE(file.ValueExists(QStringLiteral("fmTest"), QStringLiteral("lbSecret.Caption")));
  EXPECT_TRUE(file.ValueExists(QStringLiteral("fmTest"), QStringLiteral("lbName.Caption")));
  // Keys of components the window no longer has go too.
  EXPECT_TRUE(file.ValueExists(QStringLiteral("fmTest"), QStringLiteral("Caption")));
  // The frame's key is kept although the frame was not included in the translation: its component
  // exists in the window.
  EXPECT_TRUE(
      file.ValueExists(QStringLiteral("fmTest"), QStringLiteral("frInner.lbInner.Caption")));
  EXPECT_FALSE(file.ValueExists(QStringLiteral("fmTest"), QStringLiteral("lbGone.Caption")));
}

TEST_F(FormLocalizerTest, FramesAreIncludedOnRequest) {
  source.SetActiveLanguage(0);
  // With this option the parent window translates the frame's label itself, under a key that
  // carries the frame's name in front.
  TestWindow w(&source, soIncludeFrames);
  EXPECT_EQ(w.lbInner->text(), QStringLiteral("Innen"));
  EXPECT_GE(IndexOfName(w.localizer->Originals(), QStringLiteral("frInner.lbInner.Caption")), 0);
  source.SetActiveLanguage(-1);
  EXPECT_EQ(w.lbInner->text(), QStringLiteral("Inner"));
}

TEST_F(FormLocalizerTest, OneLocalizerPerOwner) {
  QWidget owner;
  owner.setObjectName(QStringLiteral("fmOwner"));
  // Owned by the widget, which deletes it along with its other children.
  new TQFormLocalizer(&owner);
  try {
    TQFormLocalizer second(&owner);
    FAIL();
  } catch (const EQLocalError &e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("'fmOwner' already contains instance of TQFormLocalizer class!"));
  }
  try {
    TQFormLocalizer none(nullptr);
    FAIL();
  } catch (const EQLocalError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Owner is not specified!"));
  }
  // The refused localizer is taken down again as its constructor throws, so it does not stay
  // behind as a second child of the owner.
  EXPECT_EQ(owner.findChildren<TQFormLocalizer *>().size(), 1);
}

TEST_F(FormLocalizerTest, PropertyEventsCanVetoAndSourceRemovalRestores) {
  source.SetActiveLanguage(-1);
  TestWindow w(&source);
  // The event runs before a text is set. It may change the value, which comes by reference, or
  // turn allow off to leave the property as it is.
  w.localizer->OnPropertyLocalizing = [](QObject *, QObject *obj, const QString &, QString &v,
                                         bool &allow) {
    if (obj->objectName() == QLatin1String("lbName"))
      allow = false;
    else
      v = v.toUpper();
  };
  source.SetActiveLanguage(0);
  EXPECT_EQ(w.lbName->text(), QStringLiteral("&Name:"));
  EXPECT_EQ(w.window->windowTitle(), QStringLiteral("TESTFENSTER"));
  // Removed here so that the texts checked below are those of the file and not the upper-case
  // ones.
  w.localizer->OnPropertyLocalizing = nullptr;
  {
    // Made with new so that it can be deleted while the localizer still uses it.
    auto *other = new TQLanguageSource();
    other->AddLanguage(QStringLiteral("Deutsch"), dir.filePath(QStringLiteral("de.lng")));
    other->SetActiveLanguage(-1);
    // Changing the source first takes back what the old one had translated. The new source has no
    // language active, so the built-in title shows.
    w.localizer->SetSource(other);
    EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Test window"));
    other->SetActiveLanguage(0);
    EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Testfenster"));
    delete other; // the window gets its built-in texts back
  }
  // The localizer has dropped its pointer to the deleted source, so it does not reach for it
  // later.
  EXPECT_EQ(w.localizer->Source(), nullptr);
  EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Test window"));
}
} // namespace

#include "QFormLocalizerTest.moc"
