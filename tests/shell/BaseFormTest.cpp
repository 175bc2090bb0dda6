/*
 * Checks the base form's keyboard closing, process flags and settings loading, and the
 * localization of forms, dialogs and frames. The test window holds a frame and counts the hooks
 * that the base class calls. LocalizedShellTest writes two language files to a temporary folder
 * and connects them through a TQLanguageSource, so that changing the active language reaches
 * windows that are already open. The later tests also change those files, by hand or through the
 * localization editor, and check that the new texts arrive.
 */
#include "ShellTestSupport.h"

#include "foundation/localization/QLanguageSource.h"
#include "shell/BaseF.h"
#include "shell/DialogF.h"
#include "shell/LocFm.h"
#include "shell/LocalF.h"
#include "shell/OkCancelFr.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The object name differs from the class name on purpose: the German file has a section for each,
// and only the text under the class name is right.
class TLocTestFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TLocTestFrame(QWidget *parent = nullptr) : TLocalizedFrame(parent) {
    setObjectName(QStringLiteral("frmTest"));
    label = new QLabel(QStringLiteral("Frame text"), this);
    label->setObjectName(QStringLiteral("laText"));
  }
  QLabel *label;
  int afterLocalize = 0;

protected:
  // Runs after the texts have been replaced, also when the built-in ones come back, so the count
  // shows how often the frame was localized.
  void AfterLocalize() override { ++afterLocalize; }
};

class TfmLocTestWindow : public TBaseForm {
  Q_OBJECT
public:
  explicit TfmLocTestWindow(QWidget *owner = nullptr) : TBaseForm(owner) {
    setWindowTitle(QStringLiteral("Test window"));
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edName"));
    label = new QLabel(QStringLiteral("Name"), this);
    label->setObjectName(QStringLiteral("laName"));
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("paFrames"));
    // The frame sits in a panel, not directly in the window, so localization has to search below
    // the first level of children.
    frame = CreateFrame<TLocTestFrame>(panel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(panel);
  }
  // Counts without calling the base class, so the window title stays exactly what localization has
  // put there.
  void FormatCaption() override { ++formatCaption; }
  bool CanCloseByShortCut() const override { return closableByShortCut; }

  QLineEdit *edit;
  QLabel *label;
  TLocTestFrame *frame;
  int formatCaption = 0;
  bool closableByShortCut = true;
  bool failLoading = false;
  int afterLoad = 0;
  bool loadingFlagSeen = false;

  // Notes the flag before it may throw, so the flag can be checked for a successful and for a
  // failing load.
  void DoLoadSettings() override {
    loadingFlagSeen = IsFormProcess(mfpLoadingSettings);
    if (failLoading)
      throw std::runtime_error("broken settings");
  }
  void AfterLoadSettings() override {
    TBaseForm::AfterLoadSettings();
    ++afterLoad;
  }
};

// WriteOnly empties an existing file first, so writing to the same name replaces the whole
// language file.
void WriteFile(const QString &name, const QByteArray &bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Two languages with the window's, the frame's and the dialog's sections.
class LocalizedShellTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Starts with the UTF-8 byte order mark. A \x escape takes in all hex digits that follow; the
    // "[" ends it, whereas a letter from A to F right after it would be swallowed.
    WriteFile(dir.filePath(QStringLiteral("de.lng")),
              "\xEF\xBB\xBF[General Settings]\r\nLanguageName=Deutsch\r\n"
              "[fmLocTestWindow]\r\nCaption=\"Testfenster\"\r\nlaName.Caption=\"Name (de)\"\r\n"
              "[frmTest]\r\nlaText.Caption=\"falsche Sektion\"\r\n"
              "[TLocTestFrame]\r\nlaText.Caption=\"Rahmentext\"\r\n"
              "[TOkCancelFrame]\r\nbuOK.Caption=\"&Gut\"\r\n");
    // Translates the window title and nothing else, so the other texts have no French entry.
    WriteFile(dir.filePath(QStringLiteral("fr.lng")),
              "\xEF\xBB\xBF[fmLocTestWindow]\r\nCaption=\"Fenêtre\"\r\n");
    // The order gives the index used in the tests: 0 is German, 1 is French, and -1 means the
    // built-in texts.
    source.AddLanguage(QStringLiteral("Deutsch"), dir.filePath(QStringLiteral("de.lng")));
    source.AddLanguage(QStringLiteral("Français"), dir.filePath(QStringLiteral("fr.lng")));
    source.SetActiveLanguage(-1); // the source is set up: changes are reported from now on
    ShellHooks().LanguageSource = [this] { return &source; };
  }
  void TearDown() override {
    ShellTest::TearDown();
    source.SetActiveLanguage(-1);
  }
  QTemporaryDir dir;
  TQLanguageSource source;
};

} // namespace

