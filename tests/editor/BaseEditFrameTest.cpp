#include "tests/editorcore/SharedAnalyzer.h"
#include "editor/BaseEditFrame.h"

#include "editor/BaseFindTextF.h"
#include "editor/BaseReplaceTextF.h"
#include "editor/SQLUniMemo.h"
#include "editor/VantixDialogs.h"
#include "editorcore/EditorAutoCorrection.h"
#include "editorcore/EditorOptions.h"
#include "editorcore/EditorSchemes.h"
#include "editorcore/EditorCodeCompletionStyles.h"
#include "appcore/MyServer.h"
#include "foundation/core/CompressedFileStream.h"
#include "foundation/forms/krDialogs.h"
#include "shell/WindowMessages.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <atomic>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

// The loader's messages as the frame receives them.
struct LoaderLog : QObject {
  struct Message {
    int Code;
    qint64 Value;
    QString Text;
  };
  QList<Message> Messages;
  bool eventFilter(QObject *, QEvent *e) override {
    if (TWindowMessageEvent::Is(e, wmEditFrameLoader)) {
      const auto *m = static_cast<TWindowMessageEvent *>(e);
      Messages.append({int(m->WParam()), m->LParam(), m->Data().toString()});
    }
    return false;
  }
  QList<qint64> Values(int code) const {
    QList<qint64> v;
    for (const Message &m : Messages)
      if (m.Code == code)
        v << m.Value;
    return v;
  }
};

// A frame with a status bar and a progress bar lent to it, shown.
struct Framed {
  QWidget window;
  TBaseEditFrame *frame;
  TStatusBar status;
  QProgressBar progress;
  LoaderLog log;
  explicit Framed(TBaseEditFrame *f = nullptr) {
    frame = f ? f : CreateFrame<TBaseEditFrame>();
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    layout->addWidget(&status);
    window.resize(720, 400);
    frame->SetStatus(&status);
    frame->SetProgress(&progress);
    frame->installEventFilter(&log);
    window.show();
  }
  ~Framed() { delete frame; }
  void Load(const QString &file) {
    QString name = file;
    EXPECT_TRUE(frame->LoadFromFile(name, false, QString()));
    frame->WaitForLoader();
  }
  QString Panel(int i) const { return status.PanelText(i); }
};

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

QByteArray ReadFile(const QString &path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// Three lines of "abcd" with their middle column (b and c) selected as a
// user selects it, with Alt+Shift and the arrow keys.
void SelectTheMiddleColumn(TBaseEditFrame *Frame) {
  TSQLUniMemo *memo = Frame->smmEdit();
  Frame->SetText(QStringLiteral("abcd\nabcd\nabcd"));
  memo->SetCaretXY(1, 0);
  for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right})
    QTest::keyClick(memo, key, Qt::AltModifier | Qt::ShiftModifier);
}

// The file's text as iconv reads it (in UTF-8).
QByteArray Iconv(const QString &path, const char *from) {
  QProcess p;
  p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QLatin1String(from), QStringLiteral("-t"),
                                    QStringLiteral("UTF-8"), path});
  p.waitForFinished();
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput();
}

// Runs the handler once the window runs modally. A file dialog lets events
// through while it is still being shown, before its loop runs, so the
// handler waits a little more once the dialog is up.
void WhenShown(QWidget *window, std::function<void()> handler) {
  QTimer::singleShot(5, window, [window, handler] {
    if (QApplication::activeModalWidget() == window && window->isVisible())
      QTimer::singleShot(50, window, handler);
    else
      WhenShown(window, handler);
  });
}

// Answers every message box with OK, noting its text and the frame's
// message panel at that moment.
struct Boxes {
  QStringList Texts;
  QStringList Panels;
  explicit Boxes(TStatusBar *status = nullptr) {
    SetDialogRunHook([this, status](QDialog *d) {
      if (auto *box = qobject_cast<TMessageForm *>(d))
        Texts << box->Model().Message;
      if (status)
        Panels << status->PanelText(6);
      QTimer::singleShot(0, d, [d] { d->done(mrOk); });
    });
  }
  ~Boxes() { SetDialogRunHook(nullptr); }
};

} // namespace

TEST(EditFrameLoading, ReportsProgressAboutOncePerDigit) {
  QTemporaryDir dir;
  Framed f;
  f.Load(WriteFile(dir, QStringLiteral("big.sql"), QByteArray(1000000, 'a')));
  EXPECT_EQ(f.frame->GetText().size(), 1000000);
  EXPECT_EQ(f.log.Values(7), QList<qint64>{1000000});
  const QList<qint64> steps = f.log.Values(2);
  ASSERT_FALSE(steps.isEmpty());
  qint64 last = 0;
  for (qint64 s : steps) {
    EXPECT_GE(s - last, 166666);
    last = s;
  }
  EXPECT_EQ(last, 1000000);
  EXPECT_EQ(f.log.Messages.first().Code, 1);
  EXPECT_EQ(f.log.Messages.last().Code, 8);
  EXPECT_FALSE(f.frame->Modified());
  EXPECT_FALSE(f.frame->FileLoading());

  f.log.Messages.clear();
  f.Load(WriteFile(dir, QStringLiteral("five.sql"), "abcde"));
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("abcde"));
  EXPECT_EQ(f.log.Values(7), QList<qint64>{5});
  EXPECT_EQ(f.log.Values(2), QList<qint64>{5});

  f.log.Messages.clear();
  f.Load(WriteFile(dir, QStringLiteral("empty.sql"), QByteArray()));
  EXPECT_EQ(f.frame->GetText(), QString());
  EXPECT_TRUE(f.log.Values(7).isEmpty());
  EXPECT_TRUE(f.log.Values(2).isEmpty());
  EXPECT_FALSE(f.frame->ErrorOnLoading());
}

TEST(EditFrameLoading, AStoppedLoadKeepsTheText) {
  QTemporaryDir dir;
  Framed f;
  f.frame->SetText(QStringLiteral("select 1"));
  const QString path = WriteFile(dir, QStringLiteral("big.sql"), QByteArray(20000000, 'x'));
  QString name = path;
  bool cancelled = false;
  f.frame->OnCancel = [&](QObject *) { cancelled = true; };
  ASSERT_TRUE(f.frame->LoadFromFile(name, false, QString()));
  f.frame->StopLoading();
  f.frame->WaitForLoader();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("select 1"));
  EXPECT_EQ(f.Panel(6), QStringLiteral("Interrupted by user!"));
  EXPECT_FALSE(f.frame->IsLoadingFile());
}

// Loading into a document of its own: the thread fills the document, the
// editor keeps its text until the whole is in, then shows it at once with
// its UTF-16 positions, unmodified and without undo steps; it edits as any
// text. A stopped load keeps the old text.
TEST(EditFrameLoading, AFileLoadsIntoADocumentOfItsOwnShownWhenComplete) {
  QTemporaryDir dir;
  QByteArray bytes;
  for (int i = 0; bytes.size() < 3000000; ++i)
    bytes += "INSERT INTO t VALUES (" + QByteArray::number(i) +
             ", 'Stra\xc3\x9f"
             "e');\n";
  const QString path = WriteFile(dir, QStringLiteral("own.sql"), bytes);
  const QString text = QString::fromUtf8(bytes);
  for (bool stop : {false, true}) {
    Framed f;
    f.frame->SetLoadIntoOwnDocument(true);
    f.frame->SetText(QStringLiteral("select 1"));
    QList<bool> loaded;
    f.frame->OnLoaded = [&loaded](QObject *, bool done) { loaded << done; };
    QString name = path;
    ASSERT_TRUE(f.frame->LoadFromFile(name, false, QString()));
    EXPECT_EQ(f.frame->GetText(), QStringLiteral("select 1"));
    if (stop)
      f.frame->StopLoading();
    f.frame->WaitForLoader();
    EXPECT_EQ(loaded, QList<bool>{!stop});
    if (stop) {
      EXPECT_EQ(f.frame->GetText(), QStringLiteral("select 1"));
      continue;
    }
    TSQLUniMemo *memo = f.frame->smmEdit();
    ASSERT_EQ(memo->TextLength(), int(text.size()));
    EXPECT_EQ(f.frame->GetText(), text);
    EXPECT_FALSE(f.frame->Modified());
    EXPECT_FALSE(memo->isUndoAvailable());
    // positions count UTF-16 units: the last line's "ß" where the text has it
    const int last = int(text.lastIndexOf(QChar(0xDF)));
    EXPECT_EQ(memo->TextRange(last, 2), QStringLiteral("\u00DF"
                                                       "e"));
    memo->SetCaretPos(0);
    memo->insert(QStringLiteral("-- loaded\n"));
    EXPECT_TRUE(f.frame->Modified());
    EXPECT_TRUE(memo->isUndoAvailable());
    EXPECT_TRUE(f.frame->GetText().startsWith(QStringLiteral("-- loaded\nINSERT")));
  }
}

// A line typed into a script ends as most of the script's lines end, so
// that the file saved again has one kind of line break; in a document of
// its own too (the script window's).
TEST(EditFrameLoading, LinesTypedEndAsTheScriptsLinesEnd) {
  QTemporaryDir dir;
  struct Case {
    const char *name, *file, *saved;
  } cases[] = {
      {"CR LF", "select 1;\r\nselect 2;\r\n", "select 1;\r\nx\r\nselect 2;\r\n"},
      {"LF", "select 1;\nselect 2;\n", "select 1;\nx\nselect 2;\n"},
      {"mostly CR LF", "select 1;\r\nselect 2;\nselect 3;\r\n",
       "select 1;\r\nx\r\nselect 2;\nselect 3;\r\n"},
      {"one line", "select 1;", "select 1;\nx"},
  };
  for (const bool own : {false, true})
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      Framed f;
      f.frame->SetLoadIntoOwnDocument(own);
      const QString path = WriteFile(dir, QStringLiteral("lines.sql"), c.file);
      f.Load(path);
      TSQLUniMemo *memo = f.frame->smmEdit();
      QApplication::setActiveWindow(&f.window);
      memo->setFocus();
      memo->SetCaretXY(9, 0);
      QTest::keyClick(memo, Qt::Key_Return);
      QTest::keyClicks(memo, QStringLiteral("x"));
      QString name = path;
      ASSERT_TRUE(f.frame->SaveToFile(name, false, QString()));
      EXPECT_EQ(ReadFile(path), QByteArray(c.saved)) << own;
    }
}

// With a progress bar lent to the frame or without one (an object's editor,
// the explorer's script view), a file that cannot be opened is said and the
// text stays.
TEST(EditFrameLoading, ABrokenFileShowsTheErrorAndKeepsTheText) {
  QTemporaryDir dir;
  const QString broken =
      WriteFile(dir, QStringLiteral("broken.zsql"),
                QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00\xff", 9) + "not a zlib stream");
  for (const bool lent : {true, false}) {
    Framed f;
    if (!lent)
      f.frame->SetProgress(nullptr);
    Boxes boxes(&f.status);
    f.frame->SetText(QStringLiteral("select 1"));
    f.Load(broken);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.Texts.size(), 1) << lent;
    EXPECT_TRUE(boxes.Texts[0].contains(QStringLiteral("damaged"))) << boxes.Texts[0].toStdString();
    if (lent) {
      EXPECT_EQ(boxes.Panels[0], QStringLiteral("Error: ") + boxes.Texts[0]);
    }
    EXPECT_TRUE(f.frame->ErrorOnLoading());
    EXPECT_EQ(f.frame->GetText(), QStringLiteral("select 1"));
    EXPECT_EQ(f.Panel(6), QString()); // the end of the load clears it
  }
}

