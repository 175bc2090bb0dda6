#pragma once

// The progress codes the tool windows' worker threads send (message 0xB100)
// as the windows show them: in a progress bar and the first panel of a
// status bar.

#include <QString>

#include <functional>

class QProgressBar;
class TStatusBar;

// The text up to the first carriage-return line-feed.
QString FirstLine(const QString &text);

// Code 1 starts the bar with the value as its maximum, 2 moves it (a
// negative value by one step, else to the value), 3 shows the first line of
// the text, 7 the end: "Process completed successfully!" for a value of 0 or
// less, else "Error: %s" with the text's first line. Answers the new
// percentage after code 2 when the bar has a maximum, else -1.
int ShowThreadProgress(QProgressBar *bar, TStatusBar *status, int code, qint64 value,
                       const QString &text);

// ShowThreadProgress for a tool window that can show the percentage in its
// caption: with showPercent, code 1 shows the second status panel and hands
// "0" to percentChanged, and every move of code 2 that gives a percentage
// hands it on.
void ShowToolWindowProgress(QProgressBar *bar, TStatusBar *status, int code, qint64 value,
                            const QString &text, bool showPercent,
                            const std::function<void(const QString &percent)> &percentChanged);
