#pragma once

#include <QString>
#include <QStringList>

// The style sheet of the HTML reports: the process-wide current text (the
// built-in default until the wizard replaces it; the change stays for the
// rest of the process) and the four named templates the wizard offers.

// The template names in the wizard's order (after its first entry "Custom").
QStringList HTMLReportCSSTemplateNames();
// Template 0 "Black&White" (the default), 1 "Classic", 2 "ColorFull",
// 3 "Olive"; the default for any other number.
QStringList HTMLReportCSSTemplate(int index);

// The current style-sheet text (safe to read from a worker thread).
QStringList HTMLReportCSS();
void SetHTMLReportCSS(const QStringList &lines);