TEST(EditFrameLoading, CompressedScriptsUnpackIntoATemporaryFileThatGoesAway) {
  QTemporaryDir dir;
  QString first = dir.filePath(QStringLiteral("one.zsql")),
          second = dir.filePath(QStringLiteral("two.zsql"));
  QString firstTemp;
  {
    Framed f;
    f.frame->SetText(QStringLiteral("select 'один';\nselect 2;"));
    ASSERT_TRUE(f.frame->SaveToFile(first, false, QString()));
    f.frame->SetText(QStringLiteral("select 3;"));
    ASSERT_TRUE(f.frame->SaveToFile(second, false, QString()));
    f.frame->Clear();
    f.Load(first);
    EXPECT_EQ(f.frame->GetText(), QStringLiteral("select 'один';\r\nselect 2;\r\n"));
    firstTemp = f.frame->TempHeader().TmpName;
    ASSERT_TRUE(QFile::exists(firstTemp));
    // Unicode scripts begin with the byte-order mark.
    EXPECT_TRUE(ReadFile(firstTemp).startsWith("\xFF\xFE"));
    f.Load(second);
    EXPECT_FALSE(QFile::exists(firstTemp));
    firstTemp = f.frame->TempHeader().TmpName;
    EXPECT_TRUE(QFile::exists(firstTemp));
  }
  EXPECT_FALSE(QFile::exists(firstTemp));
}

TEST(EditFrameSaving, CharacterSetsReadBackByIconv) {
  QTemporaryDir dir;
  Framed f;
  struct Case {
    const char *charsetName; // as the save dialog offers it
    bool dontAddBom;
    const char *text;
    const char *iconvName;
    QByteArray prefix;
  } cases[] = {
      {"cp1251 (Windows Cyrillic)", false, "select 'Привет';\n-- мир", "CP1251", {}},
      {"Codepage 1252 - Western Europe, America", false, "select 'Grüße café';", "CP1252", {}},
      {"Unicode (UTF-8)", false, "select 'Grüße 😀 мир';", "UTF-8", "\xEF\xBB\xBF"},
      {"Unicode (UTF-8)", true, "select 'Grüße 😀 мир';", "UTF-8", {}},
      {"Unicode (UCS-2)", false, "select 'Grüße 😀 мир';", "UTF-16", "\xFF\xFE"},
      {"Unicode (UCS-2)", true, "select 'Grüße 😀 мир';", "UTF-16LE", {}},
  };
  int n = 0;
  for (const Case &c : cases) {
    const QString path = dir.filePath(QStringLiteral("saved%1.sql").arg(n++));
    f.frame->SetText(QString::fromUtf8(c.text));
    TCodePageSaveDlg *dlg = f.frame->dlgSave();
    WhenShown(dlg, [&, dlg, path] {
      // What a user types into the name box.
      dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
          ->setText(QFileInfo(path).fileName());
      dlg->cbCodePage()->setCurrentText(QLatin1String(c.charsetName));
      dlg->chDontAddBOM()->setChecked(c.dontAddBom);
      static_cast<QDialog *>(dlg)->accept(); // QFileDialog's own accept
    });
    QString name;
    ASSERT_TRUE(f.frame->SaveToFile(name, true, dir.path())) << c.charsetName;
    EXPECT_EQ(name, path);
    const QByteArray bytes = ReadFile(path);
    EXPECT_TRUE(bytes.startsWith(c.prefix)) << c.charsetName << c.dontAddBom;
    if (c.prefix.isEmpty() && QByteArray(c.iconvName).startsWith("UTF")) {
      EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE"));
    }
    QByteArray expected = QByteArray(c.text);
    if (QByteArray(c.iconvName) == "UTF-8")
      expected.prepend(c.prefix);
    EXPECT_EQ(Iconv(path, c.iconvName), expected) << c.charsetName << c.dontAddBom;
    EXPECT_FALSE(f.frame->Modified());
  }
  EXPECT_EQ(f.frame->CurrCharset(), ctUnicode);
  EXPECT_EQ(f.Panel(5), QStringLiteral("Unicode (UCS-2)"));
}

// A character the chosen code page has no byte for is not written as "?",
// in a plain script or a compressed one: Save in the editor's menu refuses
// with the character named, the old file stays, the text stays modified and
// keeps the code page of the file it came from; a text the code page holds is
// saved in it.
TEST(EditFrameSaving, ACharacterTheCodePageCannotHoldRefusesTheSave) {
  QTemporaryDir dir;
  Framed f;
  Boxes boxes;
  struct Case {
    const char *charsetName, *text, *symbol;
  } cases[] = {
      {"Codepage 1252 - Western Europe, America", "select 'Grüße 😀';", "😀 (U+1F600)"},
      {"Codepage 1252 - Western Europe, America", "select 'мир';", "м (U+043C)"},
      {"cp1251 (Windows Cyrillic)", "select 'мир', 'Grüße';", "ü (U+00FC)"},
      {"cp1251 (Windows Cyrillic)", "select 'мир';", nullptr},
  };
  int n = 0;
  for (const char *extension : {".sql", ".zsql"}) {
    for (const Case &c : cases) {
      const QString path = WriteFile(
          dir, QStringLiteral("old%1%2").arg(n++).arg(QLatin1String(extension)), "select old;");
      const std::string what = std::string(c.text) + " in " + extension;
      boxes.Texts.clear();
      // The text came from a UTF-8 file.
      f.frame->SetCurrCharset(ctUtf8);
      f.frame->SetText(QString::fromUtf8(c.text));
      f.frame->SetModified(true);
      TCodePageSaveDlg *dlg = f.frame->dlgSave();
      WhenShown(dlg, [&, dlg, path] {
        dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
            ->setText(QFileInfo(path).fileName());
        dlg->cbCodePage()->setCurrentText(QLatin1String(c.charsetName));
        // The file is there: the dialog asks whether to replace it.
        std::function<void()> answer = [&answer] {
          auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
          if (box && box->button(QMessageBox::Yes))
            box->button(QMessageBox::Yes)->click();
          else
            QTimer::singleShot(10, answer);
        };
        QTimer::singleShot(10, answer);
        static_cast<QDialog *>(dlg)->accept();
      });
      f.frame->dlgSave()->setDirectory(dir.path());
      f.frame->smmEdit()->setFocus();
      QMenu *menu = f.frame->PopupMenu();
      menu->popup(f.frame->smmEdit()->mapToGlobal(QPoint(20, 20)));
      ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
      f.frame->Action(QStringLiteral("sqlSaveToFile"))->trigger();
      menu->hide();
      if (c.symbol) {
        ASSERT_EQ(boxes.Texts.size(), 1) << what;
        EXPECT_TRUE(boxes.Texts[0].contains(QString::fromUtf8(c.symbol)))
            << boxes.Texts[0].toStdString();
        EXPECT_TRUE(boxes.Texts[0].contains(QLatin1String(c.charsetName)))
            << boxes.Texts[0].toStdString();
        EXPECT_EQ(ReadFile(path), QByteArray("select old;")) << what;
        EXPECT_TRUE(f.frame->Modified()) << what;
        EXPECT_EQ(f.frame->GetText(), QString::fromUtf8(c.text));
        EXPECT_EQ(f.frame->CurrCharset(), ctUtf8) << what;
        EXPECT_EQ(f.Panel(5), GetEncodingDisplayName(ctUtf8)) << what;
      } else {
        EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join('|').toStdString();
        QString written = path;
        QByteArray expected(c.text);
        if (QLatin1String(extension) == QLatin1String(".zsql")) {
          TCompressedFileHeader header;
          written =
              TDecompressor(path, header, dir.filePath(QStringLiteral("unpacked")), nullptr).Run();
          expected += "\r\n";
        }
        EXPECT_EQ(Iconv(written, "CP1251"), expected) << what;
        EXPECT_FALSE(f.frame->Modified());
        EXPECT_EQ(f.Panel(5), QLatin1String(c.charsetName)) << what;
      }
    }
  }
}

namespace {
// Holds the saves that begin meanwhile at their start until Open: what the
// event loop does before then happens while the writer is still at work,
// however fast the machine or however busy. A save on the window's thread
// waits here in vain (for a while) with the event loop stopped.
struct HeldSave {
  std::atomic<bool> open{false};
  std::atomic<bool> heldOnTheWindowsThread{false};
  HeldSave() {
    SaveThreadStartHook() = [this] {
      if (QThread::currentThread() == QCoreApplication::instance()->thread())
        heldOnTheWindowsThread = true;
      QElapsedTimer clock;
      clock.start();
      while (!open.load() && clock.elapsed() < 10000)
        QThread::msleep(1);
    };
  }
  ~HeldSave() { SaveThreadStartHook() = nullptr; }
  void Open() { open = true; }
};

// Saves the frame's script to Path and checks that it was written in the
// writer's thread: the event loop ran meanwhile (a timer fired), with the
// editor read-only, and the script is saved afterwards.
bool SaveWatchingTheEventLoop(Framed &f, const QString &path) {
  bool ticked = false, readOnlyMeanwhile = false;
  HeldSave held;
  QTimer::singleShot(0, f.frame, [&] {
    ticked = true;
    readOnlyMeanwhile = f.frame->smmEdit()->isReadOnly();
    held.Open();
  });
  QString name = path;
  const bool saved = f.frame->SaveToFile(name, false, QString());
  EXPECT_FALSE(held.heldOnTheWindowsThread);
  EXPECT_TRUE(ticked);
  EXPECT_TRUE(readOnlyMeanwhile);
  EXPECT_FALSE(f.frame->smmEdit()->isReadOnly());
  EXPECT_FALSE(f.frame->IsSavingFile());
  EXPECT_FALSE(f.frame->Modified());
  return saved;
}

// A save of a changed script stopped at once: the file at Path keeps its
// bytes, nothing is left beside it, the script stays modified and editable.
void StopASaveAtOnce(Framed &f, const QString &path, const QString &text) {
  const QByteArray old = ReadFile(path);
  f.frame->SetText(text + QStringLiteral("select 'new';\n"));
  f.frame->SetModified(true);
  HeldSave held;
  QTimer::singleShot(0, f.frame, [&] {
    f.frame->StopLoading();
    held.Open();
  });
  QString name = path;
  EXPECT_FALSE(f.frame->SaveToFile(name, false, QString()));
  EXPECT_TRUE(f.frame->SaveStopped());
  EXPECT_TRUE(f.frame->Modified());
  EXPECT_FALSE(f.frame->smmEdit()->isReadOnly());
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
} // namespace

// A large script is encoded and written in the writer's thread: the event
// loop runs meanwhile (a timer fires), the editor is read-only while it
// writes, the progress reaches the frame, and Stop keeps the old file.
TEST(EditFrameSaving, ALargeScriptIsWrittenOffTheGuiThreadAndStopKeepsTheOldFile) {
  QTemporaryDir dir;
  Framed f;
  Boxes boxes(&f.status);
  QString text;
  const QString line = QStringLiteral("select 'Grüße мир', %1;\n");
  for (int i = 0; text.size() < 24 * 1024 * 1024; ++i)
    text += line.arg(i);
  f.frame->SetText(text);
  f.frame->SetModified(true);
  const QString path = dir.filePath(QStringLiteral("big.sql"));

  ASSERT_TRUE(SaveWatchingTheEventLoop(f, path));
  const QString saved = f.frame->GetText();
  const QByteArray bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 2 + saved.size() * 2);
  EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                               (bytes.size() - 2) / 2),
            saved);
  ASSERT_FALSE(f.log.Messages.isEmpty());
  EXPECT_EQ(f.log.Messages.first().Code, 9);
  EXPECT_EQ(f.log.Values(7), QList<qint64>{saved.size()});
  EXPECT_GT(f.log.Values(2).size(), 3);
  EXPECT_EQ(f.log.Values(2).last(), saved.size());
  EXPECT_EQ(f.log.Messages.last().Code, 8);

  // Stopped at once: the old file stays, the script stays modified.
  StopASaveAtOnce(f, path, text);
  EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join('|').toStdString();
  EXPECT_EQ(f.Panel(6), QStringLiteral("Interrupted by user!"));
}

