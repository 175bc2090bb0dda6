/*
 * Builds printable reports in two ways: from queued database objects and from the records of an
 * open data set. For the first, AddObject queues entries, and BuildGeneralReport loads each kind's
 * template, prepares it and appends its pages to a composite report. The report engine pulls the
 * content: moves of the counted data sets set the current table, field or column, and value
 * requests are answered from that state. For the second, two prototype memos are repeated across
 * the columns before the records are walked. FCancelGeneration, read at record moves, ends a run
 * early.
 */
#include "reports/BaseFRModule.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/GlobalDm.h"
#include "appcore/ToolOptions.h"
#include "editor/SQLUniMemo.h"
#include "exportlib/core/Outfeed4FormatSettings.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/BaseMeta.h"
#include "platform/db/DB.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/report/ReportPreview.h"
#include "platform/ui/report/ReportProgress.h"
#include "reports/BaseEditReportF.h"
#include "reports/BaseReportViewerF.h"
#include "reports/FRCommon.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

using namespace BaseFRModule;

// A cursor over a list kept elsewhere: it holds only the index and asks the callbacks at each
// move, so the list may shrink between runs. With Count 2, First selects 0, Next selects 1, and a
// further Next leaves the index at 2, which is the end, and selects nothing. Without Count the set
// is empty.
TCountedDataSet::TCountedDataSet(const QString &name, QObject *parent) : TUserDataSet(parent) {
  setObjectName(name);
  OnFirst = [this] {
    FIndex = 0;
    if (OnSelect && !OnCheckEOF())
      OnSelect(FIndex);
  };
  OnNext = [this] {
    if (Count && FIndex < Count())
      ++FIndex;
    if (OnSelect && !OnCheckEOF())
      OnSelect(FIndex);
  };
  OnCheckEOF = [this] {
    return (Cancelled && Cancelled()) || !Count || FIndex >= Count();
  };
}

namespace {

// The templates shipped with the program: the "Reports" folder beside it,
// else the built-in copies.
QString DefaultReportsDir() {
  // Tables.fr3 stands for the whole folder: once it is found, the other templates are looked for
  // there too, with no fallback to the built-in copy of a single missing one. Both results end in
  // a slash, because TemplateFile only appends the name.
  const QString beside = QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("Reports/Tables.fr3"));
  if (QFileInfo::exists(beside))
    return QFileInfo(beside).path() + QLatin1Char('/');
  return QStringLiteral(":/reports/metadata/");
}

} // namespace

