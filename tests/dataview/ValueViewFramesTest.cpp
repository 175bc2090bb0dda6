/*
 * Drives the rich text, hex and XML value frames from code and reads the results back from their
 * actions, status panels and saved bytes. Each test builds its own frame, loads a literal value,
 * calls the action methods directly and then checks what changed. Lambdas put into callbacks such
 * as ExecPrintDialog, Confirm, ExecAttributes and ShowError answer for the user. Load a value
 * before taking nodes from it, because the node pointers belong to the tree of that load.
 */
#include "dataview/HexEditorF.h"
#include "dataview/RichEditorF.h"
#include "dataview/XmlEditorF.h"
#include "platform/ui/HexEditGrid.h"
#include "platform/ui/StatusBar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextEdit>
#include <QTreeWidget>

TEST(RichEditorFrame, StylesWithoutSelectionFireNoChangeAlignmentAlways) {
  TRichEditorFm frame;
  QString error;
  ASSERT_TRUE(frame.LoadRtf("{\\rtf1 some text}", error));
  int changes = 0;
  // Attached after the load, so the count starts with the user's edits and not with the loading
  // itself.
  frame.OnChange = [&] { ++changes; };
  frame.ToggleBold();
  EXPECT_EQ(changes, 0);
  EXPECT_GE(frame.TextAttributes().fontWeight(), QFont::Bold); // for what is typed next
  // Alignment belongs to the paragraph and not to selected characters, so a bare caret is enough
  // to change the document.
  frame.AlignText(Qt::AlignHCenter);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(frame.aRichCenterAlign()->isChecked());
  frame.Editor()->selectAll();
  frame.ToggleItalic();
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(frame.Modified());
  // While the host refreshes its font controls, the setters do nothing.
  frame.SetUpdating(true);
  frame.SetTextFontSize(30);
  frame.SetUpdating(false);
  EXPECT_NE(frame.TextAttributes().fontPointSize(), 30);
  EXPECT_EQ(changes, 2);
}

TEST(RichEditorFrame, ReadOnlyLeavesCopyAndPaperFollowsTheSetting) {
  TRichEditorFm frame;
  QString error;
  frame.LoadRtf("{\\rtf1 text}", error);
  // Copy needs a selection to be enabled; without this line the check on aRichCopy would say
  // nothing about read-only mode.
  frame.Editor()->selectAll();
  frame.SetReadOnly(true);
  frame.ActionListUpdate();
  EXPECT_FALSE(frame.aRichCut()->isEnabled());
  EXPECT_FALSE(frame.aRichPaste()->isEnabled());
  EXPECT_FALSE(frame.aOpenFile()->isEnabled());
  EXPECT_TRUE(frame.aRichCopy()->isEnabled());
  EXPECT_EQ(frame.StatusBar()->PanelText(2), QStringLiteral("Read Only"));
  EXPECT_EQ(RichEditPaperSize(0), QPageSize::A4);
  EXPECT_EQ(RichEditPaperSize(1), QPageSize::Letter);
  // A start value that differs from A4, so the last check also fails if the dialog callback never
  // runs.
  QPageSize::PageSizeId printed = QPageSize::Custom;
  frame.ExecPrintDialog = [&](QPrinter &printer) {
    printed = printer.pageLayout().pageSize().id();
    return false;
  };
  frame.Print();
  EXPECT_EQ(printed, QPageSize::A4);
}

TEST(HexEditorFrame, StatusShowsNoDataPositionAndMode) {
  THexEditorFm frame;
  frame.ActionListUpdate();
  EXPECT_EQ(frame.StatusBar()->PanelText(0), QString());
  EXPECT_EQ(frame.StatusBar()->PanelText(2), QStringLiteral("(No Data)"));
  EXPECT_FALSE(frame.aSaveToFile()->isEnabled());
  frame.LoadFromBytes(QByteArray(40, 'a'));
  // With 16 bytes to a row, 18 = 1 * 16 + 2, hence row 1 and column 2 in the panel. The move alone
  // refreshes the status, while the mode switch below is followed by UpdateStatus.
  frame.HexEditor()->Data().MoveTo(18);
  EXPECT_EQ(frame.StatusBar()->PanelText(0), QStringLiteral(" 1: 2"));
  EXPECT_EQ(frame.StatusBar()->PanelText(2), QStringLiteral("Overwrite"));
  EXPECT_TRUE(frame.aSaveToFile()->isEnabled());
  frame.HexEditor()->Data().SetInsertMode(true);
  frame.UpdateStatus();
  EXPECT_EQ(frame.StatusBar()->PanelText(2), QStringLiteral("Insert"));
  // Insert mode is still on here, so read-only has to win over it in the panel.
  frame.SetViewOnly(true);
  EXPECT_EQ(frame.StatusBar()->PanelText(2), QStringLiteral("Read Only"));
}