TEST_F(ShellTest, CtrlWClosesAWindowOnlyWithExactlyCtrlAndAfterTheKeyHandler) {
  struct Case {
    Qt::KeyboardModifiers mods;
    Qt::Key key;
    bool closes;
  } cases[] = {{Qt::ControlModifier, Qt::Key_W, true},
               {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_W, false},
               {Qt::ControlModifier | Qt::AltModifier, Qt::Key_W, false},
               {Qt::NoModifier, Qt::Key_W, false},
               {Qt::ControlModifier, Qt::Key_Q, false}};
  for (const Case &c : cases) {
    auto *window = CreateForm<TfmLocTestWindow>();
    window->show();
    // The key goes to the edit, so the shortcut has to work while a child control has the focus.
    QTest::keyClick(window->edit, c.key, c.mods);
    EXPECT_TRUE(window->isVisible()); // the close is posted
    ProcessEvents();
    EXPECT_EQ(!window->isVisible(), c.closes) << int(c.mods) << " " << c.key;
    // Closing hides this window but does not free it, so it can still be asked for its visibility
    // and has to be freed here.
    window->Free();
  }
}

TEST_F(ShellTest, CtrlWLeavesTheMainWindowAndTheExplorerOpen) {
  auto *main = CreateForm<TfmLocTestWindow>();
  auto *explorer = CreateForm<TfmLocTestWindow>();
  // The two windows stay open for different reasons: the main window is recognized through the
  // hook although its own flag allows closing, while the explorer refuses through
  // CanCloseByShortCut().
  explorer->closableByShortCut = false;
  ShellHooks().MainWindow = [main] { return main; };
  for (TfmLocTestWindow *window : {main, explorer}) {
    window->show();
    QTest::keyClick(window->edit, Qt::Key_W, Qt::ControlModifier);
    ProcessEvents();
    EXPECT_TRUE(window->isVisible());
  }
  main->Free();
  explorer->Free();
}

TEST_F(ShellTest, FormProcessFlagsAboveSevenAreIgnored) {
  auto *window = CreateForm<TfmLocTestWindow>();
  window->AddFormProcess(mfpClosure);
  // Flags 0 to 7 are kept. Adding 8 must neither be remembered nor disturb a flag that is already
  // set.
  window->AddFormProcess(8);
  EXPECT_TRUE(window->IsFormProcess(mfpClosure));
  EXPECT_FALSE(window->IsFormProcess(8));
  EXPECT_FALSE(window->IsFormProcess(mfpLoadingSettings));
  window->RemoveFormProcess(mfpClosure);
  EXPECT_FALSE(window->IsFormProcess(mfpClosure));
  window->Free();
}