TdmBaseFastRep::TdmBaseFastRep(QObject *owner) : QObject(owner) {
  setObjectName(QStringLiteral("dmBaseFastRep"));
  FReportsDir = DefaultReportsDir();
  // The editor that only highlights the definitions; never shown.
  FmDDL = std::make_unique<TSQLUniMemo>();
  // LoadRichDDL takes the highlighted text right after setting it, so the analysis must not still
  // be running in a thread of its own.
  FmDDL->SetThreadedAnalysis(false);
  if (TdmGlobal *global = dmGlobal())
    FmDDL->SetSyntObj(global->SQLPars());
  FmDDL->SetServerType(sqlMySQL);

  FfrxCompositeRep = new TReport(this);
  FfrxCompositeRep->setObjectName(QStringLiteral("frxCompositeRep"));
  FfrxdTables = NewDataSet(QStringLiteral("frxdTables"));
  FfrxdTables->Count = [this] { return int(FTables.size()); };
  FfrxdTables->OnSelect = [this](int index) { SelectTable(index); };
  FfrxdFields = NewDataSet(QStringLiteral("frxdFields"));
  FfrxdFields->Count = [this] { return FFields ? FFields->Count() : 0; };
  FfrxdFields->OnSelect = [this](int index) { FFieldNum = index; };
  FfrxdFieldAdd = NewDataSet(QStringLiteral("frxdFieldAdd"));
  FfrxdFieldAdd->Count = [this] { return int(FFieldAdd.size()); };
  FfrxdIndices = NewDataSet(QStringLiteral("frxdIndices"));
  FfrxdIndices->Count = [this] { return int(FIndices.size()); };
  FfrxuOne = new TUserDataSet(this);
  FfrxuOne->setObjectName(QStringLiteral("frxuOne"));
  FfrxuOne->SetRangeEnd(TReportDataSet::reCount);
  FfrxuOne->SetRangeEndCount(1);
  // Added to the list by hand, which does not reach reports that already exist, so NewKindReport
  // must be called after this line.
  FDataSets << FfrxuOne;
  // The section conditions are evaluated at First, when SelectTable has already set the options of
  // the current table, so a section can print for one table and be left out for the next.
  NewSection(QStringLiteral("frxuDescription"),
             [this] { return HasPrintOption(FObjectsForPrint, poDescription); });
  NewSection(QStringLiteral("frxuFields"), [this] {
    return HasPrintOption(FObjectsForPrint, poFields) && FFields && FFields->Count() > 0;
  });
  NewSection(QStringLiteral("frxuIndices"), [this] {
    return HasPrintOption(FObjectsForPrint, poIndices) && !FIndices.isEmpty();
  });
  NewSection(QStringLiteral("frxuDDL"), [this] { return HasPrintOption(FObjectsForPrint, poDDL); });

  // The data-set report walks the data set and its columns.
  FfdsxTest = new TDBReportDataSet(this);
  FfdsxTest->setObjectName(QStringLiteral("fdsxTest"));
  FfrxuHeader = new TCountedDataSet(QStringLiteral("frxuHeader"), this);
  FfrxuCell = new TCountedDataSet(QStringLiteral("frxuCell"), this);
  for (TCountedDataSet *columns : {FfrxuHeader, FfrxuCell}) {
    columns->Cancelled = [this] { return FCancelGeneration; };
    columns->Count = [this] {
      TDataSet *data = DataSet();
      return data ? data->Fields()->Count() : 0;
    };
  }
  FfrxuHeader->OnSelect = [this](int index) { FHeaderIndex = index; };
  FfrxuCell->OnSelect = [this](int index) { FCellIndex = index; };
  FfrxData = new TReport(this);
  FfrxData->setObjectName(QStringLiteral("frxData"));
  FfrxData->SetIniFile(QStringLiteral("\\Software\\Fast Reports"));
  for (TReportDataSet *ds :
       {static_cast<TReportDataSet *>(FfdsxTest), static_cast<TReportDataSet *>(FfrxuHeader),
        static_cast<TReportDataSet *>(FfrxuCell)})
    FfrxData->AddDataSet(ds);
  FfrxData->OnGetValue = [this](const QString &var, QVariant &value) { value = DataValue(var); };
  // a laid-out column's header and cell answer for their own field
  FfrxData->OnBeforePrint = [this](TReportComponent *sender) {
    if (auto *memo = qobject_cast<TReportMemoView *>(sender);
        memo && memo->TagStr() == QLatin1String("DataColumn")) {
      // Both indexes follow the memo's Tag, so the value request that comes next is answered for
      // its own column: Tag 3 gives field 3, wherever the counted sets stand.
      FHeaderIndex = memo->Tag();
      FCellIndex = memo->Tag();
    }
  };

  FfrxTableRep = NewKindReport(
      QStringLiteral("frxTableRep"), [this](const QString &name) { return TableValue(name); },
      [this](TReportComponent *sender) {
        if (auto *rich = qobject_cast<TReportRichView *>(sender);
            rich && rich->Name().toUpper() == QLatin1String("TABLEDDL"))
          PrintTableDDL(rich);
      });
}

TdmBaseFastRep::~TdmBaseFastRep() = default;

TCountedDataSet *TdmBaseFastRep::NewDataSet(const QString &name) {
  auto *ds = new TCountedDataSet(name, this);
  ds->Cancelled = [this] { return FCancelGeneration; };
  FDataSets << ds;
  for (TReport *report : FReports)
    report->AddDataSet(ds);
  return ds;
}

// A set of one record or none, which prints a section or leaves it out. The flag is in a shared
// pointer because the three handlers outlive this call and must see the same value. It starts as
// true, so the set is at its end until First. If the condition holds, First gives one record and
// Next ends the set; if not, First already ends it.
TUserDataSet *TdmBaseFastRep::NewSection(const QString &name, std::function<bool()> condition) {
  auto *ds = new TUserDataSet(this);
  ds->setObjectName(name);
  auto done = std::make_shared<bool>(true);
  ds->OnFirst = [done, condition] { *done = !condition(); };
  ds->OnNext = [done] { *done = true; };
  ds->OnCheckEOF = [this, done] { return *done || FCancelGeneration; };
  FDataSets << ds;
  for (TReport *report : FReports)
    report->AddDataSet(ds);
  return ds;
}

