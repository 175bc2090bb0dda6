// The editor colour scheme chosen in Editor Options, as the program's code
// editors show it: the SQL editor, the script window and a table's DDL page.

#include "tests/app/ProgramTestSupport.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/WindowShots.h"

#include "appcore/AppearanceOptions.h"
#include "appcore/GlobalDm.h"
#include "appcore/MyAppSettings.h"
#include "editor/SQLUniMemo.h"
#include "editor/SQLUniSynLexer.h"
#include "editorcore/EditorFontStyles.h"
#include "editorcore/EditorOptions.h"
#include "editorcore/EditorSchemes.h"
#include "foundation/forms/krDialogs.h"
#include "frames/DDLFrame.h"
#include "frames/EditFm.h"
#include "mainwindow/Main.h"
#include "objecteditors/DBDependObjF.h"
#include "objecteditors/TableViewF.h"
#include "options/EditorColorSchemeFm.h"
#include "options/MyEditorOptionsF.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"
#include "shell/ActionList.h"
#include "shell/OkCancelFr.h"
#include "sqlwindows/BaseSQLEditorF.h"
#include "sqlwindows/BaseSQLScriptF.h"

#include <QComboBox>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

using namespace tessaly::test;

namespace {

class EditorColors : public TProgramWithScratchTest {
protected:
  void SetUp() override { SetUpScratch("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20))"); }

  // Options > Editor Options, the scheme chosen on its Color Scheme page
  // and OK pressed.
  static void ChooseScheme(TfmMain *main, const QString &scheme) {
    bool chosen = false;
    // The dialog runs modally: it is worked from the event loop it runs.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto *options = qobject_cast<TfmMyEditorOptions *>(QApplication::activeModalWidget());
      if (!options || !options->isVisible())
        return;
      poll.stop();
      TEditorColorSchemeFrame *page = options->frmEditorColorScheme();
      for (TTabSheet *sheet : options->Pages()->findChildren<TTabSheet *>())
        if (sheet->isAncestorOf(page))
          options->SelectPageNode(sheet->PageIndex());
      QComboBox *box = page->cbScheme();
      box->setCurrentIndex(box->findText(scheme));
      chosen = box->currentText() == scheme;
      options->OkCancel()->buOK()->click();
    });
    poll.start();
    QAction *command = main->alMain()->ActionByName(QStringLiteral("aEditorOpt"));
    ASSERT_NE(command, nullptr);
    main->UpdateActions();
    command->trigger();
    poll.stop();
    EXPECT_TRUE(chosen) << S(scheme);
  }
  static std::string S(const QString &s) { return s.toStdString(); }
};

QString Hex(const QColor &c) {
  return c.name(QColor::HexRgb).toUpper();
}

QColor SciColor(TSQLUniMemo *memo, unsigned int message, unsigned long w = 0) {
  const long bgr = memo->SendScintilla(message, w);
  return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// What a user sees of the scheme in an editor: the empty page below the
// text and the gutter beside it, drawn; the text, line-number, current-line
// and caret colours the control draws with.
QStringList Seen(TSQLUniMemo *memo) {
  QCoreApplication::processEvents();
  const QImage shot = memo->viewport()->grab().toImage();
  const int y = shot.height() - 4;
  int gutter = 0;
  for (int m = 0; m < memo->margins(); ++m)
    gutter += memo->marginWidth(m);
  return {QStringLiteral("page ") + Hex(shot.pixelColor(shot.width() - 4, y)),
          QStringLiteral("gutter ") + Hex(shot.pixelColor(gutter > 4 ? 2 : 0, y)),
          QStringLiteral("text ") + Hex(SciColor(memo, QsciScintillaBase::SCI_STYLEGETFORE,
                                                 memo->SyntLexer()->DefaultStyle())),
          QStringLiteral("numbers ") + Hex(SciColor(memo, QsciScintillaBase::SCI_STYLEGETFORE,
                                                    QsciScintillaBase::STYLE_LINENUMBER)),
          QStringLiteral("current line ") +
              Hex(SciColor(memo, QsciScintillaBase::SCI_GETCARETLINEBACK)),
          QStringLiteral("caret ") + Hex(SciColor(memo, QsciScintillaBase::SCI_GETCARETFORE))};
}

QStringList Expected(TEditorScheme *scheme) {
  TEditorColorsGeneral *g = scheme->General();
  return {QStringLiteral("page ") + g->DefaultText()->BackgroundColor(),
          QStringLiteral("gutter ") + g->GutterBackground()->BackgroundColor(),
          QStringLiteral("text ") + g->DefaultText()->ForegroundColor(),
          QStringLiteral("numbers ") + g->LineNumber()->ForegroundColor(),
          QStringLiteral("current line ") + g->CurrentLine()->BackgroundColor(),
          QStringLiteral("caret ") + g->DefaultText()->ForegroundColor()};
}

} // namespace