// A compressed script is packed in the writer's thread too: the event loop
// runs meanwhile, the file reads back line by line with CR LF, and Stop
// keeps the old file and no part beside it.
TEST(EditFrameSaving, ACompressedScriptIsPackedOffTheGuiThreadAndStopKeepsTheOldFile) {
  QTemporaryDir dir;
  Framed f;
  Boxes boxes(&f.status);
  QString text;
  // Every kind of line end the editor knows, and a last line without one.
  const QString lines[] = {QStringLiteral("select 'Grüße мир', %1;\n"),
                           QStringLiteral("select %1;\r\n"), QStringLiteral("-- %1\r")};
  for (int i = 0; text.size() < 8 * 1024 * 1024; ++i)
    text += lines[i % 3].arg(i);
  text += QStringLiteral("select 'end'");
  f.frame->SetText(text);
  f.frame->SetModified(true);
  const QString path = dir.filePath(QStringLiteral("big.zsql"));

  ASSERT_TRUE(SaveWatchingTheEventLoop(f, path));
  EXPECT_GT(f.log.Values(2).size(), 3);
  EXPECT_EQ(f.log.Values(2).last(), text.size());
  const QByteArray packed = ReadFile(path);

  QString expected = text;
  expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  expected.replace(u'\r', u'\n');
  expected.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  expected += QStringLiteral("\r\n");
  f.frame->Clear();
  f.Load(path);
  EXPECT_EQ(f.frame->GetText(), expected);

  // Stopped at once: the old file stays, with no part left beside it.
  StopASaveAtOnce(f, path, text);
  EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join('|').toStdString();
}

TEST(EditFrameSaving, AFailedSaveAnswersFalseAndKeepsTheOldFile) {
  QTemporaryDir dir;
  Framed f;
  Boxes boxes;
  const QString path = WriteFile(dir, QStringLiteral("old.sql"), "select old;");
  // Text that does not compress much either.
  QString text;
  QRandomGenerator random(7);
  for (int i = 0; i < 100000; ++i)
    text += QChar(u'a' + random.bounded(26));
  f.frame->SetText(text);
  // Files may not grow past 1000 bytes for the length of the save (the tests
  // run as root, for whom a read-only folder is writable).
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 1000;
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  QString name = path;
  const bool saved = f.frame->SaveToFile(name, false, QString());
  QString zname = dir.filePath(QStringLiteral("old.zsql"));
  QFile::copy(path, zname);
  const bool zsaved = f.frame->SaveToFile(zname, false, QString());
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved);
  EXPECT_FALSE(zsaved);
  EXPECT_EQ(ReadFile(path), QByteArray("select old;"));
  EXPECT_EQ(ReadFile(zname), QByteArray("select old;"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
  EXPECT_EQ(boxes.Texts.size(), 2);
}

namespace {
// A frame whose completion list holds two names.
class CompletingFrame : public TBaseEditFrame {
public:
  int Lists = 0;

protected:
  void GetCompletionList(QStringList &Items, QStringList &Display) override {
    ++Lists;
    Items = {QStringLiteral("select"), QStringLiteral("selection")};
    Display = Items;
  }
};
} // namespace

TEST(EditFrame, CompletionOpensAfterTheSensitivityIsReached) {
  TEditorProperties settings;
  settings.CodeCompletion()->SetCodeCompletion(true);
  settings.CodeCompletion()->SetSensitivity(3);
  settings.CodeCompletion()->SetDelay(1);
  auto *frame = CreateFrame<CompletingFrame>();
  Framed f(frame);
  frame->SetEditorProperties(&settings);
  frame->smmEdit()->setFocus();
  QTest::keyClicks(frame->smmEdit(), QStringLiteral("se"));
  QTest::qWait(20);
  EXPECT_FALSE(frame->CompletionActive());
  QTest::keyClick(frame->smmEdit(), Qt::Key_L);
  // The delay timer opens it; a loaded machine may need longer than the delay.
  EXPECT_TRUE(QTest::qWaitFor([frame] { return frame->CompletionActive(); }, 5000));
  EXPECT_EQ(frame->Lists, 1);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(&f.window, QStringLiteral("EditFrameCompletion")));
  QTest::keyClick(frame->smmEdit(), Qt::Key_Return);
  EXPECT_EQ(frame->GetText(), QStringLiteral("select"));

  // A hidden editor (its page left, say) takes its open list away with it.
  QTest::keyClicks(frame->smmEdit(), QStringLiteral(" sel"));
  ASSERT_TRUE(QTest::qWaitFor([frame] { return frame->CompletionActive(); }, 5000));
  frame->hide();
  EXPECT_FALSE(frame->CompletionActive());
  frame->show();
  frame->smmEdit()->setFocus();

  // Typing in front of a word opens nothing.
  frame->SetText(QStringLiteral("ect"));
  frame->smmEdit()->SetCaretPos(0);
  QTest::keyClicks(frame->smmEdit(), QStringLiteral("sel"));
  QTest::qWait(20);
  EXPECT_FALSE(frame->CompletionActive());
  EXPECT_EQ(frame->Lists, 2);
}

namespace {
// Offers a function, which goes in with its parentheses and the caret
// between them.
class FunctionCompletingFrame : public TBaseEditFrame {
public:
  using TBaseEditFrame::TBaseEditFrame;

protected:
  void GetCompletionList(QStringList &Items, QStringList &Display) override {
    Items = {QStringLiteral("now")};
    Display = Items;
  }
  QString CompletionInsertText(const QString &Item, int) override {
    FIsACMoveCursor = true;
    return Item + QStringLiteral("()");
  }
};

template <class T>
void TypeBlankAndX(bool acceptBySpace, const QString &typed, const QString &expected) {
  TEditorProperties settings;
  settings.CodeCompletion()->SetCodeCompletion(true);
  settings.CodeCompletion()->SetSensitivity(1);
  settings.CodeCompletion()->SetDelay(1);
  settings.CodeCompletion()->SetParametersCompletion(false);
  settings.CodeCompletion()->SetAcceptBySpace(acceptBySpace);
  auto *frame = CreateFrame<T>();
  Framed f(frame);
  frame->SetEditorProperties(&settings);
  frame->smmEdit()->setFocus();
  QTest::keyClicks(frame->smmEdit(), typed);
  ASSERT_TRUE(QTest::qWaitFor([frame] { return frame->CompletionActive(); }, 5000));
  QTest::keyClick(frame->smmEdit(), Qt::Key_Space);
  EXPECT_FALSE(frame->CompletionActive());
  QTest::keyClick(frame->smmEdit(), Qt::Key_X);
  EXPECT_EQ(frame->GetText(), expected);
}
} // namespace

// "Accept by Space key too": a blank typed in the open list takes its
// selected entry and follows it (after a function's parentheses); without
// the option the blank is only typed.
TEST(EditFrame, ABlankTakesTheCompletionEntryOnlyWhenSetTo) {
  struct Case {
    bool acceptBySpace;
    QString text;
  };
  for (const Case &c :
       {Case{true, QStringLiteral("select x")}, Case{false, QStringLiteral("sel x")}}) {
    SCOPED_TRACE(c.acceptBySpace);
    TypeBlankAndX<CompletingFrame>(c.acceptBySpace, QStringLiteral("sel"), c.text);
  }
  SCOPED_TRACE("a function");
  TypeBlankAndX<FunctionCompletingFrame>(true, QStringLiteral("no"), QStringLiteral("now() x"));
}

// Replacing is no typing: the replaced words open no completion list, which
// the next Return would take in place of the replacement.
TEST(EditFrame, ReplacementsOpenNoCompletionList) {
  TEditorProperties settings;
  settings.CodeCompletion()->SetCodeCompletion(true);
  settings.CodeCompletion()->SetSensitivity(1);
  settings.CodeCompletion()->SetDelay(1);
  auto *frame = CreateFrame<CompletingFrame>();
  Framed f(frame);
  frame->SetEditorProperties(&settings);
  // The summary at the end, and Yes to every question asked on the way.
  SetDialogRunHook([](QDialog *dialog) {
    QTimer::singleShot(0, dialog, [dialog] { dialog->done(mrYes); });
  });
  for (const bool prompt : {false, true}) {
    SCOPED_TRACE(prompt);
    frame->SetText(QStringLiteral("SELECT id1, id22 FROM t"));
    frame->smmEdit()->setFocus();
    frame->smmEdit()->SetCaretPos(0);
    QTimer::singleShot(0, [prompt] {
      auto *replace = qobject_cast<TfmBaseReplaceText *>(QApplication::activeModalWidget());
      ASSERT_NE(replace, nullptr);
      replace->cbFind()->setEditText(QStringLiteral("id[0-9]+"));
      replace->cbReplace()->setEditText(QStringLiteral("s"));
      replace->chReg()->setChecked(true);
      replace->chPrompt()->setChecked(prompt);
      replace->buAll()->click();
    });
    frame->ExecEditorCommand(1014);
    EXPECT_EQ(frame->GetText(), QStringLiteral("SELECT s, s FROM t"));
    QTest::qWait(200);
    EXPECT_FALSE(frame->CompletionActive());
  }
  SetDialogRunHook(nullptr);
  // Typing still opens it.
  frame->smmEdit()->SetCaretPos(int(frame->GetText().size()));
  QTest::keyClicks(frame->smmEdit(), QStringLiteral(" se"));
  EXPECT_TRUE(QTest::qWaitFor([frame] { return frame->CompletionActive(); }, 5000));
}

