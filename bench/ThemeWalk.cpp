// The theme walk and the font walk over a window of 250 to 4000 rows of
// controls (a label, an edit, a check box, a combo box and a button each).
// The walks do one registry lookup per component; the theme walk grows about
// linearly. The font walk grows faster from about 1000 rows on: every font
// change posts a layout request, and Qt looks through the posted events for
// one to merge with, which takes longer the more there are.

#include "appcore/ManagerAppearanceOptions.h"
#include "editorcore/EditorOptions.h"
#include "foundation/core/AppSettingsClasses.h"
#include "options/ControlStyleCommon.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

bool Smoke() {
  return qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE");
}

std::unique_ptr<QWidget> WindowOfRows(int Rows) {
  auto form = std::make_unique<QWidget>();
  for (int i = 0; i < Rows; ++i) {
    auto *row = new QWidget(form.get());
    new QLabel(QStringLiteral("Label"), row);
    new QLineEdit(row);
    new QCheckBox(row);
    new QComboBox(row);
    new QPushButton(row);
  }
  return form;
}

void BM_ThemeWalk(benchmark::State &state) {
  const int rows = Smoke() ? 20 : int(state.range(0));
  TManagerAppearanceOptions appearance;
  TEditorProperties editor;
  const std::unique_ptr<QWidget> form = WindowOfRows(rows);
  bool dark = false;
  for (auto _ : state) {
    TAppearanceThemes *themes = appearance.Themes();
    ApplyThemeToComponents(form.get(), dark ? themes->Dark() : themes->Blue(), &editor);
    QCoreApplication::processEvents();
    dark = !dark;
  }
  state.SetComplexityN(rows);
  state.SetItemsProcessed(state.iterations() * rows * 6);
}

void BM_FontWalk(benchmark::State &state) {
  const int rows = Smoke() ? 20 : int(state.range(0));
  TAppFonts fonts;
  const std::unique_ptr<QWidget> form = WindowOfRows(rows);
  int size = 8;
  for (auto _ : state) {
    fonts.SetSysFontSize(size);
    ApplyFontsToComponents(form.get(), &fonts, 1, 1);
    // The font changes post layout requests; a window handles them at once.
    QCoreApplication::processEvents();
    size = size == 8 ? 9 : 8; // a real change every time
  }
  state.SetComplexityN(rows);
  state.SetItemsProcessed(state.iterations() * rows * 6);
}

BENCHMARK(BM_ThemeWalk)
    ->RangeMultiplier(4)
    ->Range(250, 4000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_FontWalk)
    ->RangeMultiplier(4)
    ->Range(250, 4000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
