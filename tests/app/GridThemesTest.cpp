// A table's Data page under each theme of the program: the grid shows the
// program's font whichever theme is in force, so that columns fitted or
// stored under one theme show their values whole under another.

#include "tests/app/ProgramTestSupport.h"

#include "appcore/AppearanceOptions.h"
#include "appcore/GlobalDm.h"
#include "appcore/MyAppSettings.h"
#include "dataview/BaseDataFm.h"
#include "mainwindow/Main.h"
#include "objecteditors/DBDependObjF.h"
#include "objecteditors/TableViewF.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/PageControl.h"

#include <QFontMetrics>
#include <QScrollBar>

using namespace tessaly::test;

namespace {

class GridThemes : public TProgramWithScratchTest {
protected:
  void SetUp() override {
    SetUpScratch("CREATE TABLE t (id INT PRIMARY KEY, dt DATETIME, d DATE, name VARCHAR(40));"
                 "INSERT INTO t VALUES (1, '2024-01-02 03:04:05', '2024-11-22', "
                 "'a name of some length')");
  }
  static std::string S(const QString &s) { return s.toStdString(); }
};

} // namespace

// The table opened under Light first (its widths fitted and stored), then
// under Dark and Blue and again under Light: each time the grid has the
// same font, and every value fits its column.
TEST_F(GridThemes, ColumnsFittedUnderOneThemeShowTheirValuesWholeUnderAnother) {
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("themes"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    QStringList fonts;
    for (const char *name : {"Light", "Dark", "Blue", "Light"}) {
      SCOPED_TRACE(name);
      TAppearanceTheme *theme =
          GetMyAppSettings()->Appearance()->Themes()->FindByName(QLatin1String(name));
      ASSERT_NE(theme, nullptr);
      dmGlobal()->Hooks().ApplyTheme(theme);
      auto *editor = qobject_cast<TfmDBDependObj *>(OpenTableEditor(QStringLiteral("t"), db));
      ASSERT_NE(editor, nullptr);
      editor->cxPages()->SetActivePage(editor->tsData());
      ASSERT_TRUE(WaitUntil([editor] {
        return editor->DataFm() && editor->DataFm()->Active() && !editor->IsDataBusy();
      }));
      QCoreApplication::processEvents();
      TDataGridTableView *v = editor->DataFm()->RootView();
      ASSERT_NE(v, nullptr);
      ASSERT_GT(v->model()->rowCount(), 0);
      const QFontMetrics metrics(v->font());
      for (int c = 0; c < v->model()->columnCount(); ++c) {
        const QString text = v->CellText(v->model()->index(0, c));
        // The cell's text is drawn three pixels in from either side.
        EXPECT_LE(metrics.horizontalAdvance(text), v->columnWidth(c) - 6)
            << S(text) << " in a column " << v->columnWidth(c) << " wide, font "
            << S(v->font().toString());
      }
      fonts << v->font().toString();
      editor->SetCloseWithoutQuestions(true);
      editor->close();
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(fonts.count(fonts.value(0)), fonts.size()) << S(fonts.join(QStringLiteral(" | ")));
    // The dark skin's scroll bars stay its own, flat and dark.
    TAppearanceTheme *dark =
        GetMyAppSettings()->Appearance()->Themes()->FindByName(QStringLiteral("Dark"));
    dmGlobal()->Hooks().ApplyTheme(dark);
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 100);
    bar.resize(bar.sizeHint().width(), 200);
    EXPECT_EQ(bar.sizeHint().width(), 14);
    const QImage shot = bar.grab().toImage();
    EXPECT_LT(shot.pixelColor(shot.width() / 2, shot.height() - 2).lightness(), 100);
    dmGlobal()->Hooks().ApplyTheme(
        GetMyAppSettings()->Appearance()->Themes()->FindByName(QStringLiteral("Light")));
  });
}