// Ctrl+R with regular expressions: "^" and "$" stand for the start and the
// end of every line (after a line feed, a carriage return or both), also
// where the text is longer than the search engine's window, whose own ends
// fall inside lines.
TEST(EditFrame, ReplaceAllWithLineAnchorsReachesEveryLine) {
  Framed f;
  TSQLUniMemo *memo = f.frame->smmEdit();
  QApplication::setActiveWindow(&f.window);
  QString longText, longResult;
  for (int i = 0; i < 40; ++i) {
    longText += QString(99, u'x') + u'\n';
    longResult += u'#' + QString(98, u'x') + u'\n';
  }
  struct Case {
    QString text, find, replace;
    bool backward;
    QString result;
    int selFrom = -1, selTo = -1; // Selected text as the scope
  } cases[] = {
      {QStringLiteral("select 1;\nselect 2;\r\nselect 3;\rselect 4;"), QStringLiteral("^"),
       QStringLiteral("-- "), false,
       QStringLiteral("-- select 1;\n-- select 2;\r\n-- select 3;\r-- select 4;")},
      {QStringLiteral("select 1; select 2;\nselect 3;"), QStringLiteral("^select"),
       QStringLiteral("SELECT"), false, QStringLiteral("SELECT 1; select 2;\nSELECT 3;")},
      {QStringLiteral("a;\nb; c;\r\nd;"), QStringLiteral(";$"), QString(), false,
       QStringLiteral("a\nb; c\r\nd")},
      {QStringLiteral("ab\ncd\nef"), QStringLiteral("^\\w"), QStringLiteral("#"), true,
       QStringLiteral("#b\n#d\n#f")},
      {longText, QStringLiteral("^x"), QStringLiteral("#"), false, longResult},
      // the empty line after a final line break
      {QStringLiteral("select 1;\nselect 2;\n"), QStringLiteral("^"), QStringLiteral("-- "), false,
       QStringLiteral("-- select 1;\n-- select 2;\n-- ")},
      {QStringLiteral("a\r\nb\r"), QStringLiteral("^"), QStringLiteral("#"), true,
       QStringLiteral("#a\r\n#b\r#")},
      {QStringLiteral("a\n\nb\n"), QStringLiteral("^$"), QStringLiteral("-"), false,
       QStringLiteral("a\n-\nb\n-")},
      {QStringLiteral("a\r\nb\r\n"), QStringLiteral("$"), QStringLiteral(";"), false,
       QStringLiteral("a;\r\nb;\r\n;")},
      // the end of a last line without a line break, and empty matches
      // behind the last character
      {QStringLiteral("select 1\nselect 2"), QStringLiteral("$"), QStringLiteral(";"), false,
       QStringLiteral("select 1;\nselect 2;")},
      {QStringLiteral("select 1\r\nselect 2"), QStringLiteral("$"), QStringLiteral(";"), true,
       QStringLiteral("select 1;\r\nselect 2;")},
      {QStringLiteral("ab"), QStringLiteral("x*"), QStringLiteral("-"), false,
       QStringLiteral("-a-b-")},
      {QStringLiteral("ab"), QStringLiteral("x*"), QStringLiteral("-"), true,
       QStringLiteral("-a-b-")},
      // a "^" that is no line start: escaped, or negating a class
      {QStringLiteral("x^b\nab\n"), QStringLiteral("\\^|[^\\nb]$"), QStringLiteral("!"), false,
       QStringLiteral("x!b\nab\n")},
      // a selection up to the end of a line takes in that end, one up to
      // the start of the next line not that line
      {QStringLiteral("x\ny\nz\r\nw"), QStringLiteral("$"), QStringLiteral(";"), false,
       QStringLiteral("x\ny;\nz;\r\nw"), 2, 5},
      {QStringLiteral("x\ny\nz\nw"), QStringLiteral("$"), QStringLiteral(";"), true,
       QStringLiteral("x\ny;\nz;\nw"), 2, 5},
      {QStringLiteral("x\ny\nz\nw"), QStringLiteral("^"), QStringLiteral("> "), false,
       QStringLiteral("x\n> y\n> z\nw"), 2, 6},
      {QStringLiteral("x\nyz\nw"), QStringLiteral("$"), QStringLiteral(";"), false,
       QStringLiteral("x\nyz\nw"), 2, 3},
      {QStringLiteral("x\nzz\nw"), QStringLiteral("z+"), QStringLiteral("Z"), false,
       QStringLiteral("x\nZz\nw"), 2, 3},
      {QStringLiteral("x\nzz\nw"), QStringLiteral("z+"), QStringLiteral("Z"), false,
       QStringLiteral("x\nZ\nw"), 2, 4},
  };
  Boxes boxes;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.find.toStdString());
    f.frame->SetText(c.text);
    memo->setFocus();
    memo->SetCaretPos(0);
    if (c.selFrom >= 0)
      memo->SetSel(c.selFrom, c.selTo);
    QTimer::singleShot(0, [&c] {
      auto *replace = qobject_cast<TfmBaseReplaceText *>(QApplication::activeModalWidget());
      ASSERT_NE(replace, nullptr);
      replace->cbFind()->setEditText(c.find);
      replace->cbReplace()->setEditText(c.replace);
      replace->chReg()->setChecked(true);
      replace->chPrompt()->setChecked(false);
      replace->rgScope()->SetItemIndex(c.selFrom >= 0 ? 1 : 0);
      replace->rgOrigin()->SetItemIndex(1);
      replace->rgDirection()->SetItemIndex(c.backward ? 1 : 0);
      replace->buAll()->click();
    });
    QTest::keyClick(memo, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(f.frame->GetText(), c.result);
  }
}

// Replace All in the Selected text of a column selection replaces in each
// of its lines' pieces and nowhere beside them.
TEST(EditFrame, ReplaceInAColumnSelectionKeepsToTheColumn) {
  Framed f;
  TSQLUniMemo *memo = f.frame->smmEdit();
  QApplication::setActiveWindow(&f.window);
  struct Case {
    const char *find, *replace;
    bool regex, backward;
    const char *result;
  } cases[] = {
      {"b", "XY", false, false, "aXYcd\naXYcd\naXYcd"},
      {"b", "", false, true, "acd\nacd\nacd"},
      {"a", "X", false, false, "abcd\nabcd\nabcd"},
      {"[a-d]+", "#", true, false, "a#d\na#d\na#d"},
  };
  Boxes boxes;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.find);
    memo->setFocus();
    SelectTheMiddleColumn(f.frame);
    QTimer::singleShot(0, [&c] {
      auto *replace = qobject_cast<TfmBaseReplaceText *>(QApplication::activeModalWidget());
      ASSERT_NE(replace, nullptr);
      replace->cbFind()->setEditText(QLatin1String(c.find));
      replace->cbReplace()->setEditText(QLatin1String(c.replace));
      replace->chReg()->setChecked(c.regex);
      replace->chPrompt()->setChecked(false);
      replace->rgScope()->SetItemIndex(1);
      replace->rgDirection()->SetItemIndex(c.backward ? 1 : 0);
      replace->buAll()->click();
    });
    QTest::keyClick(memo, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(f.frame->GetText(), QLatin1String(c.result));
  }
  EXPECT_EQ(boxes.Texts, (QStringList{QStringLiteral("Replacements have been done: 3"),
                                      QStringLiteral("Replacements have been done: 3"),
                                      QStringLiteral("String 'a' not found!"),
                                      QStringLiteral("Replacements have been done: 3")}));
}

// Ctrl+F and Ctrl+R with the choices of the last search loaded (Backward,
// Entire scope): Tab enters each group of choices at its checked button,
// where Space keeps the choice, and never at another one of the group,
// where Space would change it.
TEST(EditFrame, TabEntersEachChoiceOfTheFindWindowsAtItsCheckedButton) {
  Framed f;
  TSQLUniMemo *memo = f.frame->smmEdit();
  QApplication::setActiveWindow(&f.window);
  struct Case {
    int Key;
    TSearchInfo &Record;
  } cases[] = {{Qt::Key_F, FindSearchInfo()}, {Qt::Key_R, ReplaceSearchInfo()}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Key);
    c.Record = TSearchInfo();
    c.Record.TextToSearch = QStringLiteral("1");
    c.Record.StringSearchOptions = 0; // backward
    c.Record.Origin = soEntireScope;
    QStringList landed; // the buttons Tab reached, "*" for a checked one
    f.frame->SetText(QStringLiteral("select 1"));
    memo->setFocus();
    memo->SetCaretPos(0);
    QTimer::singleShot(0, [&landed] {
      auto *find = qobject_cast<TfmBaseFindText *>(QApplication::activeModalWidget());
      ASSERT_NE(find, nullptr);
      find->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(find));
      for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (auto *radio = qobject_cast<QRadioButton *>(QApplication::focusWidget()))
          if (!landed.contains(radio->text().remove(u'&')) &&
              !landed.contains(u'*' + radio->text().remove(u'&')))
            landed << (radio->isChecked() ? QStringLiteral("*") : QString()) +
                          radio->text().remove(u'&');
      }
      find->done(mrCancel);
    });
    QTest::keyClick(memo, Qt::Key(c.Key), Qt::ControlModifier);
    landed.sort();
    EXPECT_EQ(landed.join(u'|').toStdString(), "*Backward|*Entire scope|*Global");
  }
  FindSearchInfo() = TSearchInfo();
  ReplaceSearchInfo() = TSearchInfo();
}

// Ctrl+F for "^" and then F3 step from one line start to the next; the
// empty match at the caret is the one shown last.
TEST(EditFrame, SearchNextForALineStartGoesOnToTheNextLine) {
  Framed f;
  TSQLUniMemo *memo = f.frame->smmEdit();
  QApplication::setActiveWindow(&f.window);
  Boxes boxes;
  f.frame->SetText(QStringLiteral("ab\ncd\r\nef"));
  memo->setFocus();
  memo->SetCaretPos(0);
  QTimer::singleShot(0, [] {
    auto *find = qobject_cast<TfmBaseFindText *>(QApplication::activeModalWidget());
    ASSERT_NE(find, nullptr);
    find->cbFind()->setEditText(QStringLiteral("^"));
    find->chReg()->setChecked(true);
    find->rgOrigin()->SetItemIndex(0);
    find->rgDirection()->SetItemIndex(0);
    find->buNext()->click();
  });
  QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(memo->CaretPos(), 0);
  QList<int> carets;
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(memo, Qt::Key_F3);
    carets << memo->CaretPos();
  }
  EXPECT_EQ(carets, (QList<int>{3, 7, 7}));
  EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("String '^' not found!")});
  // after a final line break the empty last line is one more line start
  f.frame->SetText(QStringLiteral("ab\n"));
  memo->SetCaretPos(0);
  QTest::keyClick(memo, Qt::Key_F3);
  EXPECT_EQ(memo->CaretPos(), 3);
  EXPECT_EQ(boxes.Texts.size(), 1);
  // Ctrl+F again and again goes on from line start to line start too; the
  // first one finds the line start at the caret.
  f.frame->SetText(QStringLiteral("ab\ncd\r\nef"));
  memo->SetCaretPos(0);
  carets.clear();
  for (int i = 0; i < 4; ++i) {
    QTimer::singleShot(0, [] {
      auto *find = qobject_cast<TfmBaseFindText *>(QApplication::activeModalWidget());
      ASSERT_NE(find, nullptr);
      find->cbFind()->setEditText(QStringLiteral("^"));
      find->buNext()->click();
    });
    QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier);
    carets << memo->CaretPos();
  }
  EXPECT_EQ(carets, (QList<int>{0, 3, 7, 7}));
  EXPECT_EQ(boxes.Texts.size(), 2);
}

// A suggestion chosen from the editor menu corrects the word as one step
// that Undo takes back, and opens no completion list of its own.
TEST(EditFrame, AMisprintCorrectedFromTheMenuOpensNoCompletionList) {
  TEditorProperties settings;
  settings.CodeCompletion()->SetCodeCompletion(true);
  settings.CodeCompletion()->SetSensitivity(1);
  settings.CodeCompletion()->SetDelay(1);
  settings.AutoCorrection()->Clear();
  TSubstitution *select = settings.AutoCorrection()->Substitutions()->Add();
  select->SetName(QStringLiteral("select"));
  select->Misprints()->Add()->SetName(QStringLiteral("slect"));
  settings.AutoCorrection()->SetMode(scmdHighlight);
  auto *frame = CreateFrame<CompletingFrame>();
  Framed f(frame);
  frame->SetEditorProperties(&settings);
  frame->SetText(QStringLiteral("x slect 1"));
  frame->smmEdit()->setFocus();
  frame->smmEdit()->SetCaretPos(4);
  frame->CheckMisprints();
  QMenu *menu = frame->PopupMenu();
  Q_EMIT menu->aboutToShow();
  QAction *suggestion = menu->actions().value(0);
  ASSERT_NE(suggestion, nullptr);
  ASSERT_EQ(suggestion->text(), QStringLiteral("select"));
  Q_EMIT menu->aboutToHide();
  suggestion->trigger();
  EXPECT_EQ(frame->GetText(), QStringLiteral("x select 1"));
  QTest::qWait(200);
  EXPECT_FALSE(frame->CompletionActive());
  frame->smmEdit()->undo();
  EXPECT_EQ(frame->GetText(), QStringLiteral("x slect 1"));
}

