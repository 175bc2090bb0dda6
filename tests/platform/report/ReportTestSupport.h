/*
 * Runs the poppler command-line tools over a finished PDF and picks the page count, a page's size
 * or the text out of what they print; the rest builds small report pieces for tests. The readers
 * go through RunTool, which records a failed run as a test failure but still returns, so the
 * caller goes on with whatever output there was.
 */
#pragma once

#include "platform/report/Report.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Reading back what the report engine wrote, with the PDF tools of the
// system (poppler-utils).
inline QString RunTool(const QString &program, const QStringList &args) {
  QProcess p;
  p.start(program, args);
  // A tool that cannot start, runs longer than 60 seconds or ends with a nonzero code is reported;
  // ADD_FAILURE does not leave the function.
  if (!p.waitForFinished(60000) || p.exitCode() != 0)
    ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

inline int PdfPageCount(const QString &file) {
  const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  // -1 can equal no real page count, so a missing "Pages:" line fails the caller's comparison.
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// "595 x 842" for A4.
inline QString PdfPageSize(const QString &file, int page = 1) {
  const QString info =
      RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(page),
                                          QStringLiteral("-l"), QString::number(page), file});
  // The "x" and "pts" keep the "File size:" line from matching. 595.276 x 841.89 pts comes out as
  // "595 x 842".
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
  if (!m.hasMatch())
    return QString();
  return QStringLiteral("%1 x %2")
      .arg(qRound(m.captured(1).toDouble()))
      .arg(qRound(m.captured(2).toDouble()));
}

inline QString PdfText(const QString &file, int page = 0) {
  QStringList args;
  // Page 0 passes no range, which makes pdftotext read the whole document.
  if (page > 0)
    args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
         << QString::number(page);
  // The last "-" sends the text to standard output, where RunTool reads it.
  args << QStringLiteral("-layout") << file << QStringLiteral("-");
  return RunTool(QStringLiteral("pdftotext"), args);
}

// A memo at a place of a band or page.
inline TReportMemoView *AddMemo(TReportComponent *parent, const QString &text, double left,
                                double top, double width, double height) {
  auto *memo = new TReportMemoView(parent);
  memo->CreateUniqueName();
  memo->SetBounds(left, top, width, height);
  memo->SetText(text);
  return memo;
}

inline TReportBand *AddBand(TReportPage *page, TReportBandKind kind, double top, double height) {
  auto *band = new TReportBand(kind, page);
  band->CreateUniqueName();
  band->SetBounds(0, top, 700, height);
  return band;
}
