#include "tests/editorcore/SharedAnalyzer.h"
#include "tests/support/ColourContrast.h"
#include "editor/SQLUniMemo.h"

#include "editor/SQLUniSynLexer.h"
#include "appcore/MyServer.h"
#include "editorcore/EditorSchemes.h"
#include "metadata/BaseMeta.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

using SB = QsciScintillaBase;

namespace {

// An editor on the shared analyzer, shown offscreen and analysed at once.
struct Memo {
  TSQLUniMemo memo;
  explicit Memo(const QString &text = QString(), TSQLUniSyn *analyzer = &Analyzer()) {
    memo.resize(640, 360);
    memo.SetThreadedAnalysis(false);
    memo.SetSyntObj(analyzer);
    memo.SetServerType(sqlMySQL);
    memo.show();
    memo.SetText(text);
    memo.UpdateHighlighting();
  }
  QString lines(int count) {
    QString s;
    for (int i = 0; i < count; ++i)
      s += QStringLiteral("SELECT %1;\n").arg(i);
    return s;
  }
  QPoint pointOf(int pos) {
    const int byte = memo.PosToByte(pos);
    return QPoint(int(memo.SendScintilla(SB::SCI_POINTXFROMPOSITION, 0UL, long(byte))) + 2,
                  int(memo.SendScintilla(SB::SCI_POINTYFROMPOSITION, 0UL, long(byte))) + 4);
  }
  int styleAt(int pos) { return int(memo.SendScintilla(SB::SCI_GETSTYLEAT, memo.PosToByte(pos))); }
  QString styleName(int pos) {
    const TSyntaxFormat *f = memo.SyntLexer()->Format(styleAt(pos));
    return f ? f->DisplayName() : QString();
  }
};

} // namespace

