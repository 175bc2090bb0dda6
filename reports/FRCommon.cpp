/*
 * Prints or previews an SQL editor's text through report templates held in the program's
 * resources. PrintSQLText drives the job: it builds a TdmFRCommon, gives it the caption, database
 * and editor, has the report prepared, then shows it or sends it to the printer. During
 * preparation the engine calls back into the module, which fills the rich view from
 * HighlightedRichText and answers the variables for date, database and page. Those values must
 * therefore be set before preparing starts. FLines, FDatabase and FRunning are guarded pointers
 * and read as null once their object is gone.
 */
#include "reports/FRCommon.h"

#include "editor/SQLUniMemo.h"
#include "editor/SQLUniSynLexer.h"
#include "editorcore/SQLUniSyn.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/BaseMeta.h"
#include "platform/report/Report.h"
#include "platform/ui/report/ReportPreview.h"
#include "platform/ui/report/ReportProgress.h"

#include <QDateTime>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>

namespace {

// An invalid colour or paper adds nothing to the style, which is how the caller says that a run
// has no background of its own.
QString SpanStyle(const QFont &font, const QColor &color, const QColor &paper) {
  // The family is escaped because the style lands in an attribute in double quotes, which a quote
  // in the name would end.
  QString style = QStringLiteral("font-family:'%1';").arg(font.family().toHtmlEscaped());
  // A font sized in pixels reports a point size of -1 and so falls to the second branch: 12 pixels
  // give "font-size:12px;".
  if (font.pointSizeF() > 0)
    style += QStringLiteral("font-size:%1pt;").arg(font.pointSizeF());
  else if (font.pixelSize() > 0)
    style += QStringLiteral("font-size:%1px;").arg(font.pixelSize());
  if (font.bold())
    style += QStringLiteral("font-weight:bold;");
  if (font.italic())
    style += QStringLiteral("font-style:italic;");
  if (font.underline())
    style += QStringLiteral("text-decoration:underline;");
  if (color.isValid())
    style += QStringLiteral("color:%1;").arg(color.name());
  if (paper.isValid() && paper != Qt::white)
    style += QStringLiteral("background-color:%1;").arg(paper.name());
  return style;
}

} // namespace

QString HighlightedRichText(TSQLUniMemo *Memo) {
  if (!Memo)
    return QString();
  // The editor colours only the lines around those it shows; the print
  // takes the whole text, coloured in full for it, and the editor goes on
  // as it was.
  TSQLClientSyntAnalyzer *client = Memo->SyntClient();
  // Both states are read before SetColourInFull, so that the guard below puts back what the editor
  // had.
  const bool inFull = Memo->ColourInFull();
  const bool threaded = client && client->Threaded();
  if (client && !inFull)
    Memo->SetColourInFull(true);
  // Runs on each way out, an exception included. With no client, or an editor already coloured in
  // full, nothing was switched and nothing is put back.
  const auto restore = qScopeGuard([Memo, client, inFull, threaded] {
    if (client && !inFull) {
      Memo->SetColourInFull(false);
      Memo->SetThreadedAnalysis(threaded);
    }
  });
  // Has to come before the loop, which reads whatever styles the editor holds at that moment.
  Memo->UpdateHighlighting();
  // Scintilla counts positions in bytes, so the text is walked as UTF-8 to keep the offsets in
  // step with SCI_GETSTYLEAT. After a two-byte letter the next one is at position 2, not 1.
  const QByteArray bytes = Memo->text().toUtf8();
  QsciLexer *lexer = Memo->lexer();
  const QColor defaultPaper = lexer ? lexer->defaultPaper() : QColor(Qt::white);
  QString html = QStringLiteral("<html><body><pre style=\"white-space:pre-wrap;margin:0\">");
  int start = 0;
  while (start < bytes.size()) {
    const int style = int(Memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, start)) & 0xff;
    int end = start + 1;
    // The end is exclusive: styles 5, 5, 5, 9 give the runs 0 to 3 and 3 to 4.
    while (end < bytes.size() &&
           (int(Memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, end)) & 0xff) == style)
      ++end;
    const QString run = QString::fromUtf8(bytes.mid(start, end - start)).toHtmlEscaped();
    if (lexer) {
      // A paper equal to the lexer's default goes on as an invalid colour, so a background is
      // written just for styles that differ from it.
      const QColor paper = lexer->paper(style);
      html += QStringLiteral("<span style=\"%1\">%2</span>")
                  .arg(SpanStyle(lexer->font(style), lexer->color(style),
                                 paper == defaultPaper ? QColor() : paper),
                       run);
    } else {
      html += run;
    }
    start = end;
  }
  html += QStringLiteral("</pre></body></html>");
  return html;
}

void SetReportMemoCharset(TReport *Report, int Charset) {
  for (TReportBasePage *page : Report->Pages())
    if (auto *p = qobject_cast<TReportPage *>(page))
      for (TReportView *view : p->Views())
        if (auto *memo = qobject_cast<TReportMemoView *>(view))
          memo->SetCharSet(Charset);
}

TdmFRCommon::TdmFRCommon(QObject *parent) : QObject(parent) {
  setObjectName(QStringLiteral("dmFRCommon"));
  FfrxEditorA4 = LoadTemplate(QStringLiteral("SQLEditorA4"), true);
  FfrxEditorLetter = LoadTemplate(QStringLiteral("SQLEditorLetter"), true);
  FfrxMemoA4 = LoadTemplate(QStringLiteral("SQLMemoA4"), false);
  FfrxMemoLetter = LoadTemplate(QStringLiteral("SQLMemoLetter"), false);
  FPageNumber = 1;
}

TdmFRCommon::~TdmFRCommon() = default;

