#pragma once

#include "reports/html/HTMLReport.h"

class TServObjHost;
class TServHTMLReport;

using TOnGetObjectTypeCount =
    std::function<void(TServHTMLReport *Sender, bool IsServObjects, int &Count)>;

// The report layer that knows a host as well as a database: the title page
// with the two object groups, database objects and server objects, whose
// counts of chosen kinds its owner gives through an event.
class TServHTMLReport : public THTMLReport {
public:
  TServObjHost *Host() const { return FHost; }
  void SetHost(TServObjHost *host) { FHost = host; }
  TOnGetObjectTypeCount OnGetObjectTypeCount;

  int GetObjectTypeCount(bool IsServObjects);

protected:
  void WriteTitlePage(const QString &FileName, const QString &Title, const QString &Heading,
                      const QString &Prev, const QString &Index, const QString &Next,
                      const QString &ImagePath, const QString &StyleSheet);
  void WriteTitlePageBody(THTMLWriter &Writer);

private:
  TServObjHost *FHost = nullptr;
};