// Automatic correction replaces a misprint typed in the SQL text, but not
// one typed in a comment or in quotes: those are the user's own words.
TEST(EditFrame, AutoCorrectionLeavesCommentsAndQuotedTexts) {
  TEditorProperties settings;
  settings.CodeCompletion()->SetCodeCompletion(false);
  settings.AutoCorrection()->Clear();
  TSubstitution *from = settings.AutoCorrection()->Substitutions()->Add();
  from->SetName(QStringLiteral("from"));
  from->Misprints()->Add()->SetName(QStringLiteral("form"));
  settings.AutoCorrection()->SetMode(scmdAuto);
  Framed f;
  f.frame->SetEditorProperties(&settings);
  const struct {
    const char *Typed, *Expected;
    bool NoBackslashEscapes = false; // the session's strings
  } cases[] = {
      {"select * form t;", "select * from t;"},
      {"select 'form ' x;", "select 'form ' x;"},
      {"select \"a form b\" x;", "select \"a form b\" x;"},
      {"select `form ` x;", "select `form ` x;"},
      {"select 'it''s form ' x;", "select 'it''s form ' x;"},
      {"select 1; -- form here", "select 1; -- form here"},
      {"select 1; # form here", "select 1; # form here"},
      {"/* form */ select 1 form t;", "/* form */ select 1 from t;"},
      {"/* a form ", "/* a form "},
      {"select 'a\\' form t;", "select 'a\\' form t;"},
      {"select 'a\\' form t;", "select 'a\\' from t;", true},
      {"select `a\\` form t;", "select `a\\` from t;"},
  };
  for (const auto &c : cases) {
    f.frame->smmEdit()->SetNoBackslashEscapes(c.NoBackslashEscapes);
    f.frame->SetText(QString());
    f.frame->smmEdit()->setFocus();
    for (const QChar ch : QString::fromUtf8(c.Typed)) {
      QTest::keyClicks(f.frame->smmEdit(), QString(ch));
      QApplication::processEvents();
    }
    EXPECT_EQ(f.frame->GetText(), QString::fromUtf8(c.Expected))
        << c.Typed << " " << c.NoBackslashEscapes;
  }
}

namespace {
// A frame whose completion entries are a keyword (200) and a table (2).
class KindedFrame : public TBaseEditFrame {
protected:
  void GetCompletionList(QStringList &Items, QStringList &Display) override {
    Items = {QStringLiteral("select"), QStringLiteral("sales")};
    Display = Items;
  }
  int CompletionImageIndex(int Index) const override { return Index == 0 ? 200 : 2; }
};
} // namespace

// The completion pop-up takes the scheme's pop-up colour and text colour,
// and each entry the completion style of its kind.
TEST(EditFrame, TheCompletionListTakesTheSchemesColoursAndItsKindsStyles) {
  TEditorProperties settings;
  TEditorScheme *scheme = settings.GetActiveScheme();
  ASSERT_NE(scheme, nullptr);
  scheme->General()->DefaultText()->SetBackgroundColor(QStringLiteral("#102030"));
  scheme->General()->DefaultText()->SetForegroundColor(QStringLiteral("#503020"));
  TEditorCodeCompletionStyle *keyword = scheme->CodeCompletion()->Add();
  keyword->SetImageIndex(200);
  keyword->SetUseForegroundColor(true);
  keyword->SetForegroundColor(QStringLiteral("#C02020"));
  keyword->SetIsBold(true);
  TEditorCodeCompletionStyle *table = scheme->CodeCompletion()->Add();
  table->SetImageIndex(2);
  table->SetUseForegroundColor(false);
  table->SetIsBold(false);
  auto *frame = CreateFrame<KindedFrame>();
  Framed f(frame);
  frame->SetEditorProperties(&settings);
  frame->smmEdit()->setFocus();
  frame->SetText(QStringLiteral("s"));
  frame->smmEdit()->SetCaretPos(1);
  frame->ShowCompletion();
  ASSERT_TRUE(frame->CompletionActive());
  QListWidget *list = frame->CompletionList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  // the pop-up's colour, not the text's background
  EXPECT_EQ(list->palette().color(QPalette::Base).name(), QColor(Qt::white).name());
  EXPECT_EQ(list->item(0)->foreground().color().name(), QStringLiteral("#c02020"));
  EXPECT_TRUE(list->item(0)->font().bold());
  // an entry whose kind's style leaves the colour has the scheme's text
  EXPECT_EQ(list->item(1)->foreground().color().name(), QStringLiteral("#503020"));
  EXPECT_FALSE(list->item(1)->font().bold());
  // Another scheme reaches the open list at once.
  settings.SetScheme(QStringLiteral("Dark"));
  frame->SetEditorProperties(&settings);
  ASSERT_TRUE(frame->CompletionActive());
  EXPECT_EQ(frame->CompletionList()->palette().color(QPalette::Base).name(),
            QStringLiteral("#252526"));
  frame->CloseCompletion();
}

TEST(EditFrame, TogglesCommentsAndGoesToLines) {
  Framed f;
  f.frame->SetText(QStringLiteral("/*\nselect 1"));
  f.frame->smmEdit()->SetCaretPos(0);
  f.frame->ToggleComment();
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("/*\nselect 1"));
  f.frame->smmEdit()->SetCaretXY(0, 1);
  f.frame->ToggleComment();
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("/*\n/*select 1*/"));

  QString lines;
  for (int i = 1; i <= 10; ++i)
    lines += QStringLiteral("select %1;\n").arg(i);
  lines.chop(1);
  f.frame->SetText(lines);
  QString answer;
  f.frame->OnInputQuery = [&](const QString &caption, const QString &prompt, QString &value) {
    EXPECT_EQ(caption, QStringLiteral("Go to Line Number"));
    EXPECT_EQ(prompt, QStringLiteral("Enter line number"));
    value = answer;
    return true;
  };
  const std::pair<const char *, int> cases[] = {{"0", 0}, {"999", 9}, {"4", 3}, {"x", 3}};
  for (const auto &[typed, line] : cases) {
    answer = QLatin1String(typed);
    f.frame->GotoLine();
    EXPECT_EQ(f.frame->smmEdit()->CaretY(), line) << typed;
  }
  // the editor tells its caret moves when it updates
  EXPECT_TRUE(QTest::qWaitFor([&f] { return f.Panel(1) == QStringLiteral("    1:    4"); }, 5000))
      << f.Panel(1).toStdString();
  // Down from the line gone to (Alt+G) goes on at the start of the next one,
  // not under the column the caret was moved to before.
  TSQLUniMemo *memo = f.frame->smmEdit();
  QApplication::setActiveWindow(&f.window);
  memo->setFocus();
  memo->SetCaretXY(0, 0);
  QTest::keyClick(memo, Qt::Key_End);
  answer = QStringLiteral("6");
  QTest::keyClick(memo, Qt::Key_G, Qt::AltModifier);
  EXPECT_EQ(memo->CaretY(), 5);
  QTest::keyClick(memo, Qt::Key_Down);
  EXPECT_EQ(memo->CaretY(), 6);
  EXPECT_EQ(memo->CaretX(), 0);
}

TEST(EditFrame, StatusPanelsFollowTheEditor) {
  TEditorProperties settings;
  Framed f;
  f.frame->SetEditorProperties(&settings);
  EXPECT_EQ(f.Panel(3), QStringLiteral("Insert"));
  EXPECT_EQ(f.Panel(4), QStringLiteral("Highlighting"));
  EXPECT_EQ(f.Panel(5), QStringLiteral("Unicode (UCS-2)"));
  EXPECT_EQ(f.Panel(2), QString());
  f.frame->smmEdit()->setFocus();
  QTest::keyClicks(f.frame->smmEdit(), QStringLiteral("ab"));
  EXPECT_TRUE(f.frame->Modified());
  EXPECT_EQ(f.Panel(2), QStringLiteral("Modified"));
  EXPECT_TRUE(QTest::qWaitFor([&f] { return f.Panel(1) == QStringLiteral("    3:    1"); }, 5000))
      << f.Panel(1).toStdString();
  f.frame->smmEdit()->ExecCommand(373);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.Panel(3), QStringLiteral("Overwrite"));
  EXPECT_TRUE(settings.General()->ReplaceMode());
  f.frame->SetReadOnly(true);
  EXPECT_EQ(f.Panel(5), QString());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(&f.window, QStringLiteral("EditFrame")));
}

// An error position set in a frame's editor moves the caret and marks the
// line; the mark stays once the frame has heard of that move (its caret
// panel shows it) and goes with the next move of the caret.
TEST(EditFrame, AnErrorPositionKeepsItsMarkUntilTheCaretMovesOn) {
  Framed f;
  TSQLUniMemo *memo = f.frame->smmEdit();
  f.frame->SetText(QStringLiteral("select 1;\nselect x;\nselect 2;"));
  memo->SetCaretXY(0, 0);
  ASSERT_TRUE(QTest::qWaitFor([&f] { return f.Panel(1) == QStringLiteral("    1:    1"); }, 5000))
      << f.Panel(1).toStdString();
  memo->SetErrorPos(1, 7);
  ASSERT_TRUE(QTest::qWaitFor([&f] { return f.Panel(1) == QStringLiteral("    8:    2"); }, 5000))
      << f.Panel(1).toStdString();
  QCoreApplication::processEvents();
  EXPECT_EQ(memo->ErrorLine(), 1);
  EXPECT_TRUE(memo->ShowErrors());
  EXPECT_NE(memo->markersAtLine(1), 0u);
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_Down);
  ASSERT_TRUE(QTest::qWaitFor([&f] { return f.Panel(1).endsWith(QStringLiteral(":    3")); }, 5000))
      << f.Panel(1).toStdString();
  EXPECT_FALSE(memo->ShowErrors());
  EXPECT_EQ(memo->markersAtLine(1), 0u);
}

// The debugger's line marks take the colour scheme's backgrounds where the
// scheme gives one; a style without a background keeps the built-in colour.
TEST(EditFrame, DebugLineMarksUseTheSchemeColours) {
  TEditorProperties settings;
  Framed f;
  TSQLUniMemo *memo = f.frame->smmEdit();
  TEditorColorsDebugger *debugger = settings.GetActiveScheme()->Debugger();
  for (TEditorFgBgFontStyle *style : {debugger->ExecutionPoint(), debugger->Breakpoint()})
    style->SetUseBackgroundColor(false);
  f.frame->SetEditorProperties(&settings);
  const QColor builtIn = memo->DebugLineColor(TSQLUniMemo::dlmBreakpoint);

  debugger->ExecutionPoint()->SetUseBackgroundColor(true);
  debugger->ExecutionPoint()->SetBackgroundColor(QStringLiteral("#102030"));
  debugger->Breakpoint()->SetBackgroundColor(QStringLiteral("#A0B0C0"));
  f.frame->SetEditorProperties(&settings);
  // Red first in the colour text; the mark tints the line.
  const QColor execution = memo->DebugLineColor(TSQLUniMemo::dlmExecutionPoint);
  EXPECT_EQ(execution.rgb(), QColor(0x10, 0x20, 0x30).rgb());
  EXPECT_LT(execution.alpha(), 255);
  // A colour the style does not use is not taken.
  EXPECT_EQ(memo->DebugLineColor(TSQLUniMemo::dlmBreakpoint), builtIn);
  debugger->Breakpoint()->SetUseBackgroundColor(true);
  f.frame->SetEditorProperties(&settings);
  EXPECT_EQ(memo->DebugLineColor(TSQLUniMemo::dlmBreakpoint).rgb(), QColor(0xA0, 0xB0, 0xC0).rgb());
}