// "SQLEditorA4" is read from ":/reports/SQLEditorA4.fr3" and its report is named "frxEditorA4".
// The module is the parent and deletes the report; the callbacks capture the module, so they must
// not outlive it. A missing resource raises EReportError out of the constructor.
TReport *TdmFRCommon::LoadTemplate(const QString &Name, bool Highlighted) {
  auto *report = new TReport(this);
  report->setObjectName(QStringLiteral("frx") + Name.mid(3));
  QFile file(QStringLiteral(":/reports/") + Name + QStringLiteral(".fr3"));
  if (!file.open(QIODevice::ReadOnly))
    throw EReportError(QStringLiteral("The built-in report %1 is missing").arg(Name));
  report->LoadFromXml(file.readAll());
  if (Highlighted) {
    report->OnBeforePrint = [this](TReportComponent *sender) { frxEditorA4BeforePrint(sender); };
    report->OnBeginDoc = [this, report] { FRunning = report; };
    report->OnGetValue = [this](const QString &name, QVariant &value) {
      frxEditorA4GetValue(name, value);
    };
  } else {
    report->OnBeforePrint = [this](TReportComponent *sender) { frxMemoA4BeforePrint(sender); };
  }
  return report;
}

TReport *TdmFRCommon::EditorReport(int PaperSize) const {
  return PaperSize == 1 ? FfrxEditorLetter : FfrxEditorA4;
}

// Forgetting the loaded rich view makes the next BeforePrint fetch the text again. Setting the
// same editor once more keeps the text already loaded.
void TdmFRCommon::SetLines(TSQLUniMemo *Value) {
  if (FLines == Value)
    return;
  FLines = Value;
  FRichLoaded = nullptr;
}

void TdmFRCommon::SetDatabase(TManagerDatabase *Value) {
  if (FDatabase == Value)
    return;
  // A null database leaves the memos with the charset they had.
  FDatabase = Value;
  if (Value)
    for (TReport *report : {FfrxEditorA4, FfrxEditorLetter})
      SetReportMemoCharset(report, int(Value->DBFontCharset()));
}

void TdmFRCommon::SetSQLContentCaption(const QString &Value) {
  for (TReport *report : {FfrxEditorA4, FfrxEditorLetter, FfrxMemoA4, FfrxMemoLetter})
    report->SetVariable(QStringLiteral("vSQLContentCapt"), Value);
}

void TdmFRCommon::frxEditorA4BeforePrint(TReportComponent *Sender) {
  auto *rich = qobject_cast<TReportRichView *>(Sender);
  // The engine may announce the view more than once in a run. Colouring the whole text is costly,
  // so a view that is already filled is passed over.
  if (!rich || rich->Name() != QLatin1String("EDITOR_TEXT") || rich == FRichLoaded)
    return;
  rich->SetRichText(HighlightedRichText(FLines));
  FRichLoaded = rich;
  ++FRichLoads;
}

void TdmFRCommon::frxEditorA4GetValue(const QString &VarName, QVariant &Value) {
  if (VarName == QLatin1String("DATE_TIME"))
    Value = QDateTime::currentDateTime();
  else if (VarName == QLatin1String("DATABASE_NAME"))
    Value = FDatabase ? FDatabase->Alias() : QString();
  else if (VarName == QLatin1String("PAGE_NUMBER")) {
    // The number of the page being printed: every view on a page shows the
    // same number, however often the engine asks.
    const int page = FRunning ? FRunning->PageNo() : FPageNumber;
    Value = page;
    // Printing page 3 moves the next number to 4; the maximum keeps it from falling back when an
    // earlier page is asked for again.
    FPageNumber = std::max(FPageNumber, page + 1);
  }
}

void TdmFRCommon::frxMemoA4BeforePrint(TReportComponent *Sender) {
  if (auto *memo = qobject_cast<TReportMemoView *>(Sender))
    memo->SetText(FLines ? FLines->text() : QString());
}

bool PrintSQLText(TSQLUniMemo *Memo, const QString &Caption, TManagerDatabase *Database,
                  bool Preview, QString &Error, int PaperSize) {
  if (Preview && (!Memo || Memo->text().trimmed().isEmpty()))
    return true;
  // The module owns the reports, so they are deleted when this function returns.
  TdmFRCommon module;
  const QString caption = Caption.isEmpty()
                              ? GetMessageString(QStringLiteral("sContentOfSQLEditor"),
                                                 QStringLiteral("Content of SQL editor"))
                              : Caption;
  module.SetSQLContentCaption(caption);
  module.SetDatabase(Database);
  module.SetLines(Memo);
  TReport *report = module.EditorReport(PaperSize);
  bool cancelled = false;
  if (!PrepareReportWithProgress(report, Memo ? Memo->window() : nullptr, true, &cancelled)) {
    // A cancelled run counts as success: the caller gets true and an empty-handed return, with
    // Error left as it was.
    if (cancelled)
      return true;
    Error = report->Error();
    return false;
  }
  if (Preview) {
    ShowReportPreview(report, Memo ? Memo->window() : nullptr);
    return true;
  }
  QPrinter *printer = ReportPrinter();
  // Clears a page range the printer may still carry from an earlier print.
  printer->setPrintRange(QPrinter::AllPages);
  // Into a file: one named after the text's caption, not the last print's
  // file.
  SetPrintDocument(*printer, caption);
  QPrintDialog dialog(printer, Memo ? Memo->window() : nullptr);
  dialog.setMinMax(1, report->PreparedPageCount());
  if (dialog.exec() != QDialog::Accepted)
    return true;
  // Turns a report error into the Error text and false; other exceptions pass through to the
  // caller.
  try {
    report->Print(*printer, dialog.fromPage(), dialog.toPage());
  } catch (const EReportError &e) {
    Error = e.Message();
    return false;
  }
  return true;
}