TReport *TdmBaseFastRep::NewKindReport(const QString &name,
                                       std::function<QVariant(const QString &)> getValue,
                                       std::function<void(TReportComponent *)> beforePrint) {
  auto *report = new TReport(this);
  report->setObjectName(name);
  report->SetIniFile(QStringLiteral("\\Software\\Fast Reports"));
  for (TReportDataSet *ds : FDataSets)
    report->AddDataSet(ds);
  report->OnBeginDoc = [this, report] { FRunning = report; };
  report->OnGetValue = [getValue](const QString &var, QVariant &value) { value = getValue(var); };
  report->OnBeforePrint = std::move(beforePrint);
  // While a run that can be cancelled lays out its pages, the window stays
  // alive and its Cancel reaches the module (read at the record moves).
  report->OnProgress = [this](int) {
    if (FCancellableRun)
      QCoreApplication::processEvents();
  };
  FReports << report;
  return report;
}

void TdmBaseFastRep::SetManagerDatabase(TManagerDatabase *database) {
  FManagerDatabase = database;
}

void TdmBaseFastRep::SetReportsDir(const QString &dir) {
  FReportsDir = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

int TdmBaseFastRep::PaperSize() const {
  if (FPaperSize >= 0)
    return FPaperSize;
  TBaseAppSettings *settings = GetAppSettings();
  return settings ? settings->Reports()->PaperSize() : 0;
}

QString TdmBaseFastRep::TemplateFile(const QString &baseName) const {
  // For Tables and a paper size other than 0, this tries TablesLt.fr3 and otherwise takes
  // Tables.fr3. The second name is returned unchecked, so callers test that the file exists.
  const QString letter = FReportsDir + baseName + QStringLiteral("Lt.fr3");
  if (PaperSize() != 0 && QFileInfo::exists(letter))
    return letter;
  return FReportsDir + baseName + QStringLiteral(".fr3");
}

void TdmBaseFastRep::ShowError(const QString &text) {
  ShowErrorMessage(text);
}

void TdmBaseFastRep::AddObject(const QString &ObjectName, int ObjectType, TPrintOptions Options) {
  if (ObjectType == 2)
    FTables.append({ObjectName, Options});
  else
    AddKindObject(ObjectName, ObjectType, Options);
}

// False means that there is no template, and BuildGeneralReport then counts the kind as missing. A
// template that exists but cannot be read is reported here and still gives true, so the kind is
// not named again in that warning.
bool TdmBaseFastRep::LoadReportTemplate(int ObjectType) {
  TReport *report = nullptr;
  QString file;
  bool result;
  if (ObjectType == 2) {
    file = TemplateFile(QStringLiteral("Tables"));
    report = FfrxTableRep;
    result = QFileInfo::exists(file);
  } else {
    result = GetKindTemplate(ObjectType, report, file);
  }
  if (result && report && QFileInfo::exists(file)) {
    try {
      report->LoadFromFile(file);
    } catch (const Exception &e) {
      ShowError(GetMessageString(QStringLiteral("sUnableToLoad"),
                                 QStringLiteral("Unable to load report from file!")) +
                QLatin1Char('\n') + e.Message());
    }
  }
  if (result && report && FManagerDatabase)
    SetReportMemoCharset(report, FManagerDatabase->GetFontCharSet());
  return result;
}

void TdmBaseFastRep::AppendPreparedPages(TReport *target, TReport *source) {
  target->PreparedPages().append(source->PreparedPages());
}

// Returns false only when the run was cancelled; a failure is shown and gives true, so that the
// other kinds are still built. If an object has gone from the server, its entry is dropped and the
// report is prepared again. Each repeat has one entry less, so the loop ends. With three tables of
// which one is gone, the second pass prints two.
bool TdmBaseFastRep::PrepareAndAppend(TReport *report, TReport *composite) {
  if (FCancelGeneration)
    return false;
  if (FProgress)
    FProgress->Watch(report);
  bool ok = report->PrepareReport(true);
  if (FCancelGeneration)
    return false;
  while (!ok) {
    QString name;
    int left = -1;
    try {
      left = LeaveOutGoneObject(report, name);
    } catch (const Exception &) {
      left = -1; // the server cannot tell: the failure stands
    }
    if (left < 0)
      break;
    ShowError(QStringLiteral("%1\n\n%2 is not on the server any more and is left out of the "
                             "report.")
                  .arg(report->Error(), name));
    if (left == 0)
      return true;
    ok = report->PrepareReport(true);
    if (FCancelGeneration)
      return false;
  }
  if (!ok) {
    ShowError(report->Error());
    return true;
  }
  AppendPreparedPages(composite, report);
  // The next kind counts on from here: after 5 gathered pages, its first page is number 6.
  FPageNumber = composite->PreparedPageCount();
  return true;
}

int TdmBaseFastRep::LeaveOutGoneObject(TReport *report, QString &name) {
  return report == FfrxTableRep ? LeaveOutGoneEntry(2, FTables, FfrxdTables, name) : -1;
}

// By default no object counts as gone, so LeaveOutGoneEntry returns -1 and the failure is shown as
// it is.
bool TdmBaseFastRep::ObjectGone(int, const QString &) {
  return false;
}

// Relies on the data set still standing at the record where the preparation failed. With entries
// A, B, C, index 1 and B gone, name becomes B and 2 is returned. At the end of the set the index
// equals the size of the list, so the range has to be tested before the entry is read.
int TdmBaseFastRep::LeaveOutGoneEntry(int objectType, TPrintEntries &entries,
                                      const TCountedDataSet *dataSet, QString &name) {
  const int index = dataSet ? dataSet->Index() : -1;
  if (index < 0 || index >= entries.size() || !ObjectGone(objectType, entries.at(index).Name))
    return -1;
  name = entries.takeAt(index).Name;
  return int(entries.size());
}

// Leaves the pages in FfrxCompositeRep. True means that the run was not stopped, not that there
// are pages: kinds that failed have been reported and passed over.
bool TdmBaseFastRep::BuildGeneralReport(TManagerDatabase *DB, bool checkCancel) {
  if (FManagerDatabase != DB)
    SetManagerDatabase(DB);
  // A closed database fails every kind that reads it, each with the same
  // message: it is said once and nothing is built.
  if (DB && !DB->Active() && (!FTables.isEmpty() || HasDatabaseKindObjects())) {
    ShowError(DatabaseNotOpenedText(DB->Name()));
    return false;
  }
  FCancellableRun = checkCancel;
  // The kinds are prepared under one progress window; its Cancel stops the
  // whole run, also one that cannot be cancelled otherwise (printing).
  TReportProgress progress(QApplication::activeWindow());
  progress.OnCancel = [this] { FCancelGeneration = true; };
  FProgress = &progress;
  // The progress window lives on the stack, so FProgress must be cleared on each way out. The
  // guard is declared after the window and therefore runs before it is destroyed.
  const auto runEnds = qScopeGuard([this] {
    FCancellableRun = false;
    FProgress = nullptr;
  });
  FfrxCompositeRep->PreparedPages().clear();
  FPageNumber = 0;
  BeforeGenerate();
  QList<int> missing;
  // FCancelGeneration counts here only for a run that can be cancelled, the progress window's own
  // state for both sorts of run. A false from PrepareAndAppend therefore ends the run only if this
  // test agrees.
  auto cancelled = [&] { return (checkCancel && FCancelGeneration) || progress.Cancelled(); };
  if (!FTables.isEmpty()) {
    if (cancelled())
      return false;
    if (LoadReportTemplate(2)) {
      if (!PrepareAndAppend(FfrxTableRep, FfrxCompositeRep) && cancelled())
        return false;
    } else {
      missing << 2;
    }
  }
  if (cancelled())
    return false;
  if (!AppendKindReports(FfrxCompositeRep, missing) && cancelled())
    return false;
  if (cancelled())
    return false;
  if (cancelled()) {
    FfrxCompositeRep->PreparedPages().clear();
    return false;
  }
  if (!missing.isEmpty()) {
    const QString names = GetMissingKindNames(missing);
    if (!names.isEmpty())
      ShowWarningMessage(GetMessageString(QStringLiteral("sWarningReports"),
                                          QStringLiteral("Report templates are not found for %s"))
                             .replace(QLatin1String("%s"), names));
  }
  return true;
}

bool TdmBaseFastRep::ShowGeneralReport(TManagerDatabase *DB) {
  // With no pages, for instance when nothing was queued, the viewer is not opened. The true below
  // goes with pages already prepared; ShowKindReport has prepared none and passes false.
  if (!BuildGeneralReport(DB, true) || FfrxCompositeRep->PreparedPageCount() == 0)
    return false;
  ShowReportModal(FfrxCompositeRep, true);
  return true;
}

namespace {

// Prints the prepared pages: to a PDF file when one is given, else on the
// printer the user picks.
bool PrintPrepared(TReport *report, const QString &toFile) {
  // False stands for three outcomes: no pages, a print dialog that was not accepted, and an error,
  // which is shown here.
  if (report->PreparedPageCount() == 0)
    return false;
  try {
    if (!toFile.isEmpty()) {
      report->ExportToPdf(toFile);
      return true;
    }
    QPrinter *printer = ReportPrinter();
    printer->setPrintRange(QPrinter::AllPages);
    // Into a file: one named after the report, not the last print's file.
    SetPrintDocument(*printer, ReportDocumentName(report));
    QPrintDialog dialog(printer, QApplication::activeWindow());
    dialog.setMinMax(1, report->PreparedPageCount());
    if (RunModalDialog(&dialog) != QDialog::Accepted)
      return false;
    report->Print(*printer, dialog.fromPage(), dialog.toPage());
    return true;
  } catch (const Exception &e) {
    ShowErrorMessage(e.Message());
    return false;
  }
}

} // namespace

bool TdmBaseFastRep::PrintGeneralReport(TManagerDatabase *DB) {
  if (!BuildGeneralReport(DB, false))
    return false;
  return PrintPrepared(FfrxCompositeRep, FPrintToFile);
}

// Confirmed changes stay in the report object until LoadReportTemplate reads the file over them;
// discarded ones are undone by EditReportModal. A type without a report does nothing.
void TdmBaseFastRep::DesignKindReport(int ObjectType) {
  if (TReport *report = GetKindReport(ObjectType))
    EditReportModal(FManagerDatabase, report);
}

void TdmBaseFastRep::ShowKindReport(int ObjectType) {
  if (TReport *report = GetKindReport(ObjectType))
    ShowReportModal(report, false);
}

bool TdmBaseFastRep::PrintKindReport(int ObjectType) {
  TReport *report = GetKindReport(ObjectType);
  if (!report)
    return false;
  // This report is printed by itself, so the page offset left by an earlier composite run must not
  // be added to its page numbers.
  FPageNumber = 0;
  bool cancelled = false;
  if (!PrepareReportWithProgress(report, QApplication::activeWindow(), true, &cancelled)) {
    if (!cancelled)
      ShowError(report->Error());
    return false;
  }
  return PrintPrepared(report, FPrintToFile);
}

// Changes family and size alone: each memo's font is read, altered and set back, so bold or italic
// stays. The choice is kept in the module even when there is no report to apply it to.
void TdmBaseFastRep::SetReportFont(TReport *AReport, const QString &AFontName, int AFontSize) {
  FCurFontName = AFontName;
  FCurFontSize = AFontSize;
  if (!AReport)
    return;
  for (TReportBasePage *page : AReport->Pages())
    if (auto *p = qobject_cast<TReportPage *>(page))
      for (TReportView *view : p->Views())
        if (auto *memo = qobject_cast<TReportMemoView *>(view)) {
          QFont font = memo->Font();
          font.setFamily(AFontName);
          font.setPointSize(AFontSize);
          memo->SetFont(font);
        }
}

TReport *TdmBaseFastRep::GetKindReport(int ObjectType) {
  return ObjectType == 2 ? FfrxTableRep : nullptr;
}

QString TdmBaseFastRep::GetMissingKindNames(const QList<int> &missing) {
  return missing.contains(2) ? GetMessageString(QStringLiteral("sTable"), QStringLiteral("Table"))
                             : QString();
}

QString TdmBaseFastRep::GetDatabaseName() {
  return FManagerDatabase ? FManagerDatabase->Name() : QString();
}

QString TdmBaseFastRep::GetUserName() {
  return FManagerDatabase ? FManagerDatabase->Login() : QString();
}

// Runs when the table set reaches a record. The options come first, since the steps below and the
// section conditions read them. Fields and indices are loaded only if the entry asks for them;
// otherwise those of an earlier table may still be there, so code that uses them must test the
// option too, as the sections do.
void TdmBaseFastRep::SelectTable(int index) {
  const TPrintEntry &entry = FTables.at(index);
  FObjectsForPrint = entry.Options;
  FTableDescription.clear();
  if (HasPrintOption(FObjectsForPrint, poDescription))
    FTableDescription = GetTableDescription();
  if (HasPrintOption(FObjectsForPrint, poFields))
    FFields = FindTableFields(entry.Name);
  if (HasPrintOption(FObjectsForPrint, poIndices)) {
    FIndices.clear();
    FillIndices(entry.Name);
  }
  FillTableExtras(FObjectsForPrint);
}

// Answers the table report's own variables and passes the rest to CommonValue. Positions are
// checked because a counted set stands one past its last record when it ends. Names must match in
// case here, while CommonValue compares them in upper case.
QVariant TdmBaseFastRep::TableValue(const QString &VarName) {
  const int table = FfrxdTables->Index();
  if (VarName == QLatin1String("OBJECT_NAME") || VarName == QLatin1String("TABLE_NAME"))
    return table < FTables.size() ? FTables.at(table).Name : QString();
  if (VarName == QLatin1String("TABLE_DESCRIPTION"))
    return FTableDescription;
  if (VarName == QLatin1String("INDEX_NAME") || VarName == QLatin1String("INDEX_ON_FIELD") ||
      VarName == QLatin1String("INDEX_UNIQUE")) {
    const int i = FfrxdIndices->Index();
    if (i >= FIndices.size())
      return QString();
    const TPrIndex &line = FIndices.at(i);
    return VarName == QLatin1String("INDEX_NAME")       ? line.IndexName
           : VarName == QLatin1String("INDEX_ON_FIELD") ? line.OnField
                                                        : line.Unique;
  }
  return CommonValue(VarName);
}

QVariant TdmBaseFastRep::CommonValue(const QString &VarName) {
  const QString name = VarName.toUpper();
  if (name == QLatin1String("DATABASE_NAME"))
    return FManagerDatabase ? QVariant(GetDatabaseName()) : QVariant(QString());
  if (name == QLatin1String("USER_NAME"))
    return GetUserName();
  if (name == QLatin1String("DATE_TIME"))
    return QDateTime::currentDateTime();
  if (name == QLatin1String("FIELD_NAME"))
    return FFields && FFieldNum < FFields->Count() ? FFields->GetItems(FFieldNum)->Name()
                                                   : QString();
  // With 5 pages gathered from earlier kinds and PageNo() at 2, the answer is 7.
  if (name == QLatin1String("PAGE_NUMBER"))
    // The page being printed, counted through the kinds of the run: every
    // request on one page answers the same number.
    return FPageNumber + (FRunning ? FRunning->PageNo() : 1);
  if (name == QLatin1String("PRINT_FIELDS"))
    return HasPrintOption(FObjectsForPrint, poFields);
  if (name == QLatin1String("PRINT_INDICES"))
    return HasPrintOption(FObjectsForPrint, poIndices) && !FIndices.isEmpty();
  if (name == QLatin1String("PRINT_DESCRIPTION"))
    return HasPrintOption(FObjectsForPrint, poDescription);
  if (name == QLatin1String("PRINT_DDL"))
    return HasPrintOption(FObjectsForPrint, poDDL);
  if (name == QLatin1String("PRINT_ON_DEPEND") || name == QLatin1String("PRINT_DEPEND_ON"))
    return false;
  return GetKindValue(FFieldNum, VarName);
}

namespace {

TDateTime ToDateTime(const QDateTime &dt) {
  const QDate d = dt.date();
  const QTime t = dt.time();
  return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

// The grid's display formats, or the locale's where no settings exist.
struct TCellFormats {
  QString Float, Date, Time, DateTime;
};

TCellFormats GridCellFormats() {
  TCellFormats f;
  TBaseAppSettings *settings = GetAppSettings();
  if (TBaseGridOptions *grid = settings ? settings->Grid() : nullptr) {
    f.Float = grid->FloatFormat();
    f.Date = grid->DateFormat();
    f.Time = grid->TimeFormat();
    f.DateTime = grid->DateTimeFormat();
  }
  const TFormatSettings locale = TOutfeedFormatSettings::System();
  // Each format is filled in on its own, so grid settings that have only some of them work too. A
  // date with time takes the locale's short time, a time alone the long one.
  if (f.Float.isEmpty())
    f.Float = TBaseGridOptions::GetLocaleFloatFormat(0);
  if (f.Date.isEmpty())
    f.Date = locale.ShortDateFormat;
  if (f.Time.isEmpty())
    f.Time = locale.LongTimeFormat;
  if (f.DateTime.isEmpty())
    f.DateTime = locale.ShortDateFormat + QLatin1Char(' ') + locale.ShortTimeFormat;
  return f;
}

} // namespace

// Memo and blob types give a fixed word, even for a null field, and their content is not read.
// Null floats and large integers give an empty QVariant and null dates an empty string, so a
// missing value does not print as 0.
QVariant TdmBaseFastRep::DataCellValue(TField *field) {
  if (!field)
    return {};
  switch (field->DataType()) {
  case ftMemo:
  case ftWideMemo:
  case ftFmtMemo:
  case ftOraClob:
    return QStringLiteral("(MEMO)");
  case ftBlob:
  case ftGraphic:
  case ftParadoxOle:
  case ftDBaseOle:
  case ftTypedBinary:
  case ftOraBlob:
    return QStringLiteral("(BLOB)");
  default:
    break;
  }
  // Floats, currencies and dates as the grid shows them.
  if (dynamic_cast<TFloatField *>(field))
    return field->IsNull() ? QVariant()
                           : QVariant(OutfeedFormatFloat(GridCellFormats().Float, field->AsFloat(),
                                                         TOutfeedFormatSettings::System()));
  switch (field->DataType()) {
  case ftDate:
  case ftTime:
  case ftDateTime:
  case ftTimeStamp: {
    if (field->IsNull())
      return QString();
    const QDateTime value = field->AsDateTime();
    if (!value.isValid()) // a zero date keeps the server's text
      return field->AsString();
    const TCellFormats f = GridCellFormats();
    // a time of day as the grid shows it, without the zero date
    return OutfeedFormatDateTime(field->DataType() == ftDate   ? f.Date
                                 : field->DataType() == ftTime ? f.Time
                                                               : f.DateTime,
                                 ToDateTime(value), TOutfeedFormatSettings::System());
  }
  case ftLargeint:
    return field->IsNull() ? QVariant() : QVariant(field->Value().toLongLong());
  default:
    return field->Value();
  }
}

TDataSet *TdmBaseFastRep::DataSet() const {
  return FfdsxTest->DataSet();
}

void TdmBaseFastRep::SetDataSet(TDataSet *value) {
  FfdsxTest->SetDataSet(value);
}

// Header and Cell depend on the current indexes, set by the column sets or by a memo's Tag just
// before it prints. The range tests cover an index that the data set has no column for. An unknown
// name gives an empty value.
QVariant TdmBaseFastRep::DataValue(const QString &VarName) {
  TDataSet *data = DataSet();
  TFields *fields = data ? data->Fields() : nullptr;
  if (VarName == QLatin1String("Header"))
    return fields && FHeaderIndex >= 0 && FHeaderIndex < fields->Count()
               ? QVariant(fields->Fields(FHeaderIndex)->FieldName())
               : QVariant();
  if (VarName == QLatin1String("Cell"))
    return fields && FCellIndex >= 0 && FCellIndex < fields->Count()
               ? DataCellValue(fields->Fields(FCellIndex))
               : QVariant();
  if (VarName == QLatin1String("TableName"))
    return FDataRepTableName;
  if (VarName == QLatin1String("TableCapt"))
    return GetMessageString(QStringLiteral("sDataRepTable"), QStringLiteral("Table:"));
  if (VarName == QLatin1String("LeftMargin"))
    for (TReportBasePage *page : FfrxData->Pages())
      if (auto *p = qobject_cast<TReportPage *>(page))
        return p->LeftMargin();
  return {};
}

namespace {

// A copy of a memo in the same band, every published property along.
TReportMemoView *CloneMemo(TReportMemoView *memo) {
  // The copy is created under the same parent and so lands in the same band. Name is left out
  // because the two memos must stay distinct; the caller gives the copy its own.
  auto *copy = new TReportMemoView(memo->parent());
  const TReportProperties from = memo->Properties();
  TReportProperties to = copy->Properties();
  for (const TReportProperty &p : from)
    for (TReportProperty &q : to)
      if (q.Name == p.Name && q.Name != QLatin1String("Name")) {
        q.Set(p.Get());
        break;
      }
  return copy;
}

} // namespace

// Takes the header and the data prototype through the same steps, so their columns get equal
// widths and line up if both start at the same left edge. The first column is the prototype
// itself; the others are copies named HeaderCell_1, HeaderCell_2 and so on, and the next call
// finds and deletes them by these names. A prototype that the template lacks is skipped.
void TdmBaseFastRep::LayOutDataColumns() {
  TDataSet *data = DataSet();
  const int count = data ? data->Fields()->Count() : 0;
  for (const QString &prototype : {QStringLiteral("HeaderCell"), QStringLiteral("DataCell")}) {
    auto *memo = qobject_cast<TReportMemoView *>(FfrxData->FindObject(prototype));
    if (!memo)
      continue;
    // the columns of an earlier run go
    for (TReportComponent *c : qobject_cast<TReportComponent *>(memo->parent())->Objects())
      if (c != memo && c->Name().startsWith(prototype + QLatin1Char('_')))
        delete c;
    auto *page = qobject_cast<TReportPage *>(memo->parent()->parent());
    const double line =
        page ? (page->PaperWidth() - page->LeftMargin() - page->RightMargin()) * ReportPixelsPerMm
             : 718;
    // given widths first; the others share what is left
    QList<double> widths;
    double given = 0;
    int open = 0;
    for (int i = 0; i < count; ++i) {
      bool ok = false;
      const double w = FColWidth.value(i).trimmed().toDouble(&ok);
      widths << (ok && w > 0 ? w : -1);
      if (ok && w > 0)
        given += w;
      else
        ++open;
    }
    // On a line of 700, one given width of 100 and two open columns make 300 for each. With 40
    // open columns and nothing given, 17.5 falls below the minimum, so each gets 24 and the row
    // runs past the line.
    const double share = open > 0 ? std::max(24.0, (line - given) / open) : 0;
    double left = memo->Left();
    // Set before the copies are made, as they take this mark over from the prototype; the
    // OnBeforePrint handler recognises columns by it.
    memo->SetTagStr(QStringLiteral("DataColumn"));
    for (int i = 0; i < count; ++i) {
      TReportMemoView *column = i == 0 ? memo : CloneMemo(memo);
      if (i > 0)
        column->SetName(prototype + QLatin1Char('_') + QString::number(i));
      column->SetTag(i);
      column->SetLeft(left);
      column->SetWidth(widths[i] > 0 ? widths[i] : share);
      left += column->Width();
    }
  }
}

bool TdmBaseFastRep::LoadDataSetTemplate() {
  const QString file = TemplateFile(QStringLiteral("DataSet"));
  if (!QFileInfo::exists(file)) {
    ShowError(GetMessageString(QStringLiteral("sWarningReports"),
                               QStringLiteral("Report templates are not found for %s"))
                  .replace(QStringLiteral("%s"), QFileInfo(file).fileName()));
    return false;
  }
  try {
    FfrxData->LoadFromFile(file);
  } catch (const Exception &e) {
    ShowError(GetMessageString(QStringLiteral("sUnableToLoad"),
                               QStringLiteral("Unable to load report from file!")) +
              QLatin1Char('\n') + e.Message());
    return false;
  }
  // Has to follow the load, since it works on the template's memos, and needs the data set to be
  // assigned already, since it counts its columns.
  LayOutDataColumns();
  return true;
}

// Loads the template anew on each run, so columns changed since the last one are taken up. Without
// an open data set it returns false with no message.
bool TdmBaseFastRep::PrepareDataSetReport() {
  TDataSet *data = DataSet();
  if (!data || !data->Active())
    return false;
  if (!LoadDataSetTemplate())
    return false;
  FHeaderIndex = 0;
  FCellIndex = 0;
  // the grid stays where it was
  const TBookmark mark = data->GetBookmark();
  const bool ok = FfrxData->PrepareReport(true);
  // Preparing the report has moved the data set. The bookmark is tested first because its record
  // may no longer be there.
  if (data->BookmarkValid(mark))
    data->GotoBookmark(mark);
  if (!ok && !FCancelGeneration)
    ShowError(FfrxData->Error());
  return ok;
}

void TdmBaseFastRep::ShowDataSetReport() {
  if (PrepareDataSetReport())
    ShowReportModal(FfrxData, true);
}

bool TdmBaseFastRep::PrintDataSetReport() {
  return PrepareDataSetReport() && PrintPrepared(FfrxData, FPrintToFile);
}

// The one hidden editor serves each call and its text is replaced every time, so the highlighted
// result is taken at once. Empty text clears the view, which would otherwise keep the definition
// it showed before.
void TdmBaseFastRep::LoadRichDDL(TReportRichView *view, const QString &lines) {
  if (!view)
    return;
  FmDDL->SetText(lines);
  view->SetRichText(lines.isEmpty() ? QString() : HighlightedRichText(FmDDL.get()));
}
