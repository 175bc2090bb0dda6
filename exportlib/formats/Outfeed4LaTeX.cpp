/*
 * Turns an export run into LaTeX source: BeginExport writes the preamble and opens a ruled
 * tabular, the row writers add to it, and EndExport closes the table and the document. The cell
 * getters put a separator after each cell and the row getters cut the last one off. FTableOpen
 * tells whether the tabular still has to be closed, so the document is ended once, even when the
 * run is aborted at its start. Output goes through TQLaTeXWriter, which converts text to the code
 * page held in TLaTeXOptions.
 */
#include "exportlib/formats/Outfeed4LaTeX.h"

#include "exportlib/core/Outfeed4Common.h"

using namespace Outfeed4Common;

namespace {
const QString kCellSeparator = QStringLiteral(" & ");
}

TLaTeXOptions::TLaTeXOptions(QObject *parent) : QObject(parent) {
  SetCodePage(0);
}

void TLaTeXOptions::Assign(const TLaTeXOptions &source) {
  FDocumentStyle = source.FDocumentStyle;
  FDocumentParams = source.FDocumentParams;
  FLaTeXVersion = source.FLaTeXVersion;
  FLanguages = source.FLanguages;
  SetCodePage(source.FCodePage);
}

void TLaTeXOptions::SetCodePage(int value) {
  FCodePage = value <= 0 ? SystemAnsiCodePage() : value;
}

// The options object is a child of the exporter, so Qt deletes it with its parent. SetOptions
// copies values into it and leaves the pointer as it is.
TOutfeed4LaTeX::TOutfeed4LaTeX(QObject *AOwner)
    : TOutfeed4FormatText(AOwner), FOptions(new TLaTeXOptions(this)) {}

// The static_casts of GetWriter() in the methods below rely on the writer being of the class
// created here.
std::unique_ptr<TOutfeedWriter> TOutfeed4LaTeX::CreateWriter(TStream *stream) {
  return std::make_unique<TQLaTeXWriter>(this, stream);
}

void TQLaTeXWriter::WriteText(const QString &S) {
  auto *owner = qobject_cast<TOutfeed4LaTeX *>(Owner());
  // The local code pages mean the code page the preamble names.
  if (owner && S.size() && owner->CharsetType() <= ectLocalMAC) {
    WriteBytes(WideToCodePage(S, owner->Options()->CodePage()));
    return;
  }
  TOutfeedWriter::WriteText(S);
}

void TQLaTeXWriter::BeginEnv(const QString &environment, const QString &parameters) {
  QString line = QStringLiteral("\\begin{") + environment + u'}';
  if (!parameters.isEmpty())
    line += u'{' + parameters + u'}';
  WriteLn(line);
}

void TQLaTeXWriter::EndEnv(const QString &environment) {
  WriteLn(QStringLiteral("\\end{") + environment + u'}');
}

void TQLaTeXWriter::HLine() {
  WriteLn(QStringLiteral("\\hline"));
}

// Writes the two backslashes that end a table row. LaTeX accepts \hline only after them or at the
// start of the tabular, hence the order of calls in the row writers.
void TQLaTeXWriter::NewLine() {
  WriteLn(QStringLiteral("\\\\"));
}

void TQLaTeXWriter::UsePackage(const QString &package, const QString &options) {
  WriteLn(QStringLiteral("\\usepackage[") + options + QStringLiteral("]{") + package + u'}');
}

// Works on one UTF-16 unit at a time, and surrogate pairs pass unchanged. For example, "a_b < 50%"
// becomes "a\_b $<$ 50\%". The empty braces after a named command end its name, which would
// otherwise swallow a space that follows.
QString TOutfeed4LaTeX::NormalString(const QString &S) {
  QString out;
  out.reserve(S.size() + 8);
  for (qsizetype i = 0; i < S.size(); ++i) {
    const QChar c = S[i];
    switch (c.unicode()) {
    case '\\':
      out += QStringLiteral("\\textbackslash{}");
      break;
    case '#':
    case '$':
    case '%':
    case '&':
    case '_':
    case '{':
    case '}':
      out += u'\\';
      out += c;
      break;
    case '~':
      out += QStringLiteral("\\textasciitilde{}");
      break;
    case '^':
      out += QStringLiteral("\\textasciicircum{}");
      break;
    case '<':
      // TeX's default text font has other glyphs at the codes of these two signs, so they are set
      // in math mode.
      out += QStringLiteral("$<$");
      break;
    case '>':
      out += QStringLiteral("$>$");
      break;
    case '\r':
      if (i + 1 < S.size() && S[i + 1] == u'\n')
        ++i;
      out += u' '; // a cell of a tabular column holds one line
      break;
    case '\n':
    case '\t':
      out += u' ';
      break;
    default:
      // other control characters are none of TeX's input: an escape stops
      // the run as "invalid", a form feed ends the paragraph in the cell
      if (c.unicode() >= 0x20)
        out += c;
    }
  }
  return out;
}