// A window whose status bar and progress bar are lent to its editor frames
// goes away in either order of its children, with the focus in a frame, and
// a frame outlives its bar.
TEST(EditFrame, LentBarsMayGoFirstOrLast) {
  for (const bool barFirst : {true, false}) {
    SCOPED_TRACE(barFirst ? "bar created first" : "frame created first");
    auto *window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    TStatusBar *bar = barFirst ? new TStatusBar(window) : nullptr;
    auto *first = CreateFrame<TBaseEditFrame>();
    auto *second = CreateFrame<TBaseEditFrame>();
    layout->addWidget(first);
    layout->addWidget(second);
    if (!bar)
      bar = new TStatusBar(window);
    layout->addWidget(bar);
    auto *progress = new QProgressBar(window);
    first->SetStatus(bar);
    first->SetProgress(progress);
    second->SetStatus(bar);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    first->smmEdit()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->Owner(), first);
    EXPECT_EQ(bar->PanelControl(0), static_cast<QWidget *>(first->tbMacroState()));
    delete window;
    QCoreApplication::processEvents();
  }
  // The bar goes while the frame lives on: the frame keeps its macro bar
  // and writes to no status bar.
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *frame = CreateFrame<TBaseEditFrame>();
  layout->addWidget(frame);
  auto *bar = new TStatusBar(&window);
  layout->addWidget(bar);
  frame->SetStatus(bar);
  window.show();
  frame->smmEdit()->setFocus();
  QCoreApplication::processEvents();
  delete bar;
  EXPECT_EQ(frame->Status(), nullptr);
  ASSERT_NE(frame->tbMacroState(), nullptr);
  QTest::keyClicks(frame->smmEdit(), QStringLiteral("select 1"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(frame->Modified());
  auto *another = new TStatusBar(&window);
  frame->SetStatus(another);
  EXPECT_EQ(another->PanelControl(0), static_cast<QWidget *>(frame->tbMacroState()));
}

// Incremental search: the typed keys find, the editor's caret report of the
// match does not end it, a move of the user's does.
TEST(EditFrame, IncrementalSearchRunsUntilTheUserMoves) {
  Framed f;
  f.frame->SetText(QStringLiteral("select a from b\nwhere a > 1"));
  f.frame->smmEdit()->setFocus();
  f.frame->smmEdit()->ExecCommand(550);
  QTest::keyClicks(f.frame->smmEdit(), QStringLiteral("whe"));
  QTest::qWait(50);
  EXPECT_TRUE(f.frame->IncrementalSearchActive());
  EXPECT_EQ(f.frame->smmEdit()->SelText(), QStringLiteral("whe"));
  EXPECT_EQ(f.Panel(6), QStringLiteral("Search: whe"));
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("select a from b\nwhere a > 1"));
  f.frame->smmEdit()->SetCaretPos(2);
  QTest::qWait(50);
  EXPECT_FALSE(f.frame->IncrementalSearchActive());
  EXPECT_EQ(f.Panel(6), QString());
}

// Keys typed into the frame's editor as a user types them: the two-key
// sequences of the default scheme and Shift+Tab over a selection, while the
// frame's actions hold shortcuts that begin with the same first keys.
TEST(EditFrame, KeySequencesAndShiftTabReachTheEditor) {
  Framed f;
  TSQLUniMemo *memo = f.frame->smmEdit();
  const QString text = QStringLiteral("select id,\n    name from t;");
  memo->setFocus();
  QApplication::setActiveWindow(&f.window);
  struct Case {
    const char *name;
    int caret;
    Qt::Key second;
    int expected;
  } cases[] = {{"Ctrl+Q, S", 10, Qt::Key_S, 0}, {"Ctrl+Q, D", 0, Qt::Key_D, 10},
               {"Ctrl+Q, C", 0, Qt::Key_C, 27}, {"Ctrl+Q, R", 27, Qt::Key_R, 0}};
  for (const Case &c : cases) {
    f.frame->SetText(text);
    memo->SetCaretPos(c.caret);
    QTest::keyClick(memo, Qt::Key_Q, Qt::ControlModifier);
    QTest::keyClick(memo, c.second);
    EXPECT_EQ(memo->CaretPos(), c.expected) << c.name;
    EXPECT_EQ(f.frame->GetText(), text) << c.name;
  }
  // Ctrl+K, 3 sets bookmark 3 and Ctrl+Q, 3 goes back to it.
  f.frame->SetText(text);
  memo->SetCaretPos(11);
  QTest::keyClick(memo, Qt::Key_K, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_3);
  memo->SetCaretPos(0);
  QTest::keyClick(memo, Qt::Key_Q, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_3);
  EXPECT_EQ(memo->CaretPos(), 11);
  EXPECT_EQ(f.frame->GetText(), text);
  // A window's own shortcut on the first key of a sequence still wins; once
  // it is off, the key begins the editor's sequence (Ctrl+O, C: column mode).
  QAction open(QStringLiteral("Open"), &f.window);
  open.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  f.window.addAction(&open);
  int opened = 0;
  QObject::connect(&open, &QAction::triggered, [&opened] { ++opened; });
  QTest::keyClick(memo, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(memo->HasPendingFirstKey());
  open.setEnabled(false);
  QTest::keyClick(memo, Qt::Key_O, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_C);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(memo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONMODE),
            QsciScintillaBase::SC_SEL_RECTANGLE);
  EXPECT_EQ(f.frame->GetText(), text);
  memo->ExecCommand(374);
  // Shift+Tab (the platform reports it as Backtab) and Shift+Ctrl+U unindent
  // the selected lines, or the caret's line, wherever the caret is in it.
  f.frame->SetText(text);
  memo->setSelection(1, 0, 1, 17);
  QTest::keyClick(memo, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("select id,\nname from t;"));
  f.frame->SetText(QStringLiteral("\tselect id,\n\t\tname from t;"));
  memo->SetCaretPos(24);
  QTest::keyClick(memo, Qt::Key_U, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("\tselect id,\n\tname from t;"));
  memo->selectAll();
  QTest::keyClick(memo, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("select id,\nname from t;"));
  memo->ExecCommand(304);
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("\tselect id,\n\tname from t;"));
}

// A macro recorded from the keyboard does what it records while it records,
// and plays it back where the caret is.
TEST(EditFrame, MacrosRecordAndPlayTheKeysTyped) {
  Framed f;
  TSQLUniMemo *memo = f.frame->smmEdit();
  f.frame->SetText(QStringLiteral("a1\nb2\nc3"));
  memo->setFocus();
  QApplication::setActiveWindow(&f.window);
  memo->SetCaretPos(0);
  QTest::keyClick(memo, Qt::Key_R, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_TRUE(memo->MacroRecording());
  QTest::keyClick(memo, Qt::Key_End);
  QTest::keyClicks(memo, QStringLiteral("_x"));
  QTest::keyClick(memo, Qt::Key_Down);
  QTest::keyClick(memo, Qt::Key_Home);
  QTest::keyClick(memo, Qt::Key_R, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_FALSE(memo->MacroRecording());
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("a1_x\nb2\nc3"));
  QTest::keyClick(memo, Qt::Key_P, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("a1_x\nb2_x\nc3"));
  EXPECT_EQ(memo->CaretPos(), 10);
}

// A macro plays back the editor's commands it recorded as those commands:
// a line break indents the new line as the typed one did, Search Next goes
// on to the next match, and one Undo takes back one playback.
TEST(EditFrame, MacrosPlayBackTheCommandsRecorded) {
  Framed f;
  TSQLUniMemo *memo = f.frame->smmEdit();
  QApplication::setActiveWindow(&f.window);
  memo->setFocus();
  auto record = [memo] {
    QTest::keyClick(memo, Qt::Key_R, Qt::ShiftModifier | Qt::ControlModifier);
  };
  auto play = [memo] { QTest::keyClick(memo, Qt::Key_P, Qt::ShiftModifier | Qt::ControlModifier); };
  f.frame->SetText(QStringLiteral("  a\n  b\n  c"));
  memo->SetCaretPos(3);
  record();
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, QStringLiteral("x"));
  QTest::keyClick(memo, Qt::Key_Down);
  QTest::keyClick(memo, Qt::Key_End);
  record();
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("  a\n  x\n  b\n  c"));
  play();
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("  a\n  x\n  b\n  x\n  c"));
  play();
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("  a\n  x\n  b\n  x\n  c\n  x"));
  QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("  a\n  x\n  b\n  x\n  c"));

  // Search Next inside the macro: each playback finds the next "foo".
  f.frame->SetText(QStringLiteral("1 foo\n2 foo\n3 foo\n4 foo"));
  memo->SetCaretPos(0);
  QTimer::singleShot(0, [] {
    auto *find = qobject_cast<TfmBaseFindText *>(QApplication::activeModalWidget());
    ASSERT_NE(find, nullptr);
    find->cbFind()->setEditText(QStringLiteral("foo"));
    find->chReg()->setChecked(false);
    find->rgOrigin()->SetItemIndex(0);
    find->rgDirection()->SetItemIndex(0);
    find->buNext()->click();
  });
  QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier);
  ASSERT_EQ(memo->SelText(), QStringLiteral("foo"));
  record();
  QTest::keyClick(memo, Qt::Key_F3);
  QTest::keyClicks(memo, QStringLiteral("bar"));
  record();
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("1 foo\n2 bar\n3 foo\n4 foo"));
  play();
  play();
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("1 foo\n2 bar\n3 bar\n4 bar"));
  FindSearchInfo() = TSearchInfo();
}

