#pragma once
// The rich-text view of a value: a text editor with a paragraph ruler, the
// formatting actions (font, size, bold, italic, underline, alignment,
// bullets), clipboard, undo, print and a status bar. Values are read and
// written as RTF (RichTextRtf).
#include "shell/LocFm.h"

#include <QPageSize>

#include <functional>

class QAction;
class QMenu;
class QFont;
class QTextCharFormat;
class QTextEdit;
class TRichRuler;
class TStatusBar;

// The paper the report settings ask for: 1 Letter, anything else A4.
QPageSize::PageSizeId RichEditPaperSize(int paperSizeSetting);

class TRichEditorFm : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TRichEditorFm(QWidget *parent = nullptr);

  QTextEdit *Editor() const { return FEditor; }
  TStatusBar *StatusBar() const { return FStatusBar; }
  QAction *aOpenFile() const { return FaOpenFile; }
  QAction *aSaveFile() const { return FaSaveFile; }
  QAction *aRichPrint() const { return FaRichPrint; }
  QAction *aRichCut() const { return FaRichCut; }
  QAction *aRichCopy() const { return FaRichCopy; }
  QAction *aRichPaste() const { return FaRichPaste; }
  QAction *aRichUndo() const { return FaRichUndo; }
  QAction *aRichBold() const { return FaRichBold; }
  QAction *aRichItalic() const { return FaRichItalic; }
  QAction *aRichUnderline() const { return FaRichUnderline; }
  QAction *aRichLeftAlign() const { return FaRichLeftAlign; }
  QAction *aRichRightAlign() const { return FaRichRightAlign; }
  QAction *aRichCenterAlign() const { return FaRichCenterAlign; }
  QAction *aRichBullets() const { return FaRichBullets; }
  QAction *aSelectAll() const { return FaSelectAll; }

  const QString &FileName() const { return FFileName; }
  void SetFileName(const QString &value);
  bool Modified() const { return FModified; }
  void SetModified(bool value);
  bool ReadOnly() const;
  void SetReadOnly(bool value);
  // While the host refreshes its font controls; the setters then do nothing.
  bool Updating() const { return FUpdating; }
  void SetUpdating(bool value) { FUpdating = value; }
  bool HasLines() const;

  // The value as RTF; false with a message for damaged RTF (what could be
  // read is shown).
  bool LoadRtf(const QByteArray &rtf, QString &error);
  QByteArray SaveRtf() const;
  // Raises EFOpenError.
  void LoadRichFile(const QString &fileName);
  void Clear();

  // The selection's format, or the format of what is typed next.
  QTextCharFormat TextAttributes() const;
  // The font of the text at the caret or of the selection: what its format
  // sets, the document's default font for the rest.
  QFont TextFont() const;
  void SetTextFontName(const QString &name);
  void SetTextFontSize(double size);
  void ToggleBold();
  void ToggleItalic();
  void ToggleUnderline();
  void ToggleBullets();
  void AlignText(Qt::Alignment alignment);
  void Print();
  void SelectionChange();
  void ActionListUpdate();

  std::function<void()> OnChange;
  // The selection changed (the host shows the font there).
  std::function<void()> OnSelectionChange;
  // The print dialog; replaceable by tests. False cancels.
  std::function<bool(class QPrinter &printer)> ExecPrintDialog;

protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void MergeFormat(const QTextCharFormat &format);
  void ReportChange();
  void RichEditChange();
  void ShowCaretPosition();
  void UpdateKeyboardState();

  TRichRuler *FRuler;
  QTextEdit *FEditor;
  TStatusBar *FStatusBar;
  QMenu *FPopupMenu;
  QAction *FaOpenFile, *FaSaveFile, *FaRichPrint, *FaRichCut, *FaRichCopy, *FaRichPaste,
      *FaRichUndo, *FaRichBold, *FaRichItalic, *FaRichUnderline, *FaRichLeftAlign,
      *FaRichRightAlign, *FaRichCenterAlign, *FaRichBullets, *FaFontName, *FaFontSize, *FaSelectAll;
  QString FFileName;
  bool FUpdating = false;
  bool FModified = false;
  bool FLoading = false;
};