TEST_F(ShellTest, LoadingSettingsAlwaysEndsAndClearsItsFlag) {
  auto *window = CreateForm<TfmLocTestWindow>();
  window->LoadSettings();
  EXPECT_TRUE(window->loadingFlagSeen);
  EXPECT_EQ(window->afterLoad, 1);
  window->failLoading = true;
  // The exception reaches the caller, yet AfterLoadSettings still runs and the loading flag is
  // cleared. A flag left set would make the window look as if it were loading for good.
  EXPECT_THROW(window->LoadSettings(), std::runtime_error);
  EXPECT_EQ(window->afterLoad, 2);
  EXPECT_FALSE(window->IsFormProcess(mfpLoadingSettings));
  window->Free();
}

TEST_F(ShellTest, LocalizeActionNeedsAnActiveInterfaceLanguage) {
  auto *window = CreateForm<TfmLocTestWindow>();
  EXPECT_EQ(window->aLocalize()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+L")));
  // The enabled state is worked out in UpdateActions(), so it has to be called again after the
  // language changes.
  window->UpdateActions();
  EXPECT_FALSE(window->aLocalize()->isEnabled());
  ShellSettings()->SetActiveLanguage(0);
  window->UpdateActions();
  EXPECT_TRUE(window->aLocalize()->isEnabled());
  EXPECT_EQ(window->HelpContext(), 1000);
  window->Free();
}

TEST_F(LocalizedShellTest, WindowsUseTheirClassNameWithoutTheFirstLetterAndFramesTheFullName) {
  // Chosen before the window exists, so its texts must be translated during creation.
  source.SetActiveLanguage(0);
  auto *window = CreateForm<TfmLocTestWindow>();
  EXPECT_EQ(window->GetLocalizationName(), QStringLiteral("fmLocTestWindow"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Testfenster"));
  EXPECT_EQ(window->label->text(), QStringLiteral("Name (de)"));
  EXPECT_EQ(window->frame->label->text(), QStringLiteral("Rahmentext"));
  EXPECT_GE(window->frame->afterLocalize, 1);
  auto *dialog = CreateForm<TfmDialog>();
  EXPECT_EQ(dialog->GetLocalizationName(), QStringLiteral("fmDialog"));
  // The frame is added to a dialog that is already localized, so it has to fetch its own texts
  // when it is created.
  auto *buttons = CreateFrame<TOkCancelFrame>(dialog);
  EXPECT_EQ(buttons->buOK()->text(), QStringLiteral("&Gut"));
  // Back to the built-in texts.
  const int frameCalls = window->frame->afterLocalize;
  source.SetActiveLanguage(-1);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Test window"));
  EXPECT_EQ(window->frame->label->text(), QStringLiteral("Frame text"));
  // Going back to the built-in texts counts as one localization of the frame, no more and no less.
  EXPECT_EQ(window->frame->afterLocalize, frameCalls + 1);
  window->Free();
  dialog->Free();
}

TEST_F(LocalizedShellTest, AReentrantLanguageChangeIsIgnoredButTheCaptionIsFormatted) {
  auto *window = CreateForm<TfmLocTestWindow>();
  const int formatted = window->formatCaption;
  bool switched = false;
  window->Localizer()->OnPropertyLocalized = [&](QObject *, QObject *, const QString &,
                                                 const QString &) {
    // The callback runs for each localized property; the flag makes it switch the language once.
    if (!switched) {
      switched = true;
      source.SetActiveLanguage(1); // while the window is being localized
    }
  };
  source.SetActiveLanguage(0);
  EXPECT_TRUE(switched);
  EXPECT_EQ(source.ActiveLanguage(), 1);
  // The German pass runs to its end although the source already says French: the inner change does
  // not start a second pass. The caption is still formatted twice, once for each change.
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Testfenster"));
  EXPECT_EQ(window->formatCaption, formatted + 2);
  // The callback refers to local variables of this test, so it is removed before they go.
  window->Localizer()->OnPropertyLocalized = nullptr;
  window->Free();
}

// Reload Localization takes a language file changed on disk, whichever
// language is the chosen one.
TEST_F(LocalizedShellTest, ReloadLocalizationReadsTheChosenLanguageAgain) {
  const struct {
    int language;
    const char *file;
  } cases[] = {{0, "de.lng"}, {1, "fr.lng"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    // The setting and the source are both set, as the setting holds the chosen language and the
    // source the one in use.
    ShellSettings()->SetActiveLanguage(c.language);
    source.SetActiveLanguage(c.language);
    auto *window = CreateForm<TfmLocTestWindow>();
    window->show();
    WriteFile(dir.filePath(QLatin1String(c.file)),
              "\xEF\xBB\xBF[fmLocTestWindow]\r\nCaption=\"Neu\"\r\n");
    window->aReloadLocalization()->trigger();
    // The active index never changed, so the new text can arrive only if the file is read again.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Neu"));
    EXPECT_EQ(source.ActiveLanguage(), c.language);
    window->Free();
  }
}

// A line without "=" is added to the one above with CR LF between them. "no name" has nothing
// above it and stays as it is, and an empty line also continues: "a=" and "" become "a=" followed
// by CR LF.
TEST(LocalizationEditor, LinesWithoutANameContinueTheValueAbove) {
  struct Case {
    QStringList in, out;
  } cases[] = {
      {{"a=1", "b=2"}, {"a=1", "b=2"}},
      {{"a=first", "second", "third", "b=2"}, {"a=first\r\nsecond\r\nthird", "b=2"}},
      {{"no name", "a=1", "more"}, {"no name", "a=1\r\nmore"}},
      {{"a=", ""}, {"a=\r\n"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(JoinContinuationLines(c.in), c.out) << c.in.join('|').toStdString();
}

TEST_F(LocalizedShellTest, TheEditorEditsTheSectionsOfAWindowAndItsFramesAndAppliesThem) {
  source.SetActiveLanguage(0);
  auto *window = CreateForm<TfmLocTestWindow>();
  auto *editor = CreateForm<TfmFormLocalize>();
  editor->LoadObjectList(window);
  // One entry for the window and one for its frame, each named by its localization section.
  ASSERT_EQ(editor->ObjectCount(), 2);
  EXPECT_EQ(editor->ObjectSection(0), QStringLiteral("fmLocTestWindow"));
  EXPECT_EQ(editor->ObjectSection(1), QStringLiteral("TLocTestFrame"));
  EXPECT_EQ(editor->ObjectName(), QStringLiteral("fmLocTestWindow"));
  EXPECT_TRUE(editor->Memo()->toPlainText().contains(QStringLiteral("Caption=Testfenster")));
  EXPECT_EQ(editor->windowTitle(), QStringLiteral("Localization Editor - [fmLocTestWindow]"));

  // The object already shown is not loaded again (the edit stays).
  editor->Memo()->selectAll();
  // insertPlainText marks the document as modified, which setPlainText would not. The last line
  // has no "=", so it becomes the second line of laName.Caption.
  editor->Memo()->insertPlainText(
      QStringLiteral("Caption=Neues Fenster\nlaName.Caption=Zeile 1\nZeile 2"));
  // Returns true for the section already shown but leaves the memo alone; loading it again would
  // throw away the unsaved text.
  EXPECT_TRUE(editor->LoadSection(QStringLiteral("fmLocTestWindow")));
  EXPECT_TRUE(editor->Memo()->document()->isModified());
  editor->UpdateActions();
  EXPECT_TRUE(editor->aSave()->isEnabled());
  // Saving writes the file, clears the modified mark and puts the new texts on the open window.
  editor->aSaveExecute();
  EXPECT_FALSE(editor->Memo()->document()->isModified());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Neues Fenster"));
  EXPECT_EQ(window->label->text(), QStringLiteral("Zeile 1\r\nZeile 2"));
  // The file holds it for the next start.
  source.SetActiveLanguage(-1);
  source.SetActiveLanguage(0);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Neues Fenster"));
  editor->Free();
  window->Free();
}

#include "BaseFormTest.moc"
