#pragma once

#include "reports/html/ServHTMLReport.h"

class TMyDatabase;
class TMyHost;

// The HTML report of one MySQL database and its server: the ten name lists,
// the folders "Database objects" and "Server objects" with a folder per
// kind, the index and list pages and one page per object. Every text of the
// database goes out escaped, so no mark-up comes from a name or a comment.
class TmyHTMLReport : public TServHTMLReport {
public:
  explicit TmyHTMLReport(TMyDatabase *Database);
  ~TmyHTMLReport() override;

  TMyDatabase *Database() const { return FDatabase; }
  bool ReportSystemObjects() const { return FReportSystemObjects; }
  void SetReportSystemObjects(bool v) { FReportSystemObjects = v; }
  QString ShortDBName() const { return GetShortDBName(); }

  // "Tables", "Triggers" ... for the reported kinds; empty for the others.
  static QString GetObjectTypeFolder(THTMLReportObjectType Kind);
  // A comment as HTML text: escaped, line feeds as "<br>".
  static QString CommentToHTML(const QString &Text);

protected:
  void GenerateContent() override;
  void CreateLists() override;
  void FreeLists() override;
  QString GetShortDBName() const override;

private:
  struct TKind;
  static const QList<TKind> &Kinds();
  THTMLReportNameList &ListOf(THTMLReportObjectType kind);
  TMyHost *MyHost() const;
  void FillList(THTMLReportObjectType kind);
  void WriteGroupIndexPage(THTMLWriter &Writer, bool server);
  void WriteListPage(THTMLWriter &Writer, THTMLReportObjectType kind);
  void WriteListCells(THTMLWriter &Writer, THTMLReportObjectType kind, TMetaObject *object);
  void WriteObjectPage(THTMLWriter &Writer, THTMLReportObjectType kind, int Index);
  void WriteDescriptions(THTMLWriter &Writer, const QString &kindWord, TMetaObject *object);
  void WriteNoItems(THTMLWriter &Writer, const QString &format, const QString &kindWord,
                    const QString &name, bool emptyParagraph);
  void WriteTablePage(THTMLWriter &Writer, int Index);
  void WriteViewPage(THTMLWriter &Writer, int Index);
  void WriteProcedurePage(THTMLWriter &Writer, int Index);
  void WriteStoredFunctionPage(THTMLWriter &Writer, int Index);
  void WriteParameters(THTMLWriter &Writer, const QString &kindWord, TMetaObject *routine);
  void WriteTriggerPage(THTMLWriter &Writer, int Index);
  void WriteFunctionPage(THTMLWriter &Writer, int Index);
  void WriteEventPage(THTMLWriter &Writer, int Index);
  void WriteHostObjectPage(THTMLWriter &Writer, THTMLReportObjectType kind, int Index);

  TMyDatabase *FDatabase;
  bool FReportSystemObjects = false;
  QHash<int, THTMLReportNameList> FLists;
};