// Walking the editor's menu with the keyboard keeps its items as they were
// for the editor: the menu takes the keys, not the editor's commands.
TEST(EditFrame, TheEditorMenuWalkedByKeysKeepsItsItems) {
  Framed f;
  TSQLUniMemo *memo = f.frame->smmEdit();
  f.frame->SetText(QStringLiteral("select 1"));
  QApplication::setActiveWindow(&f.window);
  memo->setFocus();
  memo->selectAll();
  QCoreApplication::processEvents();
  QMenu *menu = f.frame->PopupMenu();
  menu->popup(memo->mapToGlobal(QPoint(20, 20)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QTest::keyClick(menu, Qt::Key_Up);
  QTest::keyClick(menu, Qt::Key_Up);
  QTest::qWait(20);
  for (const char *name : {"sqlCopy", "sqlCut", "sqlFormatSQL", "sqlUpperCase"})
    EXPECT_TRUE(f.frame->Action(QLatin1String(name))->isEnabled()) << name;
  QTest::keyClick(menu, Qt::Key_Escape);
  QTest::qWait(20);
  // The Quick Code item runs on the editor.
  menu->popup(memo->mapToGlobal(QPoint(20, 20)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QTest::keyClick(menu, Qt::Key_Up);
  f.frame->Action(QStringLiteral("sqlUpperCase"))->trigger();
  menu->hide();
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("SELECT 1"));
}

// The editor's Quick Code items and keys work on what the user marked: a
// selection that ends at the start of a line leaves that line alone, as
// Comment Lines does, and the case items without a selection change the
// character at the caret.
TEST(EditFrame, QuickCodeWorksOnTheMarkedLinesAndTheCaretsCharacter) {
  Framed f;
  TSQLUniMemo *memo = f.frame->smmEdit();
  QApplication::setActiveWindow(&f.window);
  memo->setFocus();
  memo->setIndentationsUseTabs(false);
  memo->setIndentationWidth(2);
  const QString text = QStringLiteral("select a,\n  b\nfrom t;");
  QMenu *quickCode = f.frame->PopupMenu()->findChild<QMenu *>(QStringLiteral("QuickCodeSubMenu"));
  ASSERT_NE(quickCode, nullptr);
  // Runs an item of the Quick Code menu, opened from the editor's menu.
  auto runItem = [&](const char *name) {
    QMenu *menu = f.frame->PopupMenu();
    menu->popup(memo->mapToGlobal(QPoint(20, 20)));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    menu->setActiveAction(quickCode->menuAction());
    QTest::keyClick(menu, Qt::Key_Right);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(quickCode));
    quickCode->setActiveAction(f.frame->Action(QLatin1String(name)));
    QTest::keyClick(quickCode, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }));
  };
  struct Case {
    const char *name;
    int fromLine, fromCol, toLine, toCol; // -1: no selection, the caret at (fromLine, fromCol)
    std::function<void()> run;
    const char *expected;
  } cases[] = {
      {"Shift+Ctrl+I over two lines", 0, 0, 2, 0,
       [&] { QTest::keyClick(memo, Qt::Key_I, Qt::ShiftModifier | Qt::ControlModifier); },
       "  select a,\n    b\nfrom t;"},
      {"Shift+Tab over one line", 1, 0, 2, 0,
       [&] { QTest::keyClick(memo, Qt::Key_Backtab, Qt::ShiftModifier); }, "select a,\nb\nfrom t;"},
      {"Indent item inside a line", 2, 1, 2, 3, [&] { runItem("sqlIndent"); },
       "select a,\n  b\n  from t;"},
      {"Upper Case item at the caret", 0, 1, -1, -1, [&] { runItem("sqlUpperCase"); },
       "sElect a,\n  b\nfrom t;"},
      {"Upper Case item over a selection", 2, 0, 2, 4, [&] { runItem("sqlUpperCase"); },
       "select a,\n  b\nFROM t;"},
      {"Lower Case item at the caret", 0, 0, -1, -1,
       [&] {
         f.frame->SetText(QStringLiteral("SELECT a,\n  b\nfrom t;"));
         memo->SetCaretXY(0, 0);
         runItem("sqlLowerCase");
       },
       "sELECT a,\n  b\nfrom t;"},
      // each line of a column selection in its place
      {"Upper Case item over a column selection", 0, 0, -1, -1,
       [&] {
         SelectTheMiddleColumn(f.frame);
         runItem("sqlUpperCase");
       },
       "aBCd\naBCd\naBCd"},
      // a letter beyond the basic plane is one character
      {"Upper Case item over letters of two halves", 0, 0, -1, -1,
       [&] {
         f.frame->SetText(QString::fromUtf8("\xF0\x90\x90\xA8x\n  b\nfrom t;"));
         memo->setSelection(0, 0, 0, 3);
         runItem("sqlUpperCase");
       },
       "\xF0\x90\x90\x80X\n  b\nfrom t;"},
  };
  for (const Case &c : cases) {
    f.frame->SetText(text);
    if (c.toLine < 0)
      memo->SetCaretXY(c.fromCol, c.fromLine);
    else
      memo->setSelection(c.fromLine, c.fromCol, c.toLine, c.toCol);
    QCoreApplication::processEvents();
    c.run();
    EXPECT_EQ(f.frame->GetText(), QString::fromUtf8(c.expected)) << c.name;
  }
  // The column stays selected, and its change is one step back.
  SelectTheMiddleColumn(f.frame);
  runItem("sqlUpperCase");
  EXPECT_EQ(memo->selectedText(), QStringLiteral("BC\nBC\nBC\n"));
  QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(f.frame->GetText(), QStringLiteral("abcd\nabcd\nabcd"));
}

namespace {
class HintingFrame : public TBaseEditFrame {
protected:
  QStringList GetParamList() override {
    return {QStringLiteral("STR1:VARCHAR, STR2:VARCHAR, STR3:VARCHAR, STR4:VARCHAR")};
  }
};
} // namespace

// The parameter hint asked for at the end of a line that reaches the
// editor's right edge opens further left, whole inside the editor; at the
// start of a line it opens at the caret.
TEST(EditFrame, TheParameterHintStaysInsideTheEditor) {
  Framed f(CreateFrame<HintingFrame>());
  TSQLUniMemo *memo = f.frame->smmEdit();
  memo->setFocus();
  const QString hint = QStringLiteral("STR1:VARCHAR, STR2:VARCHAR, STR3:VARCHAR, STR4:VARCHAR");
  const long width = memo->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                                         QsciScintillaBase::STYLE_CALLTIP, hint.toUtf8().constData());
  QString line = QStringLiteral("select concat(");
  while (memo->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, QsciScintillaBase::STYLE_DEFAULT,
                             line.toUtf8().constData()) < memo->viewport()->width() - 60)
    line.prepend(u' ');
  for (const QString &text : {line, QStringLiteral("concat(")}) {
    f.frame->SetText(text);
    memo->SetCaretPos(int(text.size()));
    memo->ExecCommand(1010);
    ASSERT_TRUE(QTest::qWaitFor(
        [memo] { return memo->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE) != 0; }, 5000));
    QWidget *tip = nullptr;
    for (QWidget *w : QApplication::allWidgets())
      if (w->isVisible() && QLatin1String(w->metaObject()->className()) == "QsciSciCallTip")
        tip = w;
    ASSERT_NE(tip, nullptr);
    const QRect shown(memo->viewport()->mapFromGlobal(tip->mapToGlobal(QPoint(0, 0))), tip->size());
    EXPECT_GE(shown.width(), width);
    EXPECT_LE(shown.right(), memo->viewport()->width()) << text.size();
    if (text.size() < 10) {
      const long caretX = memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL,
                                              long(text.size()));
      EXPECT_LE(std::abs(shown.left() - caretX), 20);
    }
    memo->SendScintilla(QsciScintillaBase::SCI_CALLTIPCANCEL);
  }
}

