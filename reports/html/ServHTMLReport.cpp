/*
 * Writes the title page through the inherited WritePage, handing it the body as a callback that
 * adds one entry for database objects and one for server objects. The number in each entry is
 * asked from the event handler while the body is written.
 */
#include "reports/html/ServHTMLReport.h"

int TServHTMLReport::GetObjectTypeCount(bool IsServObjects) {
  // The handler receives count by reference, so the result is 0 both without a handler and when
  // the handler leaves it unchanged.
  int count = 0;
  if (OnGetObjectTypeCount)
    OnGetObjectTypeCount(this, IsServObjects, count);
  return count;
}

void TServHTMLReport::WriteTitlePage(const QString &FileName, const QString &Title,
                                     const QString &Heading, const QString &Prev,
                                     const QString &Index, const QString &Next,
                                     const QString &ImagePath, const QString &StyleSheet) {
  WritePage(
      FileName, Title, StyleSheet, Heading, Prev, Index, Next, ImagePath,
      [this](THTMLWriter &writer, int) { WriteTitlePageBody(writer); }, -1);
}

void TServHTMLReport::WriteTitlePageBody(THTMLWriter &Writer) {
  Writer.BeginParagraph(QStringLiteral("Base"));
  Writer.WriteNBSP();
  Writer.EndParagraph();
  Writer.WriteTitlePageEntry(GetObjectTypeCount(false), QStringLiteral("Database objects"),
                             QStringLiteral("Database objects"));
  Writer.WriteTitlePageEntry(GetObjectTypeCount(true), QStringLiteral("Server objects"),
                             QStringLiteral("Server objects"));
}