TEST(ExtractQuotes, NormalisesNamesByTheServerKind) {
  struct Case {
    const char *in;
    TServerPlatform platform;
    const char *out;
  } cases[] = {
      {"`Tbl`.`Col`", spWindows, "Tbl.Col"},
      {"Tbl.Col", spWindows, "tbl.col"},
      {"Tbl.Col", spLinux, "Tbl.Col"},
      {"`a``b`.Col", spWindows, "a`b.col"},
      {"`Tbl", spWindows, "`Tbl"},
      {"Tb`l.Col", spWindows, "Tb`l.Col"},
      {"`Tbl`x.Col", spWindows, "`Tbl`x.Col"},
      {".Tbl", spWindows, ".Tbl"},
      {"Tbl.", spWindows, "Tbl."},
      {"Ab", spWindows, "Ab"},
      {"ABC", spWindows, "abc"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(NormalizeIdentifier(QString::fromLatin1(c.in), sqlMySQL, 0, c.platform),
              QString::fromLatin1(c.out))
        << c.in;
  EXPECT_EQ(NormalizeIdentifier(QStringLiteral("[My Tbl].Col"), sqlMSSQL2K, 0, spWindows),
            QStringLiteral("My Tbl.Col"));
  EXPECT_EQ(NormalizeIdentifier(QStringLiteral("\"T\".Col"), sqlPostgreSQL, 0, spWindows),
            QStringLiteral("T.col"));
  EXPECT_EQ(NormalizeIdentifier(QStringLiteral("Tbl.Col"), sqlUnknown, 0, spWindows),
            QStringLiteral("Tbl.Col"));

  TSQLUniMemo bare; // no analyzer: unchanged
  EXPECT_EQ(bare.ExtractQuotes(QStringLiteral("Tbl.Col")), QStringLiteral("Tbl.Col"));
}

TEST(SQLUniMemo, StylesTheTextByTheAnalysis) {
  Memo m(QStringLiteral("select a, count(*) from t -- note\nwhere b = 'x';"));
  const QString text = m.memo.Text();
  EXPECT_EQ(m.styleName(int(text.indexOf(u"select"))), QStringLiteral("SQL keyword"));
  EXPECT_EQ(m.styleName(int(text.indexOf(u"count"))), QStringLiteral("SQL function"));
  EXPECT_EQ(m.styleName(int(text.indexOf(u"-- note"))), QStringLiteral("Comment"));
  EXPECT_EQ(m.styleName(int(text.indexOf(u"'x'"))), QStringLiteral("String"));
  EXPECT_EQ(m.styleName(int(text.indexOf(u" a")) + 1), QStringLiteral("Default"));
  // Typing restyles what changed.
  m.memo.SetCaretPos(0);
  QTest::keyClicks(&m.memo, QStringLiteral("x"));
  m.memo.UpdateHighlighting();
  EXPECT_EQ(m.memo.Text().left(7), QStringLiteral("xselect"));
  EXPECT_EQ(m.styleName(1), QStringLiteral("Default"));
}

TEST(SQLUniMemo, FoldsStatementsThatSpanLines) {
  Memo m(QStringLiteral("SELECT a\nFROM t\nWHERE b = 1;\nSELECT 2;\n"));
  EXPECT_TRUE(m.memo.SendScintilla(SB::SCI_GETFOLDLEVEL, 0UL) & SB::SC_FOLDLEVELHEADERFLAG);
  EXPECT_FALSE(m.memo.SendScintilla(SB::SCI_GETFOLDLEVEL, 3UL) & SB::SC_FOLDLEVELHEADERFLAG);
  m.memo.ExecCommand(523);
  EXPECT_FALSE(m.memo.SendScintilla(SB::SCI_GETLINEVISIBLE, 1UL));
  m.memo.ExecCommand(524);
  EXPECT_TRUE(m.memo.SendScintilla(SB::SCI_GETLINEVISIBLE, 1UL));
}

// A click on a statement's fold button folds that statement alone: a CASE
// ... END inside it, and a DELIMITER line before it, leave the statements
// after it standing. Far below a DELIMITER line, where the editor analyses
// only the lines around the view, the delimiter still ends the statements,
// and another one typed there takes its place.
TEST(SQLUniMemo, TheFoldButtonFoldsItsStatementAlone) {
  QString far = QStringLiteral("DELIMITER $$\n");
  for (int i = 0; i < 300; ++i)
    far += QStringLiteral("SELECT %1\nFROM t$$\n").arg(i);
  const struct {
    QString Text;
    int Header;     // the line whose button is clicked
    int LastFolded; // the last line it hides
    int NextHeader; // the next statement's line, still shown and foldable
  } cases[] = {
      {"SELECT CASE WHEN a THEN 1\n  ELSE 2\n  END AS x\nFROM t;\nSELECT 2\nFROM u;\n", 0, 3, 4},
      {"SELECT CASE a WHEN 1 THEN 'x' END\nFROM t;\nSELECT 2\nFROM u;\n", 0, 1, 2},
      {"CREATE PROCEDURE p()\nBEGIN\n  SELECT CASE WHEN 1 THEN 2 END;\nEND;\nSELECT 3\nFROM t;\n",
       0, 3, 4},
      {"DELIMITER $$\nCREATE PROCEDURE p()\nBEGIN\n  SELECT 1;\n  SELECT 2;\nEND$$\n"
       "DELIMITER ;\nSELECT 1\nFROM t;\n",
       1, 5, 7},
      {"DELIMITER //\nCREATE TRIGGER tr BEFORE INSERT ON t\nFOR EACH ROW\nSET NEW.a = 1//\n"
       "CREATE FUNCTION f()\nRETURNS INT\nRETURN 1 //\nSELECT 1\nFROM t//\n",
       1, 3, 4},
      {"SELECT a,\ndelimiter, b\nFROM t;\nSELECT 2\nFROM u;\n", 0, 2, 3}, // a column
      {far, 597, 598, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text.left(60).toStdString());
    Memo m(c.Text);
    if (c.Header > 100) {
      m.memo.setFirstVisibleLine(c.Header - 10);
      m.memo.UpdateHighlighting();
    }
    auto visible = [&m](int line) {
      return bool(m.memo.SendScintilla(SB::SCI_GETLINEVISIBLE, line));
    };
    auto isHeader = [&m](int line) {
      return bool(m.memo.SendScintilla(SB::SCI_GETFOLDLEVEL, line) & SB::SC_FOLDLEVELHEADERFLAG);
    };
    if (!isHeader(c.Header)) {
      ADD_FAILURE() << "line " << c.Header << " has no fold button";
      continue;
    }
    int x = 0;
    for (int margin = 0; margin < 3; ++margin)
      x += m.memo.marginWidth(margin);
    x += m.memo.marginWidth(3) / 2;
    const long at = m.memo.SendScintilla(SB::SCI_POSITIONFROMLINE, c.Header);
    const int y = int(m.memo.SendScintilla(SB::SCI_POINTYFROMPOSITION, 0UL, at)) +
                  m.memo.textHeight(c.Header) / 2;
    QTest::mouseClick(m.memo.viewport(), Qt::LeftButton, {}, QPoint(x, y));
    EXPECT_TRUE(visible(c.Header));
    for (int line = c.Header + 1; line <= c.LastFolded; ++line)
      EXPECT_FALSE(visible(line)) << line;
    EXPECT_TRUE(visible(c.LastFolded + 1));
    if (c.NextHeader >= 0) {
      EXPECT_TRUE(isHeader(c.NextHeader));
      continue;
    }
    // The statement before it is one of its own.
    EXPECT_EQ(int(m.memo.SendScintilla(SB::SCI_GETLASTCHILD, c.Header - 2, -1)), c.Header - 1);
    // The DELIMITER line changed far above: the statements below follow it.
    m.memo.setCursorPosition(0, 12);
    QTest::keyClicks(&m.memo, QStringLiteral("x"));
    ASSERT_TRUE(m.memo.Text().startsWith(QStringLiteral("DELIMITER $$x\n")));
    m.memo.setFirstVisibleLine(c.Header - 10);
    m.memo.UpdateHighlighting();
    // Without its delimiter a statement runs on into the ones after it.
    const int before = c.Header - 2;
    EXPECT_GT(int(m.memo.SendScintilla(SB::SCI_GETLASTCHILD, before, -1)), before + 1)
        << "\"$$\" still ends the statements";
  }
}

// Folding switched off opens every block and leaves the collapse commands
// without effect; Toggle Folding switches it back on. A collapse that hides
// the caret puts it on the block's first line, and a caret brought into a
// collapsed block opens it, so nothing is typed out of sight.
TEST(SQLUniMemo, FoldingOffShowsEveryLineAndTheCaretIsNeverHidden) {
  Memo m(QStringLiteral("SELECT a\nFROM t\nWHERE b = 1;\nSELECT 2;\n"));
  auto visible = [&m](int line) { return bool(m.memo.SendScintilla(SB::SCI_GETLINEVISIBLE, line)); };
  m.memo.setCursorPosition(2, 4);
  m.memo.ExecCommand(523);
  ASSERT_FALSE(visible(2));
  EXPECT_EQ(m.memo.SelLine(), 0);

  m.memo.SetFoldingDisabled(true);
  EXPECT_TRUE(visible(1) && visible(2));
  EXPECT_EQ(m.memo.marginWidth(3), 0);
  for (int command : {523, 520, 521, 526, 525}) {
    m.memo.ExecCommand(command);
    EXPECT_TRUE(visible(1) && visible(2)) << command;
  }
  m.memo.ExecCommand(532); // Toggle Folding
  EXPECT_FALSE(m.memo.FoldingDisabled());
  EXPECT_GT(m.memo.marginWidth(3), 0);
  m.memo.ExecCommand(523);
  EXPECT_FALSE(visible(1));

  // Typing after the keys took the caret into the hidden lines.
  m.memo.SetCaretPos(int(m.memo.Text().indexOf(u"WHERE")));
  QTest::keyClicks(&m.memo, QStringLiteral("x"));
  QApplication::processEvents(); // the editor reports the caret when it repaints
  EXPECT_TRUE(visible(2));
  EXPECT_TRUE(m.memo.Text().contains(u"xWHERE"));
}

// Smart tab: Tab goes with blanks to where the next word of the nearest
// line above (that reaches so far) begins, and is a plain tab otherwise.
TEST(SQLUniMemo, SmartTabGoesUnderTheNextWordAbove) {
  const struct {
    const char *Text;
    int Line, Column;
    const char *Expected; // the caret's line after Tab
    int CaretColumn;
  } cases[] = {
      {"SELECT id,   name\n", 1, 0, "       ", 7},
      {"SELECT id,   name\nx", 1, 1, "x      ", 7},
      {"SELECT id,   name\nSELECT ", 1, 7, "SELECT       ", 13},
      {"SELECT id,   name\n\n   \nx", 3, 0, "       x", 7}, // blank lines skipped
      {"SELECT id\nSELECT id ", 1, 10, "SELECT id \t", 11},   // nothing further above
      {"", 0, 0, "\t", 1},
  };
  for (const auto &c : cases) {
    Memo m(QString::fromUtf8(c.Text));
    m.memo.setIndentationsUseTabs(true);
    m.memo.SetTabMode(SyntaxMemoTypes::tmSmartTab);
    m.memo.setCursorPosition(c.Line, c.Column);
    m.memo.ExecCommand(352);
    int line = 0, index = 0;
    m.memo.getCursorPosition(&line, &index);
    EXPECT_EQ(m.memo.LineText(c.Line).remove(u'\n'), QString::fromUtf8(c.Expected)) << c.Text;
    EXPECT_EQ(index, c.CaretColumn) << c.Text;
  }
}

TEST(SQLUniMemo, KeysRunTheirCommandsAndSequences) {
  Memo m(QStringLiteral("select 1\nselect 2"));
  m.memo.SetCaretPos(5);
  QTest::keyClick(&m.memo, Qt::Key_Home);
  EXPECT_EQ(m.memo.CaretPos(), 0);
  QTest::keyClick(&m.memo, Qt::Key_End);
  EXPECT_EQ(m.memo.CaretPos(), 8);
  // Ctrl+Q, S: begin of line.
  QTest::keyClick(&m.memo, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(m.memo.HasPendingFirstKey());
  QTest::keyClick(&m.memo, Qt::Key_S);
  EXPECT_FALSE(m.memo.HasPendingFirstKey());
  EXPECT_EQ(m.memo.CaretPos(), 0);
  EXPECT_EQ(m.memo.Text(), QStringLiteral("select 1\nselect 2"));
  // The first key twice cancels the sequence; the next key types.
  QTest::keyClick(&m.memo, Qt::Key_Q, Qt::ControlModifier);
  QTest::keyClick(&m.memo, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(m.memo.HasPendingFirstKey());
  QTest::keyClick(&m.memo, Qt::Key_S);
  EXPECT_EQ(m.memo.Text(), QStringLiteral("sselect 1\nselect 2"));
  // Enter is the new-line command; Ctrl+Z undoes.
  QTest::keyClick(&m.memo, Qt::Key_Return);
  EXPECT_EQ(m.memo.LineCount(), 3);
  QTest::keyClick(&m.memo, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(m.memo.LineCount(), 2);
}

TEST(SQLUniMemo, CtrlAltKeysOfAPolishLayoutType) {
  Memo m(QStringLiteral("x"));
  m.memo.SetCaretPos(1);
  TKeyMapping mapping;
  mapping.Reload();
  TKeyMappingScheme *scheme = mapping.NewScheme(QStringLiteral("Test"));
  scheme->AddKeyMap(15, TextToShortKeys(QStringLiteral("Ctrl+Alt+A")));
  mapping.SetCurrentScheme(scheme);
  m.memo.SetKeyMapping(&mapping);
  int layout = 0;
  TSQLUniMemo::SetKeyboardLayoutSource([&] { return layout; });
  auto press = [&](Qt::KeyboardModifiers modifiers, const QString &text) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_A, modifiers, text);
    QApplication::sendEvent(&m.memo, &e);
  };
  press(Qt::ControlModifier | Qt::AltModifier, QStringLiteral("a"));
  EXPECT_EQ(m.memo.CaretPos(), 0); // the command ran: begin of text
  layout = 1045;
  m.memo.SetCaretPos(1);
  press(Qt::ControlModifier | Qt::AltModifier, QStringLiteral("\u0105"));
  EXPECT_EQ(m.memo.Text(), QStringLiteral("x\u0105"));
  // AltGr types its character under any layout.
  layout = 0;
  press(Qt::GroupSwitchModifier, QStringLiteral("\u00e6"));
  EXPECT_EQ(m.memo.Text(), QStringLiteral("x\u0105\u00e6"));
  TSQLUniMemo::SetKeyboardLayoutSource({});
  EXPECT_EQ(KeyboardLayoutIdOf(QLocale(QLocale::Croatian)), 1050);
  EXPECT_EQ(KeyMapExceptLayouts().at(0).Keys.size(), 22);
  EXPECT_EQ(KeyMapExceptLayouts().at(1).Keys.size(), 10);
  EXPECT_EQ(KeyMapExceptLayouts().at(0).Keys.first(), TShortCut(0xC045));
}

TEST(SQLUniMemo, BookmarksGoToTheNearestNumberAndKeepTheirPlace) {
  Memo m;
  m.memo.SetText(m.lines(60));
  m.memo.SetBookmark(5, m.memo.PosOfLine(10));
  m.memo.SetBookmark(2, m.memo.PosOfLine(20));
  m.memo.SetBookmark(7, m.memo.PosOfLine(40));
  m.memo.SetCaretXY(0, 30);
  m.memo.ExecCommand(424);
  EXPECT_EQ(m.memo.SelLine(), 10);
  m.memo.SetCaretXY(0, 30);
  m.memo.ExecCommand(423);
  EXPECT_EQ(m.memo.SelLine(), 40);
  m.memo.SetCaretXY(0, 50);
  m.memo.ExecCommand(423); // bookmark 0 is not set
  EXPECT_EQ(m.memo.SelLine(), 50);
  m.memo.SetCaretXY(0, 5);
  m.memo.ExecCommand(424); // none before: bookmark 9, not set either
  EXPECT_EQ(m.memo.SelLine(), 5);
  // Toggling with the keys of the scheme.
  m.memo.SetCaretXY(3, 12);
  m.memo.ExecCommand(414);
  EXPECT_EQ(m.memo.BookmarkPos(3), m.memo.PosOfLine(12) + 3);
  m.memo.ExecCommand(414);
  EXPECT_FALSE(m.memo.IsBookmark(3));
}

TEST(SQLUniMemo, FormatsASelectionFromItsColumnAndKeepsBookmarks) {
  Memo m(
      QStringLiteral("-- head\nSELECT (select a, b from t where x = 1 and y = 2) AS v\n-- tail\n"));
  const QString text = m.memo.Text();
  const int start = int(text.indexOf(u"select a"));
  const int end = int(text.indexOf(u") AS v"));
  const int tail = int(text.indexOf(u"-- tail"));
  ASSERT_EQ(start - m.memo.PosOfLine(1), 8);
  m.memo.SetBookmark(1, 2);
  m.memo.SetBookmark(4, tail + 3);
  m.memo.SetSel(start, end);
  ASSERT_TRUE(m.memo.IsCommandEnabled(1008));
  ASSERT_TRUE(m.memo.ExecCommand(1008));
  TSQLFormat reference;
  reference.SetText(text.mid(start, end - start));
  const QString expected = reference.GetFormattedText(8);
  ASSERT_GT(expected.count(u'\n'), 1);
  EXPECT_EQ(m.memo.Text(), text.left(start) + expected + text.mid(end));
  for (const QString &line : expected.split(u'\n').mid(1))
    EXPECT_TRUE(line.startsWith(QString(8, u' '))) << qPrintable(line);
  EXPECT_EQ(m.memo.BookmarkPos(1), 2);
  EXPECT_EQ(m.memo.BookmarkPos(4), tail + 3);
  EXPECT_EQ(m.memo.SelText(), expected);
}

TEST(SQLUniMemo, BreakpointsFollowEdits) {
  Memo m;
  m.memo.SetText(m.lines(30));
  TBreakpoints breakpoints(&m.memo);
  EXPECT_EQ(m.memo.AddBreakpoint(10, bpsEnabled), nullptr); // only in debug mode
  m.memo.SetDebugMode(true);
  TBreakpoint *b = m.memo.AddBreakpoint(10, bpsEnabled);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(m.memo.AddBreakpoint(10, bpsAvailable), b);
  m.memo.SetCaretXY(0, 3);
  m.memo.InsertText(QStringLiteral("-- one\n-- two\n"));
  EXPECT_EQ(b->Line(), 12);
  EXPECT_EQ(m.memo.markersAtLine(12) & (1 << 12), 1 << 12);
  m.memo.SetCaretXY(0, 13);
  m.memo.InsertText(QStringLiteral("-- three\n"));
  EXPECT_EQ(b->Line(), 12);

  // A replaced text: statement marks follow their statement, the others keep
  // their line while it exists.
  TStatement statement;
  TBreakpoint *bound = m.memo.AddBreakpoint(20, bpsEnabled);
  bound->Statement = &statement;
  TBreakpoint *far = m.memo.AddBreakpoint(25, bpsEnabled);
  const QString replacement = m.lines(15);
  statement.SetTextPos(quint16(replacement.indexOf(u"SELECT 4;")));
  m.memo.SetText(replacement);
  EXPECT_EQ(bound->Line(), 4);
  EXPECT_EQ(b->Line(), 12);
  EXPECT_EQ(breakpoints.Count(), 2);
  EXPECT_EQ(breakpoints.GetByLine(25), nullptr);
  (void)far;
}

TEST(SQLUniMemo, TogglesBreakpointsThroughTheirStyles) {
  Memo m;
  m.memo.SetText(m.lines(5));
  TBreakpoints breakpoints(&m.memo);
  m.memo.SetDebugMode(true);
  TBreakpoint *b = m.memo.AddBreakpoint(2, bpsAvailable);
  int styleEvents = 0;
  bool accept = true;
  m.memo.OnSetBreakpoint = [&](QObject *, TBreakpoint *, bool &a) { a = accept; };
  m.memo.OnSetBreakpointStyle = [&](QObject *, TBreakpoint *) { ++styleEvents; };
  m.memo.SetCaretXY(0, 2);
  m.memo.ExecCommand(1019);
  EXPECT_EQ(b->Style(), bpsEnabled);
  m.memo.ExecCommand(1020);
  EXPECT_EQ(b->Style(), bpsDisabled);
  b->SetCondition(QStringLiteral("a > 1"));
  m.memo.ToggleBreakpoint(2); // disabled -> available: condition reset
  EXPECT_EQ(b->Style(), bpsAvailable);
  EXPECT_TRUE(b->Condition().isEmpty());
  accept = false;
  m.memo.ToggleBreakpoint(2);
  EXPECT_EQ(b->Style(), bpsAvailable);
  m.memo.ToggleBreakpointStyle(2); // nothing for an available one
  EXPECT_EQ(styleEvents, 3);
}

TEST(SQLUniMemo, ErrorMarkGoesWithTheNextEdit) {
  Memo m(QStringLiteral("select 1;\nselect x;\n"));
  m.memo.SetErrorPos(1, 7);
  EXPECT_EQ(m.memo.ErrorLine(), 1);
  EXPECT_TRUE(m.memo.ShowErrors());
  EXPECT_EQ(m.memo.CaretPos(), 17);
  QTest::keyClicks(&m.memo, QStringLiteral("y"));
  EXPECT_EQ(m.memo.ErrorLine(), -1);
}

TEST(SQLUniMemo, LinksOpenWithCtrlClickAndCtrlEnter) {
  TSQLUniSyn analyzer;
  analyzer.LoadFromResourceName(QStringLiteral("LEXER"));
  analyzer.Links()->Add(QStringLiteral("orders"));
  Memo m(QStringLiteral("select * from Orders o join items i on o.id = i.id"), &analyzer);
  const QString text = m.memo.Text();
  const int orders = int(text.indexOf(u"Orders"));
  EXPECT_TRUE(m.memo.HasLinkAt(orders + 1));
  EXPECT_FALSE(m.memo.HasLinkAt(int(text.indexOf(u"items")) + 1));
  QStringList opened;
  m.memo.OnLink = [&](QObject *, const QString &name, int) { opened << name; };

  m.memo.SetCaretPos(2);
  QTest::mouseClick(m.memo.viewport(), Qt::LeftButton, Qt::ControlModifier,
                    m.pointOf(int(text.indexOf(u"items")) + 2));
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(m.memo.CaretPos(), 2); // the caret stays
  QTest::mouseClick(m.memo.viewport(), Qt::LeftButton, Qt::ControlModifier, m.pointOf(orders + 2));
  EXPECT_EQ(opened, QStringList{QStringLiteral("orders")});
  EXPECT_EQ(m.memo.CaretPos(), 2);
  EXPECT_EQ(m.styleName(orders + 1), QStringLiteral("Highlighted link"));
  QTest::mouseMove(m.memo.viewport(), m.pointOf(3));
  EXPECT_EQ(m.memo.HighlightedToken(), -1);
  EXPECT_EQ(m.styleName(orders + 1), QStringLiteral("Default"));

  m.memo.SetCaretPos(orders + 3);
  QTest::keyClick(&m.memo, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(opened.size(), 2);
  EXPECT_EQ(m.memo.Text(), text); // no line break typed

  // A qualified name is one link; a veto keeps the mark away.
  analyzer.Links()->Add(QStringLiteral("o.id"));
  m.memo.UpdateHighlighting();
  EXPECT_TRUE(m.memo.HasLinkAt(int(text.indexOf(u"o.id")) + 3));
  m.memo.OnBeforeLink = [](TSQLUniMemo *, int) { return false; };
  analyzer.Links()->Add(QStringLiteral("items"));
  m.memo.UpdateHighlighting();
  EXPECT_FALSE(m.memo.HasLinkAt(int(text.indexOf(u"items")) + 1));
}

// Links not shown all the time are not drawn, but Ctrl over one still
// highlights it and Ctrl+click still opens it.
TEST(SQLUniMemo, LinksShownOnlyWithCtrlStillOpen) {
  TSQLUniSyn analyzer;
  analyzer.LoadFromResourceName(QStringLiteral("LEXER"));
  analyzer.Links()->Add(QStringLiteral("orders"));
  Memo m(QStringLiteral("select * from orders"), &analyzer);
  const int orders = int(m.memo.Text().indexOf(u"orders"));
  // The drawing of the link marks at the name: colour and underline.
  auto drawn = [&m, orders] {
    int shown = 0;
    for (int indicator = 0; indicator < 32; ++indicator)
      if (m.memo.SendScintilla(SB::SCI_INDICATORVALUEAT, indicator, long(m.memo.PosToByte(orders + 1))) &&
          m.memo.SendScintilla(SB::SCI_INDICGETSTYLE, indicator) != SB::INDIC_HIDDEN)
        ++shown;
    return shown;
  };
  EXPECT_EQ(drawn(), 2);
  m.memo.SetShowHyperlinks(false);
  EXPECT_EQ(drawn(), 0);
  EXPECT_TRUE(m.memo.HasLinkAt(orders + 1));
  QStringList opened;
  m.memo.OnLink = [&](QObject *, const QString &name, int) { opened << name; };
  QTest::mouseMove(m.memo.viewport(), m.pointOf(orders + 2));
  QTest::mouseClick(m.memo.viewport(), Qt::LeftButton, Qt::ControlModifier, m.pointOf(orders + 2));
  EXPECT_EQ(opened, QStringList{QStringLiteral("orders")});
  EXPECT_EQ(m.styleName(orders + 1), QStringLiteral("Highlighted link"));
  m.memo.SetShowHyperlinks(true);
  EXPECT_EQ(drawn(), 2);
}

TEST(SQLUniMemo, PositionsCountCharactersPastWideOnes) {
  TSQLUniSyn analyzer;
  analyzer.LoadFromResourceName(QStringLiteral("LEXER"));
  analyzer.Links()->Add(QStringLiteral("t"));
  for (const QString &prefix :
       {QStringLiteral("-- ab\n"), QStringLiteral("-- \u00e9\U0001F600\n")}) {
    const QString text = prefix + QStringLiteral("select * from t where c = 'x';\nselect 2;");
    Memo m(text, &analyzer);
    EXPECT_EQ(m.memo.TextLength(), text.size());
    const int t = int(text.indexOf(u" t ")) + 1;
    EXPECT_TRUE(m.memo.HasLinkAt(t)) << qPrintable(prefix);
    EXPECT_FALSE(m.memo.HasLinkAt(t + 1));
    m.memo.SetSel(t, t + 7);
    EXPECT_EQ(m.memo.SelText(), QStringLiteral("t where"));
    EXPECT_EQ(m.memo.SelStart(), t);
    EXPECT_EQ(m.memo.SelCol(), t + 7 - m.memo.PosOfLine(1));
    EXPECT_EQ(m.memo.CurrentWord(), QStringLiteral("where"));
    EXPECT_TRUE(m.memo.IsString(int(text.indexOf(u"'x'")) + 1));
    EXPECT_TRUE(m.memo.IsComment(1));
    EXPECT_EQ(m.styleName(int(text.indexOf(u"select 2"))), QStringLiteral("SQL keyword"));

    TBreakpoints breakpoints(&m.memo);
    m.memo.SetDebugMode(true);
    TStatement statement;
    statement.SetTextPos(quint16(text.indexOf(u"select 2")));
    m.memo.AddBreakpoint(0, bpsEnabled)->Statement = &statement;
    m.memo.SetText(text);
    EXPECT_EQ(breakpoints.GetItem(0)->Line(), 2);
  }
}

// A position is read again after every change of its line, typed, undone
// or in another document: the last conversion kept for a long line is not
// taken for the text as it was.
TEST(SQLUniMemo, PositionsFollowEveryChangeOfTheirLine) {
  Memo m(QStringLiteral("\u00e9\U0001F600 select 'x', 'y';\nselect 2;"));
  m.memo.setFocus();
  const auto charAt = [&m](int Pos) { return m.memo.TextRange(Pos, 1); };
  const int y = int(m.memo.Text().indexOf(u'y'));
  EXPECT_EQ(charAt(y), QStringLiteral("y"));
  m.memo.SetCaretPos(0);
  m.memo.insert(QStringLiteral("\u00fc")); // as a paste puts it
  EXPECT_EQ(charAt(y + 1), QStringLiteral("y"));
  QTest::keyClick(&m.memo, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(charAt(y), QStringLiteral("y"));
  QTest::keyClick(&m.memo, Qt::Key_Delete);
  EXPECT_EQ(charAt(y - 1), QStringLiteral("y"));
  m.memo.SetCaretPos(y - 1);
  EXPECT_EQ(m.memo.CaretPos(), y - 1);
  const QsciDocument other;
  const QsciDocument first = m.memo.SwapDocument(&other);
  m.memo.SetText(QStringLiteral("\U0001F600\U0001F600 select 'y';"));
  EXPECT_EQ(charAt(13), QStringLiteral("y"));
  m.memo.SwapDocument(&first);
  EXPECT_EQ(charAt(y - 1), QStringLiteral("y"));
}

TEST(SQLUniMemo, SortedLinesKeepTheLineBreaksOfTheText) {
  for (const QString &eol : {QStringLiteral("\r\n"), QStringLiteral("\n")}) {
    Memo m(QStringList{"b", "c", "a", "d"}.join(eol));
    m.memo.FollowLineBreaksOf(m.memo.Text()); // as a script loaded
    m.memo.setSelection(0, 0, 2, 1);
    m.memo.ExecCommand(562);
    EXPECT_EQ(m.memo.Text(), QStringList({"a", "b", "c", "d"}).join(eol));
  }
}

TEST(SQLUniMemo, WithoutADefinitionItIsAPlainEditor) {
  TSQLUniSyn broken;
  EXPECT_THROW(broken.LoadFromText(QStringLiteral("object X: TSQLUniSyn\n  Formats = <")),
               ELexerError);
  Memo m(QStringLiteral("select 1"), &broken);
  m.memo.SetCaretPos(8);
  QTest::keyClicks(&m.memo, QStringLiteral(" + 2"));
  m.memo.UpdateHighlighting();
  EXPECT_EQ(m.memo.Text(), QStringLiteral("select 1 + 2"));
  EXPECT_EQ(m.styleAt(0), 0);
  EXPECT_FALSE(m.memo.IsComment(0));
}

TEST(SQLUniMemo, CommandsOfTheProgramGoToTheOwner) {
  Memo m(QStringLiteral("select 1"));
  QList<int> commands;
  m.memo.OnExtraCommand = [&](int command, void *) {
    commands << command;
    return true;
  };
  m.memo.ExecCommand(1012);
  QTest::keyClick(&m.memo, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(commands, (QList<int>{1012, 1012}));
  m.memo.OnCheckCommand = [](int command, void *) { return command != 301; };
  m.memo.selectAll();
  EXPECT_FALSE(m.memo.IsCommandEnabled(301));
  EXPECT_TRUE(m.memo.IsCommandEnabled(306));
  m.memo.setReadOnly(true);
  EXPECT_FALSE(m.memo.IsCommandEnabled(302));
  EXPECT_FALSE(m.memo.ExecCommand(337));
  EXPECT_EQ(m.memo.Text(), QStringLiteral("select 1"));
}

TEST(SQLUniMemo, LooksRightInLightAndDark) {
  const QString text =
      QStringLiteral("-- Orders of the last week\n"
                     "SELECT o.id, o.customer, count(*) AS n, SUM(o.amount)\n"
                     "FROM orders o\n"
                     "  JOIN items i ON i.order_id = o.id\n"
                     "WHERE o.created > NOW() - INTERVAL 7 DAY AND o.note <> 'it''s'\n"
                     "GROUP BY o.id, o.customer;\n"
                     "/* a block\n   comment */\n"
                     "CREATE TABLE t (id INT NOT NULL, name VARCHAR(80), price DECIMAL(10,2));\n"
                     "INSERT INTO t VALUES (1, 'one', 1.5), (2, \"two\", 0x1F);\n"
                     "SELECT g.Größe, count(*) FROM Grüße g JOIN таблица т USING (id), 表;\n");
  TSQLUniSyn analyzer;
  analyzer.LoadFromResourceName(QStringLiteral("LEXER"));
  analyzer.Links()->Add(QStringLiteral("orders"));
  const QString dir = QDir::temp().filePath(QStringLiteral("tessaly-editor-png"));
  QDir().mkpath(dir);
  for (const bool dark : {false, true}) {
    QPalette palette = QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
    if (dark) {
      palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
      palette.setColor(QPalette::WindowText, QColor(0xdd, 0xdd, 0xdd));
      palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
      palette.setColor(QPalette::Text, QColor(0xdd, 0xdd, 0xdd));
      palette.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
      palette.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x30));
      palette.setColor(QPalette::PlaceholderText, QColor(0x88, 0x88, 0x88));
    }
    // The built-in scheme over the definition's styles, as start-up does.
    TEditorSchemes schemes;
    analyzer.LoadFromResourceName(QStringLiteral("LEXER"));
    analyzer.Formats()->Assign(schemes.GetItems(dark ? 1 : 0));
    analyzer.FormatsChanged();
    Memo m(QString(), &analyzer);
    m.memo.setPalette(palette);
    m.memo.resize(760, 300);
    m.memo.SetText(text);
    TBreakpoints breakpoints(&m.memo);
    m.memo.SetDebugMode(true);
    m.memo.AddBreakpoint(3, bpsEnabled);
    m.memo.SetBookmark(1, m.memo.PosOfLine(5));
    m.memo.SetCaretXY(4, 2);
    m.memo.UpdateHighlighting();
    const QString file =
        dir + (dark ? QStringLiteral("/editor-dark.png") : QStringLiteral("/editor-light.png"));
    EXPECT_TRUE(m.memo.grab().save(file));
  }
}

// A page given a dark colour under a light window palette (a dark scheme in
// a box whose styles name no current line) keeps its current line dark too:
// the light text stays readable on it. And the other way round.
TEST(SQLUniMemo, TheCurrentLineBandIsOfTheKindOfThePage) {
  struct Case {
    QColor Text, Paper;
    bool DarkBand;
  };
  for (const Case &c : {Case{QColor(0xa9, 0xb7, 0xc6), QColor(0x2b, 0x2b, 0x2b), true},
                        Case{QColor(0x20, 0x20, 0x20), QColor(0xff, 0xff, 0xff), false}}) {
    SCOPED_TRACE(c.Paper.name().toStdString());
    Memo m(QStringLiteral("SELECT 1;"), nullptr);
    QPalette palette = QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
    if (!c.DarkBand) {
      palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
      palette.setColor(QPalette::Text, QColor(0xdd, 0xdd, 0xdd));
      palette.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    }
    m.memo.setPalette(palette);
    m.memo.setColor(c.Text);
    m.memo.setPaper(c.Paper);
    const long bgr = m.memo.SendScintilla(SB::SCI_GETCARETLINEBACK);
    const QColor band(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    EXPECT_EQ(band.lightness() < 128, c.DarkBand) << band.name().toStdString();
  }
}

// A small box takes the theme's page and text while the highlighter's
// styles are the colour scheme's: a scheme made for a dark page over a
// light one (and the other way round) has its text colours turned, so that
// the text stays readable; a scheme on a page of its own kind keeps them.
TEST(SQLUniMemo, TheSchemesTextIsReadableOnAPageOfTheOtherKind) {
  struct Case {
    int Scheme; // 0 light, 1 dark
    QColor Paper;
    const char *Kept; // the default text as the scheme has it, or none
  };
  TSQLUniSyn analyzer;
  TEditorSchemes schemes;
  for (const Case &c :
       {Case{1, QColor(Qt::white), nullptr}, Case{0, QColor(0x1e, 0x1e, 0x1e), nullptr},
        Case{1, QColor(0x2b, 0x2b, 0x2b), "#a9b7c6"}, Case{0, QColor(Qt::white), "#000000"}}) {
    SCOPED_TRACE(std::to_string(c.Scheme) + " on " + c.Paper.name().toStdString());
    analyzer.LoadFromResourceName(QStringLiteral("LEXER"));
    analyzer.Formats()->Assign(schemes.GetItems(c.Scheme));
    analyzer.FormatsChanged();
    Memo m(QStringLiteral("SELECT name FROM orders; -- note"), &analyzer);
    m.memo.setPaper(c.Paper);
    m.memo.setColor(c.Paper.lightness() < 128 ? QColor(0xdd, 0xdd, 0xdd) : QColor(Qt::black));
    auto fore = [&m](int style) {
      const long bgr = m.memo.SendScintilla(SB::SCI_STYLEGETFORE, style);
      return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    };
    // the default text, a keyword, a name and a comment
    for (const int style :
         {m.memo.SyntLexer()->DefaultStyle(), m.styleAt(0), m.styleAt(7), m.styleAt(27)}) {
      const QColor text = fore(style);
      EXPECT_GE(tessaly::test::ContrastRatio(text, c.Paper), 3.0)
          << style << " " << text.name().toStdString() << " on " << c.Paper.name().toStdString();
    }
    if (c.Kept) {
      EXPECT_EQ(fore(m.memo.SyntLexer()->DefaultStyle()).name().toStdString(), c.Kept);
    }
  }
}

TEST(SQLUniMemo, ServerKindReadsTheTableAliasesOfTheStatement) {
  Memo m(QStringLiteral("select 1;\nselect * from t1 AS a, t2 b where a.x = b.y;\nselect 3;"));
  m.memo.SetCaretPos(int(m.memo.Text().indexOf(u"where")));
  TMyServer server;
  TStringList list, tables;
  ASSERT_GE(server.GetAliases(&m.memo, &list, &tables), 0);
  EXPECT_EQ(list.ToStringList(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
  EXPECT_EQ(tables.ToStringList(), (QStringList{QStringLiteral("t2"), QStringLiteral("t1")}));
  EXPECT_EQ(m.memo.TokenTypeName(m.memo.PriorTokenAt(m.memo.CaretPos())), QStringLiteral("Alias"));
}

// The editor settings' font reaches a highlighted editor: every style of
// its highlighter takes the family and the size, with the style's own
// weight.
TEST(SQLUniMemo, AFontGivenToAHighlightedEditorReachesEveryStyle) {
  Memo m(QStringLiteral("SELECT id FROM orders;"));
  const int keyword = m.styleAt(0), name = m.styleAt(7);
  ASSERT_NE(keyword, name);
  auto styleFont = [&m](int style) {
    char family[128] = {};
    m.memo.SendScintilla(SB::SCI_STYLEGETFONT, style, family);
    return std::pair(QString::fromUtf8(family),
                     int(m.memo.SendScintilla(SB::SCI_STYLEGETSIZE, style)));
  };
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  for (int size : {17, 9}) {
    font.setPointSize(size);
    m.memo.setFont(font);
    for (int style : {keyword, name}) {
      EXPECT_EQ(styleFont(style), std::pair(QStringLiteral("DejaVu Sans Mono"), size)) << style;
      EXPECT_EQ(m.memo.lexer()->font(style).pointSize(), size) << style;
    }
  }
  // the style keeps its own attributes
  EXPECT_EQ(m.memo.lexer()->font(keyword).bold(),
            m.memo.SyntLexer()->defaultFont(keyword).bold());
}

// The tab width and indentation set on the editor hold for every document it
// shows: a new one swapped in, another one back, and a loaded one.
TEST(SQLUniMemo, TabsAndIndentationFollowEveryDocumentShown) {
  Memo m(QStringLiteral("select 1"));
  m.memo.setTabWidth(6);
  m.memo.setIndentationWidth(3);
  m.memo.setIndentationsUseTabs(false);
  m.memo.setBackspaceUnindents(true);
  auto expectSettings = [&m](const char *where) {
    EXPECT_EQ(m.memo.tabWidth(), 6) << where;
    EXPECT_EQ(m.memo.indentationWidth(), 3) << where;
    EXPECT_FALSE(m.memo.indentationsUseTabs()) << where;
    EXPECT_TRUE(m.memo.backspaceUnindents()) << where;
  };
  const QsciDocument first = m.memo.SwapDocument(nullptr);
  expectSettings("new document");
  m.memo.setTabWidth(5);
  m.memo.SwapDocument(&first);
  EXPECT_EQ(m.memo.tabWidth(), 5);
  m.memo.setTabWidth(6);
  auto loader = m.memo.CreateDocumentLoader(8);
  ASSERT_TRUE(loader);
  ASSERT_TRUE(loader->AddData("select 2", 8));
  m.memo.ShowLoadedDocument(std::move(loader), QStringLiteral("select 2"));
  EXPECT_EQ(m.memo.Text(), QStringLiteral("select 2"));
  expectSettings("loaded document");
}

// A block comment typed line by line, as a user writes it: every line of it
// is a comment, the first line's as much as the last, and so is everything
// behind it while it is not closed; what follows the closing mark is SQL.
TEST(SQLUniMemo, ABlockCommentTypedOverSeveralLinesIsACommentOnEachLine) {
  struct Case {
    QStringList Lines;
    QStringList Comments, Keywords; // words in the comment, words styled as keywords
  } cases[] = {
      {{"/* a comment", "over three", "lines */", "select 1;"},
       {"a comment", "over", "lines"},
       {"select"}},
      {{"/* not closed", "select 1;", "from t"}, {"not closed", "select", "from"}, {}},
      {{"select 1; /* after", "a statement */ select 2;"}, {"after", "a statement"}, {"select 2"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Lines.join(QLatin1Char('|')).toStdString());
    Memo m;
    m.memo.setFocus();
    for (const QString &line : c.Lines) {
      QTest::keyClicks(&m.memo, line);
      QTest::keyClick(&m.memo, Qt::Key_Return);
    }
    m.memo.UpdateHighlighting();
    const QString text = m.memo.Text();
    ASSERT_EQ(text, c.Lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    for (const QString &word : c.Comments)
      EXPECT_EQ(m.styleName(int(text.indexOf(word))), QStringLiteral("Comment"))
          << word.toStdString();
    for (const QString &word : c.Keywords)
      EXPECT_EQ(m.styleName(int(text.lastIndexOf(word))), QStringLiteral("SQL keyword"))
          << word.toStdString();
    // As the whole text analysed at once shows it.
    Memo whole(text);
    for (int pos = 0; pos < text.size(); ++pos)
      ASSERT_EQ(m.styleName(pos), whole.styleName(pos)) << pos;
  }
}

// A text with a lone half of a surrogate pair, before, inside and after the
// tokens: the control holds "?" for it, and the styles end with the text.
TEST(SQLUniMemo, ALoneHalfOfASurrogatePairIsStyledAsTheOneCharacterItIs) {
  const QChar low(char16_t(0xDFFC)), high(char16_t(0xD83D));
  for (const QString &text :
       {QString(low) + QStringLiteral("select 1;"), QStringLiteral("select '") + high + "';",
        QStringLiteral("select 1; -- ") + low + high,
        QStringLiteral("select ") + QString::fromUcs4(U"\U0001F600") + low + " from t;"}) {
    Memo m(text);
    EXPECT_EQ(m.memo.SendScintilla(SB::SCI_GETENDSTYLED), m.memo.SendScintilla(SB::SCI_GETLENGTH));
    EXPECT_EQ(m.memo.Text().size(), text.size());
    EXPECT_EQ(m.styleName(int(text.indexOf(u"select"))), QStringLiteral("SQL keyword"));
  }
}

// A name written in letters beyond ASCII is one word to the editor: the
// word at the caret names it whole, a double click selects it whole, and
// after FROM the word behind it is its alias (what completes "t.").
TEST(SQLUniMemo, ANameInAnyScriptIsOneWord) {
  for (const QString &name :
       {QStringLiteral("Grüße"), QStringLiteral("naïve_t"), QStringLiteral("таблица"),
        QStringLiteral("表"), QStringLiteral("nai\u0308ve"), QStringLiteral("abc")}) {
    SCOPED_TRACE(name.toStdString());
    const QString text = QStringLiteral("select * from ") + name + QStringLiteral(" t where t.a=1");
    Memo m(text);
    const int at = int(text.indexOf(name));
    const int middle = at + int(name.size()) / 2;
    m.memo.SetCaretPos(middle);
    EXPECT_EQ(m.memo.CurrentWord().toStdString(), name.toStdString());
    m.memo.SetCaretPos(0);
    // a double click as the window system gives it: a click, then the
    // second press as a double click
    QTest::mouseClick(m.memo.viewport(), Qt::LeftButton, {}, m.pointOf(middle));
    QTest::mouseDClick(m.memo.viewport(), Qt::LeftButton, {}, m.pointOf(middle));
    QTest::mouseRelease(m.memo.viewport(), Qt::LeftButton, {}, m.pointOf(middle));
    EXPECT_EQ(m.memo.selectedText().toStdString(), name.toStdString());
    EXPECT_EQ(m.styleName(int(text.indexOf(u"where"))), QStringLiteral("SQL keyword"));
    m.memo.SetCaretPos(int(text.indexOf(u"where")));
    TMyServer server;
    TStringList aliases, tables;
    ASSERT_GE(server.GetAliases(&m.memo, &aliases, &tables), 0);
    EXPECT_EQ(aliases.ToStringList(), QStringList{QStringLiteral("t")});
    EXPECT_EQ(tables.ToStringList(), QStringList{name});
  }
}