// The page, gutter and text of every code editor take the colours of the
// scheme chosen, whatever the theme: the Dark scheme under the Light theme
// left the page white (the window's colour), the Light scheme under the
// Dark theme left it dark.
TEST_F(EditorColors, TheChosenSchemeColoursEveryCodeEditorInEitherTheme) {
  const struct {
    const char *Theme, *Scheme;
  } cases[] = {{"Light", "Dark"}, {"Dark", "Light"}, {"Light", "Light"}, {"Dark", "Dark"}};
  QStringList got, expected;
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("colors"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    for (const char *command : {"aSQLEditor", "aSQLScript"}) {
      QAction *action = main->alMain()->ActionByName(QLatin1String(command));
      ASSERT_NE(action, nullptr);
      main->UpdateActions();
      action->trigger();
    }
    auto *table = qobject_cast<TfmDBDependObj *>(OpenTableEditor(QStringLiteral("t"), db));
    ASSERT_NE(table, nullptr);
    table->cxPages()->SetActivePage(table->tsDDL());
    QCoreApplication::processEvents();
    auto *sql = ShownWindows<TfmBaseSQLEditor>().value(0);
    auto *script = ShownWindows<TfmBaseSQLScript>().value(0);
    ASSERT_TRUE(sql && script);
    const std::pair<const char *, std::function<TSQLUniMemo *()>> editors[] = {
        {"SQL editor", [&] { return sql->findChild<TEditFrame *>()->smmEdit(); }},
        {"script", [&] { return script->findChild<TEditFrame *>()->smmEdit(); }},
        {"DDL", [&] { return table->DDLFm()->Memo(); }}};
    for (const auto &c : cases) {
      TAppearanceTheme *theme =
          GetMyAppSettings()->Appearance()->Themes()->FindByName(QLatin1String(c.Theme));
      ASSERT_NE(theme, nullptr);
      dmGlobal()->Hooks().ApplyTheme(theme);
      ChooseScheme(main, QLatin1String(c.Scheme));
      TEditorScheme *scheme =
          GetMyAppSettings()->Editor2()->Schemes()->FindByName(QLatin1String(c.Scheme));
      ASSERT_NE(scheme, nullptr);
      for (const auto &[name, memo] : editors) {
        const QString at =
            QStringLiteral("%1 theme, %2 scheme, %3: ")
                .arg(QLatin1String(c.Theme), QLatin1String(c.Scheme), QLatin1String(name));
        memo()->SetText(QStringLiteral("-- the names\nSELECT id, 'ant' AS s, 42\nFROM t;\n"));
        memo()->UpdateHighlighting();
        for (const QString &s : Seen(memo()))
          got << at + s;
        if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty())
          memo()->grab().save(
              QDir(dir).filePath(QStringLiteral("editor-colors-%1-%2-%3.png")
                                     .arg(QLatin1String(c.Theme), QLatin1String(c.Scheme),
                                          QString::fromLatin1(name).replace(' ', '-'))));
        for (const QString &s : Expected(scheme))
          expected << at + s;
      }
    }
    for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
      w->SetCloseWithoutQuestions(true);
  });
  EXPECT_EQ(got.join('\n').toStdString(), expected.join('\n').toStdString());
}