namespace {

// The choices made in the find or replace window, as the user makes them.
struct SearchChoices {
  const char *Find = "", *Replace = "";
  bool Case = false, Whole = false, Regex = false, Template = false, Prompt = false;
  bool Backward = false, FromCursor = false, Selection = false, All = false;
};

// Types a text into a box; a character no key gives (an emoji) comes as a
// paste would put it.
void TypeInto(QLineEdit *Box, const char *Text) {
  const QString text = QString::fromUtf8(Text);
  if (text.toLatin1() == QByteArray(Text))
    QTest::keyClicks(Box, text);
  else
    Box->insert(text);
}

void Choose(TfmBaseFindText *w, const SearchChoices &c) {
  QLineEdit *find = w->cbFind()->lineEdit();
  find->selectAll();
  TypeInto(find, c.Find);
  if (auto *r = qobject_cast<TfmBaseReplaceText *>(w)) {
    r->cbReplace()->lineEdit()->selectAll();
    TypeInto(r->cbReplace()->lineEdit(), c.Replace);
    r->chPrompt()->setChecked(c.Prompt);
  }
  w->chCase()->setChecked(c.Case);
  w->chReg()->setChecked(c.Regex);
  w->chWhole()->setChecked(c.Whole);
  if (auto *r = qobject_cast<TfmBaseReplaceText *>(w))
    r->cbReplaceWithTempl()->setChecked(c.Template);
  w->rgScope()->SetItemIndex(c.Selection ? 1 : 0);
  if (!c.Selection)
    w->rgOrigin()->SetItemIndex(c.FromCursor ? 0 : 1);
  w->rgDirection()->SetItemIndex(c.Backward ? 1 : 0);
  QPushButton *button = c.All ? w->buAll() : w->buNext();
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Answers the question before each replacement with the next of the
// buttons named (by their captions, clicked as a user clicks them) and
// every other message box with OK; keeps the texts shown.
struct ReplacePrompts {
  QStringList Texts;
  QStringList Buttons;
  ReplacePrompts() {
    SetDialogRunHook([this](QDialog *d) {
      auto *box = qobject_cast<TMessageForm *>(d);
      if (box)
        Texts << box->Model().Message;
      QPushButton *press = nullptr;
      if (box && box->Model().Message.startsWith(QLatin1String("Replace this")) &&
          !Buttons.isEmpty()) {
        const QString caption = Buttons.takeFirst();
        for (QPushButton *b : box->findChildren<QPushButton *>())
          if (b->text().remove(u'&') == caption)
            press = b;
        if (!press)
          ADD_FAILURE() << "no button " << caption.toStdString();
      }
      QTimer::singleShot(0, d, [d, press] {
        if (press)
          QTest::mouseClick(press, Qt::LeftButton, {}, press->rect().center());
        else
          d->done(mrOk);
      });
    });
  }
  ~ReplacePrompts() { SetDialogRunHook(nullptr); }
};

} // namespace

// Ctrl+R through the window and the question before each replacement: its
// Yes, No, Yes for all and Cancel; backward from the caret; within the
// selection; whole words; regular expressions with groups and with a
// template; never round past the end of the text.
TEST(EditFrame, ReplaceThroughTheWindowAndItsQuestion) {
  Framed f;
  TSQLUniMemo *memo = f.frame->smmEdit();
  QApplication::setActiveWindow(&f.window);
  const QString asked = QStringLiteral("Replace this occurence of 'a' with 'b'?");
  const QString one = QStringLiteral("Replacements have been done: 1");
  struct Case {
    const char *Name, *Text;
    int SelFrom, SelTo; // the caret alone when both are equal
    SearchChoices Choices;
    QStringList Buttons;
    const char *Result;
    QStringList Texts;
  } cases[] = {
      {"no, yes, cancel",
       "a a a a",
       0,
       0,
       {.Find = "a", .Replace = "b", .Prompt = true, .All = true},
       {"No", "Yes", "Cancel"},
       "a b a a",
       {asked, asked, asked, one}},
      {"no, yes for all",
       "a a a a",
       0,
       0,
       {.Find = "a", .Replace = "b", .Prompt = true, .All = true},
       {"No", "Yes for all"},
       "a b b b",
       {asked, asked, QStringLiteral("Replacements have been done: 3")}},
      {"one replacement without all",
       "a a a a",
       0,
       0,
       {.Find = "a", .Replace = "b", .Prompt = true},
       {"No", "Yes"},
       "a b a a",
       {asked, asked, one}},
      {"cancel at once",
       "a a",
       0,
       0,
       {.Find = "a", .Replace = "b", .Prompt = true, .All = true},
       {"Cancel"},
       "a a",
       {asked, QStringLiteral("String 'a' not found!")}},
      {"backward asking",
       "a1 a2 a3",
       8,
       8,
       {.Find = "a",
        .Replace = "b",
        .Prompt = true,
        .Backward = true,
        .FromCursor = true,
        .All = true},
       {"Yes", "No", "Yes"},
       "b1 a2 b3",
       {asked, asked, asked, QStringLiteral("Replacements have been done: 2")}},
      {"backward from the caret, once",
       "a1 a2 a3",
       5,
       5,
       {.Find = "a", .Replace = "b", .Backward = true, .FromCursor = true},
       {},
       "a1 b2 a3",
       {one}},
      {"forward from the caret, no way round",
       "a1 a2 a3",
       3,
       3,
       {.Find = "a", .Replace = "b", .FromCursor = true, .All = true},
       {},
       "a1 b2 b3",
       {QStringLiteral("Replacements have been done: 2")}},
      {"the selection",
       "id id id id",
       3,
       8,
       {.Find = "id", .Replace = "k", .Selection = true, .All = true},
       {},
       "id k k id",
       {QStringLiteral("Replacements have been done: 2")}},
      {"whole words",
       "user_id id id2 (id)",
       0,
       0,
       {.Find = "id", .Replace = "key", .Whole = true, .All = true},
       {},
       "user_id key id2 (key)",
       {QStringLiteral("Replacements have been done: 2")}},
      {"case",
       "Id id ID",
       0,
       0,
       {.Find = "ID", .Replace = "x", .Case = true, .All = true},
       {},
       "Id id x",
       {one}},
      {"groups",
       "ac bc cc abab",
       0,
       0,
       {.Find = "(a|b)c|(ab)+", .Replace = "X", .Regex = true, .All = true},
       {},
       "X X cc X",
       {QStringLiteral("Replacements have been done: 3")}},
      {"a template",
       "select a1, b22 from t",
       0,
       0,
       {.Find = "[ab]\\d+", .Replace = "\\bt\\b", .Regex = true, .Template = true, .All = true},
       {},
       "select t, t from t",
       {QStringLiteral("Replacements have been done: 2")}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    ReplacePrompts prompts;
    prompts.Buttons = c.Buttons;
    f.frame->SetText(QString::fromUtf8(c.Text));
    memo->setFocus();
    memo->SetSel(c.SelFrom, c.SelTo);
    const SearchChoices choices = c.Choices;
    QTimer::singleShot(0, [choices] {
      auto *replace = qobject_cast<TfmBaseReplaceText *>(QApplication::activeModalWidget());
      ASSERT_NE(replace, nullptr);
      Choose(replace, choices);
    });
    QTest::keyClick(memo, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(f.frame->GetText().toStdString(), c.Result);
    EXPECT_EQ(prompts.Texts.join(u'\n').toStdString(), c.Texts.join(u'\n').toStdString());
    EXPECT_TRUE(prompts.Buttons.isEmpty());
  }
}

// Ctrl+F and then F3 through the window: forward and backward, within whole
// words and regular expressions, each step from the match before; at the
// end of the text F3 tells so and stays, never going round.
TEST(EditFrame, SearchNextStepsThroughTheMatchesAndStopsAtTheEnd) {
  Framed f;
  TSQLUniMemo *memo = f.frame->smmEdit();
  QApplication::setActiveWindow(&f.window);
  struct Case {
    const char *Name, *Text;
    int Caret;
    SearchChoices Choices;
    QList<int> Found; // the selection's start after Ctrl+F and each F3
  } cases[] = {
      {"forward", "ab ab ab", 1, {.Find = "ab", .FromCursor = true}, {3, 6, 6}},
      {"backward", "ab ab ab", 7, {.Find = "ab", .Backward = true, .FromCursor = true}, {3, 0, 0}},
      {"whole words backward",
       "id user_id id2 id",
       17,
       {.Find = "id", .Whole = true, .Backward = true, .FromCursor = true},
       {15, 0, 0}},
      {"a group",
       "x1 y22 x333",
       0,
       {.Find = "(x|y)\\d+", .Regex = true, .FromCursor = true},
       {0, 3, 7, 7}},
      {"entire scope from the start", "ab ab", 4, {.Find = "ab"}, {0, 3, 3}},
      // F3 from behind a character of two UTF-16 halves
      {"past emoji", "😀a😀a", 0, {.Find = "😀", .FromCursor = true}, {0, 3, 3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    Boxes boxes;
    f.frame->SetText(QString::fromUtf8(c.Text));
    memo->setFocus();
    memo->SetCaretPos(c.Caret);
    const SearchChoices choices = c.Choices;
    QTimer::singleShot(0, [choices] {
      auto *find = qobject_cast<TfmBaseFindText *>(QApplication::activeModalWidget());
      ASSERT_NE(find, nullptr);
      Choose(find, choices);
    });
    QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier);
    QList<int> found{memo->SelStart()};
    for (int i = 1; i < c.Found.size(); ++i) {
      QTest::keyClick(memo, Qt::Key_F3);
      found << memo->SelStart();
    }
    EXPECT_EQ(found, c.Found);
    // the last F3 found nothing more
    EXPECT_EQ(boxes.Texts,
              QStringList{
                  QStringLiteral("String '%1' not found!").arg(QString::fromUtf8(c.Choices.Find))});
  }
}

// Ctrl+F with "Mark search result with stack marker" and Show All drops a
// marker at every match; Esc collects them, the last dropped first.
// A place gone to or found inside a collapsed statement (Ctrl+G, Ctrl+M
// collapses them all) opens it, so that it is seen, and what is typed there.
TEST(EditFrame, APlaceInACollapsedStatementIsShown) {
  Framed f;
  TSQLUniMemo *memo = f.frame->smmEdit();
  memo->SetThreadedAnalysis(false);
  memo->SetSyntObj(&Analyzer());
  memo->SetServerType(sqlMySQL);
  QApplication::setActiveWindow(&f.window);
  f.frame->OnInputQuery = [](const QString &, const QString &, QString &value) {
    value = QStringLiteral("3");
    return true;
  };
  const auto shown = [memo](int line) {
    return memo->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, line) != 0;
  };
  struct Case {
    const char *name;
    std::function<void()> go;
  } cases[] = {
      {"Alt+G", [&] { QTest::keyClick(memo, Qt::Key_G, Qt::AltModifier); }},
      {"Ctrl+F",
       [&] {
         QTimer::singleShot(0, [] {
           auto *find = qobject_cast<TfmBaseFindText *>(QApplication::activeModalWidget());
           ASSERT_NE(find, nullptr);
           Choose(find, {.Find = "WHERE"});
         });
         QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier);
       }},
      {"Ctrl+3", [&] { QTest::keyClick(memo, Qt::Key_3, Qt::ControlModifier); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    f.frame->SetText(QStringLiteral("SELECT a\nFROM t\nWHERE b = 1;\nSELECT 2;\n"));
    memo->UpdateHighlighting();
    memo->setFocus();
    memo->SetCaretXY(0, 2);
    QTest::keyClick(memo, Qt::Key_3, Qt::ShiftModifier | Qt::ControlModifier); // bookmark 3
    memo->SetCaretPos(0);
    QTest::keyClick(memo, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_M, Qt::ControlModifier);
    ASSERT_FALSE(shown(2));
    c.go();
    EXPECT_EQ(memo->CaretY(), 2);
    EXPECT_TRUE(shown(2));
  }
}

TEST(EditFrame, ShowAllWithMarkersLeavesOneMarkerAtEveryMatch) {
  Framed f;
  TSQLUniMemo *memo = f.frame->smmEdit();
  QApplication::setActiveWindow(&f.window);
  Boxes boxes;
  f.frame->SetText(QStringLiteral("ab xx ab xx ab"));
  memo->setFocus();
  memo->SetCaretPos(4);
  QTimer::singleShot(0, [] {
    auto *find = qobject_cast<TfmBaseFindText *>(QApplication::activeModalWidget());
    ASSERT_NE(find, nullptr);
    find->chDropMarkers()->setChecked(true);
    Choose(find, {.Find = "ab", .All = true});
  });
  QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(memo->SelStart(), 0);
  EXPECT_EQ(memo->SearchMarks(), (QList<QPair<int, int>>{{6, 2}, {12, 2}}));
  QList<int> collected;
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(memo, Qt::Key_Escape);
    collected << memo->CaretPos();
  }
  EXPECT_EQ(collected, (QList<int>{12, 6, 0}));
  EXPECT_TRUE(boxes.Texts.isEmpty());
}

// Ctrl+R once and again, each time replacing one match: the caret stays
// where the search goes on, so the next Ctrl+R replaces the next match
// and never one inside the text just put in, in either direction.
TEST(EditFrame, ReplacingOneMatchAtATimeStepsOnToTheNextMatch) {
  Framed f;
  TSQLUniMemo *memo = f.frame->smmEdit();
  QApplication::setActiveWindow(&f.window);
  struct Case {
    const char *Name, *Text;
    int Caret;
    SearchChoices Choices;
    QStringList Results;
  } cases[] = {
      {"forward",
       "a1 a2 a3",
       0,
       {.Find = "a", .Replace = "aa", .FromCursor = true},
       {"aa1 a2 a3", "aa1 aa2 a3", "aa1 aa2 aa3"}},
      {"backward",
       "a1 a2 a3",
       8,
       {.Find = "a", .Replace = "aa", .Backward = true, .FromCursor = true},
       {"a1 a2 aa3", "a1 aa2 aa3", "aa1 aa2 aa3"}},
      {"empty matches",
       "ab",
       0,
       {.Find = "x*", .Replace = "-", .Regex = true, .FromCursor = true},
       {"-ab", "-a-b", "-a-b-"}},
      {"empty matches backward",
       "ab",
       2,
       {.Find = "x*", .Replace = "-", .Regex = true, .Backward = true, .FromCursor = true},
       {"a-b", "-a-b", "-a-b"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    Boxes boxes;
    f.frame->SetText(QLatin1String(c.Text));
    memo->setFocus();
    memo->SetCaretPos(c.Caret);
    QStringList results;
    for (int i = 0; i < c.Results.size(); ++i) {
      const SearchChoices choices = c.Choices;
      QTimer::singleShot(0, [choices] {
        auto *replace = qobject_cast<TfmBaseReplaceText *>(QApplication::activeModalWidget());
        ASSERT_NE(replace, nullptr);
        Choose(replace, choices);
      });
      QTest::keyClick(memo, Qt::Key_R, Qt::ControlModifier);
      results << f.frame->GetText();
    }
    EXPECT_EQ(results.join(u'|').toStdString(), c.Results.join(u'|').toStdString());
  }
}

// Esc closes the open completion list and leaves text and caret, also with
// a marker dropped (Esc's own command collects it); the next Esc collects it.
TEST(EditFrame, EscClosesTheCompletionListAndNothingElse) {
  for (const bool marker : {false, true}) {
    SCOPED_TRACE(marker);
    auto *frame = CreateFrame<KindedFrame>();
    Framed f(frame);
    TEditorProperties settings;
    frame->SetEditorProperties(&settings);
    f.window.show();
    TSQLUniMemo *memo = frame->smmEdit();
    frame->SetText(QStringLiteral("select 1;\ns"));
    memo->setFocus();
    memo->SetCaretPos(2);
    if (marker)
      QTest::keyClick(memo, Qt::Key_F2);
    memo->SetCaretPos(11);
    QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(frame->CompletionActive());
    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_FALSE(frame->CompletionActive());
    EXPECT_EQ(memo->CaretPos(), 11);
    EXPECT_EQ(frame->GetText(), QStringLiteral("select 1;\ns"));
    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_EQ(memo->CaretPos(), marker ? 2 : 11);
  }
}

namespace {
// Offers names written beyond ASCII, one with a combining mark.
class ScriptsCompletingFrame : public TBaseEditFrame {
protected:
  void GetCompletionList(QStringList &Items, QStringList &Display) override {
    Items = {QStringLiteral("nai\u0308ve_t"), QStringLiteral("Grüße"), QStringLiteral("таблица")};
    Display = Items;
  }
};
} // namespace

// Ctrl+Space after the start of a name in any script takes the whole typed
// start as the word the chosen entry replaces; a combining mark is part of
// its letter.
TEST(EditFrame, CtrlSpaceCompletesANameInAnyScriptFromItsStart) {
  struct Case {
    QString Typed, Result;
  } cases[] = {
      {QStringLiteral("select nai\u0308"), QStringLiteral("select nai\u0308ve_t")},
      {QStringLiteral("select Grü"), QStringLiteral("select Grüße")},
      {QStringLiteral("select 1,таб"), QStringLiteral("select 1,таблица")},
  };
  auto *frame = CreateFrame<ScriptsCompletingFrame>();
  Framed f(frame);
  TEditorProperties settings;
  frame->SetEditorProperties(&settings);
  f.window.show();
  TSQLUniMemo *memo = frame->smmEdit();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Typed.toStdString());
    frame->SetText(c.Typed);
    memo->setFocus();
    memo->SetCaretPos(int(c.Typed.size()));
    QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(frame->CompletionActive());
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(frame->GetText().toStdString(), c.Result.toStdString());
  }
}