TEST(XmlEditorFrame, NodeActionsEditTheTreeAndMarkModified) {
  TXmlEditorFm frame;
  frame.OpenXmlExecute("<r><a/><b>t</b></r>", false, rnrRequire);
  EXPECT_FALSE(frame.Modified());
  EXPECT_TRUE(frame.edErrors()->isHidden());
  // Root() is a holder above the document, and its first child is the r element. The pointer is
  // used through all the edits below, so they must change this tree in place and not rebuild it.
  TXmlNode *r = frame.Decoder().Root().Child(0);
  frame.FocusNode(r->Child(1));
  frame.aCopyNodeExecute();
  frame.FocusNode(r->Child(0));
  // The copy goes in as a child of the focused node: a, empty before, now holds b, and the
  // original b stays where it was.
  frame.aPasteNodeExecute();
  EXPECT_TRUE(frame.Modified());
  EXPECT_EQ(frame.SaveXmlExecute(false), QByteArray("<r><a><b>t</b></a><b>t</b></r>"));
  frame.Confirm = [](const QString &) { return true; };
  // Still the original b, since the paste went below a and not beside it.
  frame.FocusNode(r->Child(1));
  frame.aRemoveNodeExecute();
  EXPECT_EQ(frame.SaveXmlExecute(false), QByteArray("<r><a><b>t</b></a></r>"));
  // Attributes come back from the popup as typed, quote-aware.
  frame.FocusNode(r);
  frame.ExecAttributes = [](QList<QPair<QString, QString>> &a) {
    a = {{QStringLiteral("title"), QStringLiteral("a  b")}};
    return true;
  };
  frame.EditAttributes();
  EXPECT_EQ(frame.SaveXmlExecute(false), QByteArray("<r title=\"a  b\"><a><b>t</b></a></r>"));
  frame.SetReadOnly(true);
  frame.FocusNode(r);
  EXPECT_FALSE(frame.aPasteNode()->isEnabled());
  EXPECT_TRUE(frame.aCopyNode()->isEnabled());
}

TEST(XmlEditorFrame, BrokenValueShowsTheCheckErrorAndAnEmptyBufferRefusesToPaste) {
  TXmlEditorFm frame;
  frame.OpenXmlExecute("<a><b></a>", false, rnrRequire);
  EXPECT_FALSE(frame.edErrors()->isHidden());
  EXPECT_FALSE(frame.edErrors()->toPlainText().isEmpty());
  frame.OpenXmlExecute("<a><b/></a>", false, rnrRequire);
  EXPECT_TRUE(frame.edErrors()->isHidden());
  QString shown;
  // Nothing has been copied in this frame, so the paste must report through this callback and
  // leave the tree alone.
  frame.ShowError = [&](const QString &m) { shown = m; };
  frame.FocusNode(frame.Decoder().Root().Child(0));
  frame.aPasteNodeExecute();
  EXPECT_FALSE(shown.isEmpty());
  EXPECT_FALSE(frame.Modified());
}

TEST(XmlEditorFrame, ValueNotReadWholeIsReadOnlyAndSavedUnchanged) {
  // The values with odd bytes are given in hex because a QByteArray made from a plain literal ends
  // at the first NUL.
  const QByteArray cases[] = {
      QByteArray::fromHex("3c723e3c212d2d"), // <r><!--
      QByteArray::fromHex("3c622f3e003c"),   // <b/> NUL <
      QByteArray("<r>&#603;<a/></r>"),       // a reference the tree cannot keep
  };
  for (const QByteArray &in : cases) {
    SCOPED_TRACE(in.toHex().toStdString());
    TXmlEditorFm frame;
    frame.OpenXmlExecute(in, false, rnrNotRequire);
    // Locked comes from the value and ReadOnly from the host, so a value that was not read whole
    // sets the first and leaves the second.
    EXPECT_TRUE(frame.Locked());
    EXPECT_FALSE(frame.ReadOnly());
    EXPECT_FALSE(frame.edErrors()->isHidden());
    frame.FocusNode(frame.Decoder().Root().Child(0));
    EXPECT_FALSE(frame.aAddNode()->isEnabled());
    // Called past the disabled action, since the method has to refuse by itself too.
    frame.aAddNodeExecute();
    EXPECT_FALSE(frame.Modified());
    // The loaded bytes come back, not the tree written out: the writer would turn the <a/> of the
    // third case into <a />.
    EXPECT_EQ(frame.SaveXmlExecute(false), in);
    EXPECT_EQ(frame.SaveXmlExecute(true), Utf16LeBytes(QString::fromUtf8(in)));
    // A value read whole afterwards is editable again.
    frame.OpenXmlExecute("<r/>", false, rnrNotRequire);
    EXPECT_FALSE(frame.Locked());
  }
}

TEST(XmlEditorFrame, DragMarksTheTargetAndMovesNothing) {
  TXmlEditorFm frame;
  frame.OpenXmlExecute("<r><a/><b/></r>", false, rnrRequire);
  TXmlNode *b = frame.Decoder().Root().Child(0)->Child(1);
  frame.MarkDropTarget(b);
  EXPECT_EQ(frame.CurrentNode(), b);
  frame.MarkDropTarget(nullptr);
  EXPECT_EQ(frame.CurrentNode(), nullptr);
  // The blank in <a /> is only the writer's form of an empty element, so Modified stays false.
  EXPECT_EQ(frame.SaveXmlExecute(false), QByteArray("<r><a /><b /></r>"));
  EXPECT_FALSE(frame.Modified());
}