// The completion list Ctrl+Space opens reads in every pairing of theme and
// scheme: the Light scheme's list has the window colour of the theme (dark
// under Dark), the Dark scheme's its own dark colour under Light too, and
// the entries are drawn in an ink that reads on it (4.5:1).
TEST_F(EditorColors, TheCompletionListReadsInEveryThemeAndScheme) {
  const struct {
    const char *Theme, *Scheme;
  } cases[] = {{"Dark", "Light"}, {"Light", "Dark"}, {"Light", "Light"}, {"Dark", "Dark"}};
  QStringList got, expected;
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("completion"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    QAction *open = main->alMain()->ActionByName(QStringLiteral("aSQLEditor"));
    ASSERT_NE(open, nullptr);
    main->UpdateActions();
    open->trigger();
    auto *sql = ShownWindows<TfmBaseSQLEditor>().value(0);
    ASSERT_NE(sql, nullptr);
    TEditFrame *frame = sql->findChild<TEditFrame *>();
    ASSERT_NE(frame, nullptr);
    for (const auto &c : cases) {
      const QString at = QStringLiteral("%1 theme, %2 scheme: ")
                             .arg(QLatin1String(c.Theme), QLatin1String(c.Scheme));
      TAppearanceTheme *theme =
          GetMyAppSettings()->Appearance()->Themes()->FindByName(QLatin1String(c.Theme));
      ASSERT_NE(theme, nullptr);
      dmGlobal()->Hooks().ApplyTheme(theme);
      ChooseScheme(main, QLatin1String(c.Scheme));
      TSQLUniMemo *memo = frame->smmEdit();
      ASSERT_TRUE(FocusIn(main, memo));
      frame->SetText(QStringLiteral("SELECT * FROM "));
      memo->SetCaretPos(14);
      QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
      QListWidget *list = frame->CompletionList();
      ASSERT_TRUE(list && list->isVisible()) << S(at);
      ASSERT_GT(list->count(), 1) << S(at);
      QCoreApplication::processEvents();
      const QImage picture = list->grab().toImage().convertToFormat(QImage::Format_RGB32);
      if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty())
        picture.save(QDir(dir).filePath(QStringLiteral("completion-list-%1-%2.png")
                                            .arg(QLatin1String(c.Theme), QLatin1String(c.Scheme))));
      // The rows the user has not moved to: the first is the current one.
      for (int row = 1; row < std::min(list->count(), 4); ++row) {
        // Right of the entry's icon, a square of the row's height.
        const QRect entry = list->visualItemRect(list->item(row));
        const QRect text = entry.translated(list->viewport()->geometry().topLeft())
                               .adjusted(entry.height() + 4, 0, 0, 0) &
                           list->viewport()->geometry();
        const double contrast = InkContrast(picture, text);
        got << at + list->item(row)->text() +
                   (contrast >= 4.5 ? QStringLiteral(" reads")
                                    : QStringLiteral(" at %1:1").arg(contrast, 0, 'f', 1));
        expected << at + list->item(row)->text() + QStringLiteral(" reads");
      }
      frame->CloseCompletion();
    }
    for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
      w->SetCloseWithoutQuestions(true);
  });
  EXPECT_EQ(got.join('\n').toStdString(), expected.join('\n').toStdString());
}

// A SQL editor opened after Options > Editor Options > OK shows the same
// status texts as one opened before: the correction mode and the code page
// are there before anything is typed.
TEST_F(EditorColors, AnEditorOpenedAfterTheOptionsShowsItsWholeStatusBar) {
  QStringList before, after;
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("status"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    const auto openEditor = [&](const QString &command) -> QStringList {
      QAction *action = main->alMain()->ActionByName(command);
      if (!action)
        return {QStringLiteral("no command")};
      const QList<TfmBaseSQLEditor *> had = ShownWindows<TfmBaseSQLEditor>();
      main->UpdateActions();
      action->trigger();
      QCoreApplication::processEvents();
      for (TfmBaseSQLEditor *w : ShownWindows<TfmBaseSQLEditor>())
        if (!had.contains(w)) {
          auto *bar = w->findChild<TStatusBar *>(QStringLiteral("stEditor"));
          if (!bar)
            return {QStringLiteral("no status bar")};
          Shoot(w, QStringLiteral("sql-editor-after-options"));
          QStringList texts;
          for (int i = 1; i < 6; ++i)
            texts << QStringLiteral("%1: %2").arg(i).arg(bar->PanelText(i));
          return texts;
        }
      return {QStringLiteral("no new editor")};
    };
    before = openEditor(QStringLiteral("aSQLEditor"));
    ChooseScheme(main, GetMyAppSettings()->Editor2()->GetActiveScheme()->Name());
    after = openEditor(QStringLiteral("aNewSQLEditor"));
    for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
      w->SetCloseWithoutQuestions(true);
  });
  EXPECT_TRUE(before.join('\n').contains(QStringLiteral("5: Unicode (UCS-2)")))
      << S(before.join('\n'));
  EXPECT_EQ(S(after.join('\n')), S(before.join('\n')));
}
