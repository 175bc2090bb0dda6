// Highlighting a large dump in the SQL editor: a dump of TESSALY_BENCH_DUMP_ROWS
// rows (default 600000, about 50 MB and 600,000 lines; 20000 for the smoke
// run), written by mariadb-dump from the sandbox server with one INSERT per
// row. Measured beside QScintilla's own SQL lexer on the same text:
//   - FirstScreen: the text set and the first screen styled;
//   - Keystroke: one character typed at line 500,000 (or near the end of a
//     shorter dump) until the screen is styled again; AnalyzeKeystroke the
//     same for the analysis alone, without an editor;
//   - Scan: the token scanner (and the rule engine's expressions) in MB/s.

#include "bench/BenchServer.h"
#include "editor/SQLUniMemo.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <sys/resource.h>

using namespace bench;
using SB = QsciScintillaBase;

namespace {

QString gDump;
qint64 gDumpBytes = 0;
long gRows = 600000;

void prepareDump() {
  MYSQL *m = connectRaw(QByteArray());
  run(m, "CREATE DATABASE IF NOT EXISTS `" + gServer.database + "`");
  run(m, "USE `" + gServer.database + "`");
  run(m, "DROP TABLE IF EXISTS orders");
  run(m, "CREATE TABLE orders (id INT PRIMARY KEY, customer VARCHAR(40), amount DECIMAL(10,2), "
         "created DATETIME, note VARCHAR(40)) ENGINE=InnoDB CHARACTER SET utf8mb4");
  run(m, "INSERT INTO orders SELECT seq, CONCAT('Customer ', seq % 977), (seq % 10007) / 100, "
         "'2024-01-01 00:00:00' + INTERVAL seq SECOND, IF(seq % 3 = 0, 'it''s', NULL) "
         "FROM seq_1_to_" +
             QByteArray::number(static_cast<qlonglong>(gRows)));
  mysql_close(m);
  QString tool = QStandardPaths::findExecutable(QStringLiteral("mariadb-dump"));
  if (tool.isEmpty())
    tool = QStandardPaths::findExecutable(QStringLiteral("mysqldump"));
  if (tool.isEmpty()) {
    std::fprintf(stderr, "no mariadb-dump or mysqldump on PATH\n");
    std::exit(1);
  }
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MYSQL_PWD"), QString::fromUtf8(gServer.password));
  p.setProcessEnvironment(env);
  p.start(tool, {QStringLiteral("--skip-extended-insert"), QStringLiteral("-h"),
                 QString::fromUtf8(gServer.host), QStringLiteral("-P"),
                 QString::number(gServer.port), QStringLiteral("-u"),
                 QString::fromUtf8(gServer.user), QString::fromUtf8(gServer.database)});
  QByteArray out;
  while (!p.waitForFinished(100))
    out += p.readAllStandardOutput();
  out += p.readAllStandardOutput();
  if (p.exitCode() != 0) {
    std::fprintf(stderr, "dump: %s\n", p.readAllStandardError().constData());
    std::exit(1);
  }
  gDumpBytes = out.size();
  gDump = QString::fromUtf8(out);
  m = connectRaw(QByteArray());
  run(m, "DROP DATABASE `" + gServer.database + "`");
  mysql_close(m);
}

TSQLUniSyn &Analyzer() {
  static TSQLUniSyn *analyzer = [] {
    auto *a = new TSQLUniSyn;
    a->LoadFromResourceName(QStringLiteral("LEXER"));
    return a;
  }();
  return *analyzer;
}

double peakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// The byte just after the last line on the screen.
long screenEnd(QsciScintilla &editor) {
  const long top = editor.SendScintilla(SB::SCI_DOCLINEFROMVISIBLE, editor.firstVisibleLine());
  const long lines = editor.SendScintilla(SB::SCI_LINESONSCREEN);
  return editor.SendScintilla(SB::SCI_POSITIONFROMLINE, top + lines);
}

// Runs the event loop until the screen is styled (our editor styles from
// its analysis thread).
void waitStyled(QsciScintilla &editor) {
  QElapsedTimer timer;
  timer.start();
  while (editor.SendScintilla(SB::SCI_GETENDSTYLED) < screenEnd(editor)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (timer.elapsed() > 120000) {
      std::fprintf(stderr, "the screen was never styled\n");
      std::exit(1);
    }
  }
}

std::unique_ptr<QsciScintilla> makeEditor(bool ours) {
  std::unique_ptr<QsciScintilla> editor;
  if (ours) {
    auto memo = std::make_unique<TSQLUniMemo>();
    memo->SetSyntObj(&Analyzer());
    editor = std::move(memo);
  } else {
    editor = std::make_unique<QsciScintilla>();
    editor->setUtf8(true);
    editor->setLexer(new QsciLexerSQL(editor.get()));
  }
  editor->resize(1000, 800);
  editor->show();
  return editor;
}

void setText(QsciScintilla &editor, bool ours) {
  if (ours)
    static_cast<TSQLUniMemo &>(editor).SetText(gDump);
  else
    editor.setText(gDump);
}

// Our editor styles itself; QScintilla's lexer styles what is asked for.
void styleScreen(QsciScintilla &editor, bool ours, long from) {
  if (ours)
    waitStyled(editor);
  else
    editor.SendScintilla(SB::SCI_COLOURISE, from, screenEnd(editor));
}

void FirstScreen(benchmark::State &state, bool ours) {
  for (auto _ : state) {
    state.PauseTiming();
    auto editor = makeEditor(ours);
    QCoreApplication::processEvents();
    state.ResumeTiming();
    setText(*editor, ours);
    styleScreen(*editor, ours, 0);
    state.PauseTiming();
    if (editor->SendScintilla(SB::SCI_GETENDSTYLED) < screenEnd(*editor))
      state.SkipWithError("the first screen was not styled");
    editor.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * gDumpBytes);
  state.counters["MB"] = double(gDumpBytes) / 1e6;
  state.counters["peak_rss_MB"] = peakRssMb();
}

void Keystroke(benchmark::State &state, bool ours) {
  auto editor = makeEditor(ours);
  setText(*editor, ours);
  const int line = std::min(500000, editor->lines() - 100);
  editor->setFirstVisibleLine(line - 10);
  styleScreen(*editor, ours, 0);
  if (ours) {
    // The whole text tokenized first: the keystrokes see a finished analysis.
    auto *memo = static_cast<TSQLUniMemo *>(editor.get());
    while (!memo->SyntClient()->Current()->Complete)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    waitStyled(*editor);
  }
  const long lineStart = editor->SendScintilla(SB::SCI_POSITIONFROMLINE, long(line));
  long at = lineStart + 7;
  // The insertion itself (QScintilla's handling of it included) apart from
  // the styling that follows.
  double insertMs = 0;
  QElapsedTimer timer;
  for (auto _ : state) {
    timer.start();
    editor->SendScintilla(SB::SCI_INSERTTEXT, static_cast<unsigned long>(at), "x");
    insertMs += double(timer.nsecsElapsed()) / 1e6;
    ++at;
    styleScreen(*editor, ours, lineStart);
  }
  state.counters["insert_ms"] = insertMs / double(state.iterations());
  state.counters["line"] = line;
  state.counters["MB"] = double(gDumpBytes) / 1e6;
}

// The analysis alone (no editor): one character typed at line 500,000 and
// the window there analysed again.
void AnalyzeKeystroke(benchmark::State &state) {
  auto client = Analyzer().AddClient();
  client->SetText(gDump);
  auto lineStart = [](int line) {
    int pos = 0;
    for (int l = 0; l < line && pos >= 0; ++l)
      pos = int(gDump.indexOf(u'\n', pos)) + 1;
    return pos;
  };
  const int lines = int(gDump.count(u'\n'));
  const int line = std::min(500000, lines - 100);
  int at = lineStart(line) + 7;
  client->SetTextWindow(TTextWindow{true, lineStart(line - 50), lineStart(line + 100)});
  client->Analyze();
  for (auto _ : state) {
    client->TextChanged(at++, 0, QStringLiteral("x"));
    client->Analyze();
  }
  state.counters["line"] = line;
  state.counters["window_tokens"] =
      client->Current()->WindowLast - client->Current()->WindowFirst + 1;
}

void Scan(benchmark::State &state, bool expressions) {
  const auto definition = Analyzer().Definition();
  qint64 tokens = 0;
  for (auto _ : state) {
    tokens = 0;
    definition->ScanTokens(
        gDump, 0,
        [&](const TSyntToken &) {
          ++tokens;
          return true;
        },
        !expressions);
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(state.iterations() * gDumpBytes);
  state.counters["tokens"] = double(tokens);
}

} // namespace

BENCHMARK_CAPTURE(FirstScreen, tessaly, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(FirstScreen, QsciLexerSQL, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Keystroke, tessaly, true)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(Keystroke, QsciLexerSQL, false)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(AnalyzeKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(Scan, scanner, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Scan, expressions, true)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!readServer())
    return 1;
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    gRows = 20000;
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_DUMP_ROWS"))
    gRows = qEnvironmentVariableIntValue("TESSALY_BENCH_DUMP_ROWS");
  gServer.database = "bench_editor_" + QByteArray::number(QCoreApplication::applicationPid());
  prepareDump();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