void TOutfeed4LaTeX::BeginExport() {
  TOutfeed4FormatText::BeginExport();
  auto *w = static_cast<TQLaTeXWriter *>(GetWriter());
  const QString docClass =
      FOptions->DocumentStyle() == dsBook ? QStringLiteral("book") : QStringLiteral("article");
  const QString command = FOptions->LaTeXVersion() == LaTeX2e ? QStringLiteral("\\documentclass")
                                                              : QStringLiteral("\\documentstyle");
  if (FOptions->DocumentParams().isEmpty())
    w->WriteLn(command + u'{' + docClass + u'}');
  else
    w->WriteLn(command + u'[' + FOptions->DocumentParams() + QStringLiteral("]{") + docClass +
               u'}');
  if (FOptions->LaTeXVersion() == LaTeX2e) {
    w->UsePackage(QStringLiteral("inputenc"),
                  CharsetType() == ectUTF8 ? QStringLiteral("utf8")
                                           : QStringLiteral("cp%1").arg(FOptions->CodePage()));
    w->UsePackage(QStringLiteral("babel"), FOptions->Languages());
    if (!FPreambula.isEmpty()) {
      for (const QString &line : FPreambula)
        w->WriteLn(line);
      w->EmptyLine();
    }
  }
  w->BeginEnv(QStringLiteral("document"));
  if (FOptions->Languages().toUpper().contains(QStringLiteral("RUSSIAN")))
    w->WriteLn(QStringLiteral("\\Rus"));
  w->EmptyLine();
  for (const QString &line : Header())
    w->WriteLn(line);
  w->WriteLn(QStringLiteral("\\par\\bigskip"));
  // One letter per column between rules: a text column followed by a numeric one gives "|l|r|".
  // Rows with more cells than letters here would not compile.
  QString columnLayout = QStringLiteral("|");
  for (int i = 0; i < Columns()->Count(); ++i)
    columnLayout += Columns()->Items(i)->IsNumeric() ? QStringLiteral("r|") : QStringLiteral("l|");
  w->BeginEnv(QStringLiteral("tabular"), columnLayout);
  w->HLine();
  FTableOpen = true;
  // A run that an OnBeginExport handler aborted ends without EndExport: the
  // document is closed here so that it still compiles.
  if (Aborted())
    CloseDocument();
}

// Ends a document whose table has no rows yet, without the footer. Clearing FTableOpen makes a
// later EndExport skip its own closing lines.
void TOutfeed4LaTeX::CloseDocument() {
  if (!FTableOpen)
    return;
  auto *w = static_cast<TQLaTeXWriter *>(GetWriter());
  w->HLine();
  w->EndEnv(QStringLiteral("tabular"));
  w->EmptyLine();
  w->EndEnv(QStringLiteral("document"));
  FTableOpen = false;
}

QString TOutfeed4LaTeX::GetColCaption(int index) {
  return TOutfeed4FormatText::GetColCaption(index) + kCellSeparator;
}

QString TOutfeed4LaTeX::GetCaptionRow() {
  QString row = TOutfeed4FormatText::GetCaptionRow();
  // A separator left at the end would start one more cell than the column layout has: "Name & Age
  // & " must become "Name & Age". The test leaves an empty row alone.
  if (row.endsWith(kCellSeparator))
    row.chop(kCellSeparator.size());
  return row;
}

void TOutfeed4LaTeX::WriteCaptionRow() {
  auto *w = static_cast<TQLaTeXWriter *>(GetWriter());
  w->WriteLn(GetCaptionRow());
  w->NewLine();
  w->HLine();
}

QString TOutfeed4LaTeX::GetColData(const QString &value, TOutfeedColumn *column) {
  return TOutfeed4FormatText::GetColData(value, column) + kCellSeparator;
}

QString TOutfeed4LaTeX::GetDataRow() {
  QString row = TOutfeed4FormatText::GetDataRow();
  if (row.endsWith(kCellSeparator))
    row.chop(kCellSeparator.size());
  return row;
}

void TOutfeed4LaTeX::WriteDataRow() {
  auto *w = static_cast<TQLaTeXWriter *>(GetWriter());
  w->WriteLn(GetDataRow());
  w->NewLine();
  w->HLine();
}

void TOutfeed4LaTeX::EndExport() {
  auto *w = static_cast<TQLaTeXWriter *>(GetWriter());
  // No rule is drawn here because each row writer has already ended with one. The footer has to
  // precede \end{document}, as LaTeX ignores what follows it.
  if (FTableOpen) {
    w->EndEnv(QStringLiteral("tabular"));
    w->EmptyLine();
    for (const QString &line : Footer())
      w->WriteLn(line);
    w->EndEnv(QStringLiteral("document"));
    FTableOpen = false;
  }
  TOutfeed4FormatText::EndExport();
}

void TOutfeed4LaTeX::Abort() {
  TOutfeed4FormatText::Abort();
}
