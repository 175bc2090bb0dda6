#pragma once

#include "editorcore/SyntAnalyzer.h"

#include "editor/Qsci.h"

#include <QColor>
#include <QFont>
#include <QPalette>

class TSQLUniMemo;

// The analyzer's editor side: the QScintilla lexer of one SQL editor. Its
// styles are the analyzer's formats (style number = format index); the
// styling itself comes from the analysis results, which the editor applies
// a window at a time, so a request for styling only asks for an analysis.
class TSQLUniSynLexer : public QsciLexerCustom {
  Q_OBJECT
public:
  explicit TSQLUniSynLexer(TSQLUniMemo *Memo);

  const char *language() const override { return "SQL"; }
  QString description(int Style) const override;
  QColor defaultColor(int Style) const override;
  QColor defaultPaper(int Style) const override;
  QFont defaultFont(int Style) const override;
  bool defaultEolFill(int Style) const override;
  void styleText(int Start, int End) override;

  // The formats as drawn now (copied from the analyzer, system colours
  // resolved against Palette); the editor reapplies its styles afterwards.
  void SetFormats(const TStylesCollection *Formats, const QPalette &Palette);
  // The editor's text and page colours, which a format without a colour of
  // its own takes.
  void SetPageColors(const QColor &Text, const QColor &Paper);
  int DefaultStyle() const { return FDefault; }
  int FormatCount() const { return FFormats->Count(); }
  const TSyntaxFormat *Format(int Style) const;
  // The text colour of a style, none when it leaves the colour as it is.
  bool HasTextColor(int Style) const;
  // A format's colour against the palette; Fallback for none.
  QColor ResolvedColor(TColor Color, const QColor &Fallback = QColor(),
                       bool Background = false) const;
  int StyleIndex(const QString &Name) const;

private:
  TSQLUniMemo *FMemo;
  TStylesCollection *FFormats;
  QPalette FPalette;
  QColor FText, FPaper;
  // Fixed colours made for a page of the other kind, turned for this one.
  bool FTurnLightness = false;
  bool FDarkPaper = false;
  int FDefault = 0;
};

// A colour of the settings (0x00BBGGRR, or a system colour index with the
// high bit set) against a palette; invalid for "no colour".
QColor SyntColorToQColor(TColor Color, const QPalette &Palette);
