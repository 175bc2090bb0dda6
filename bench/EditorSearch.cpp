// Find all and replace all in a large script in the SQL editor, beside
// grep and sed on the same file. The script has TESSALY_BENCH_SCRIPT_MB
// megabytes (default 100, 1 for the smoke run) of INSERT lines.
//   - FindAllEngine: the search engine alone over the text, counting every
//     match of "Customer 1" (about one line in nine);
//   - FindAllEditor: Find with "all" in the editor (every match marked);
//   - ReplaceAllEditor: replacing "Customer 97'" (one line in 977) by
//     "Client 97'" in the editor, the text put back before each run;
//   - FindOneLineEditor: Find of the last value of a script of one line (an
//     extended INSERT of a tenth of the size), which the search walks in
//     windows along that line;
//   - grep_c and sed: the same searches by the system's tools on the file.

#include "editor/SQLUniMemo.h"
#include "editor/SearchMemo.h"
#include "editorcore/SearchEngine.h"
#include "foundation/forms/krDialogs.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

QString gText;
QString gOneLine;
QString gFile;
int gMatches = 0;

void prepareScript(qint64 megabytes) {
  QString text;
  text.reserve(megabytes * 1024 * 1024 + 200);
  for (qint64 row = 1; text.size() < megabytes * 1024 * 1024; ++row)
    text += QStringLiteral("INSERT INTO `orders` VALUES (%1,'Customer %2',%3.%4,'2024-01-01 "
                           "00:00:00',NULL);\n")
                .arg(row)
                .arg(row % 977)
                .arg(row % 10007)
                .arg(row % 100, 2, 10, QLatin1Char('0'));
  gText = text;
  // One INSERT of many rows on one line, as a dump writes it.
  QString line = QStringLiteral("INSERT INTO `orders` VALUES ");
  line.reserve(megabytes * 1024 * 1024 / 10 + 200);
  for (qint64 row = 1; line.size() < megabytes * 1024 * 1024 / 10; ++row)
    line += QStringLiteral("(%1,'Customer %2',%3.%4,NULL),")
                .arg(row)
                .arg(row % 977)
                .arg(row % 10007)
                .arg(row % 100, 2, 10, QLatin1Char('0'));
  gOneLine = line + QStringLiteral("(0,'Last customer',0,NULL);");
  QFile f(gFile);
  if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(gFile));
    std::exit(1);
  }
}

void FindAllEngine(benchmark::State &state) {
  int count = 0;
  for (auto _ : state) {
    TSearchEngine engine;
    engine.Init(std::make_shared<TTextSearchSource>(gText),
                std::make_shared<TTunedBoyerMooreMatcher>(), soDown | soMatchCase,
                QStringLiteral("Customer 1"));
    count = 0;
    while (engine.FindNext())
      ++count;
    benchmark::DoNotOptimize(count);
  }
  gMatches = count;
  state.counters["matches"] = count;
  state.SetBytesProcessed(state.iterations() * gText.size());
}

// An editor holding the script with a search on it; information boxes are
// answered at once.
struct SearchedEditor {
  TSQLUniMemo memo;
  TSearchMemo search{&memo};
  SearchedEditor() {
    memo.resize(800, 600);
    memo.SetText(gText);
    SetDialogRunHook(
        [](QDialog *dialog) { QTimer::singleShot(0, dialog, [dialog] { dialog->done(mrOk); }); });
  }
  ~SearchedEditor() { SetDialogRunHook(nullptr); }
};

TSearchInfo &Fill(TSearchInfo &info, const QString &find, const QString &replace) {
  info = TSearchInfo();
  info.TextToSearch = find;
  info.TextToReplace = replace;
  info.StringSearchOptions = soDown | soMatchCase;
  info.Origin = soEntireScope;
  info.Result = SearchResultAll;
  return info;
}

void FindAllEditor(benchmark::State &state) {
  SearchedEditor e;
  e.search.OnShowSearchForm = [](QObject *) {
    Fill(FindSearchInfo(), QStringLiteral("Customer 1"), QString());
    return true;
  };
  for (auto _ : state) {
    e.memo.SetSel(0, 0);
    e.search.Search();
  }
  state.counters["marks"] = double(e.memo.SearchMarks().size());
  state.SetBytesProcessed(state.iterations() * gText.size());
}

void ReplaceAllEditor(benchmark::State &state) {
  SearchedEditor e;
  e.search.OnShowReplaceForm = [](QObject *, const QString &, bool) {
    Fill(ReplaceSearchInfo(), QStringLiteral("Customer 97'"), QStringLiteral("Client 97'"));
    return true;
  };
  for (auto _ : state) {
    state.PauseTiming();
    e.memo.SetText(gText);
    e.memo.SetSel(0, 0);
    state.ResumeTiming();
    e.search.Replace();
  }
  state.counters["replaced"] = e.search.ReplaceCount();
  state.SetBytesProcessed(state.iterations() * gText.size());
}

void FindOneLineEditor(benchmark::State &state) {
  SearchedEditor e;
  e.memo.SetText(gOneLine);
  e.search.OnShowSearchForm = [](QObject *) {
    Fill(FindSearchInfo(), QStringLiteral("Last customer"), QString()).Result = mrOk;
    return true;
  };
  for (auto _ : state) {
    e.memo.SetSel(0, 0);
    e.search.Search();
  }
  state.counters["found_at"] = e.memo.SelStart();
  state.SetBytesProcessed(state.iterations() * gOneLine.size());
}

void Tool(benchmark::State &state, const QString &program, const QStringList &args) {
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit) {
      state.SkipWithError("the tool did not run");
      return;
    }
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
  }
  state.SetBytesProcessed(state.iterations() * gText.size());
}

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  qint64 megabytes = qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE") ? 1 : 100;
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SCRIPT_MB"))
    megabytes = qEnvironmentVariableIntValue("TESSALY_BENCH_SCRIPT_MB");
  QTemporaryDir dir;
  gFile = dir.filePath(QStringLiteral("script.sql"));
  prepareScript(megabytes);

  benchmark::RegisterBenchmark("FindAllEngine", FindAllEngine)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("FindAllEditor", FindAllEditor)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  benchmark::RegisterBenchmark("ReplaceAllEditor", ReplaceAllEditor)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  benchmark::RegisterBenchmark("FindOneLineEditor", FindOneLineEditor)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  benchmark::RegisterBenchmark(
      "grep_c",
      [](benchmark::State &s) {
        Tool(s, QStringLiteral("grep"),
             {QStringLiteral("-c"), QStringLiteral("-F"), QStringLiteral("Customer 1"), gFile});
      })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(
      "sed",
      [](benchmark::State &s) {
        Tool(s, QStringLiteral("sed"), {QStringLiteral("s/Customer 97'/Client 97'/g"), gFile});
      })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
