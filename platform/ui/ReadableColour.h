#pragma once

#include <QColor>
#include <QPalette>

// Colours of texts and marks that must stay readable whatever the skin puts
// under them: a colour a window draws with (an error red, a grey hint, a
// blue mark) is kept where it reads on its ground, and otherwise moved
// towards white on a dark ground or black on a light one, just far enough.

// How well one colour reads on another, from 1 (not at all) to 21 (black
// on white).
double ColourContrast(const QColor &a, const QColor &b);
// The ink, or the nearest shade of it that reads on the ground with at
// least the given contrast (4.5 serves body text).
QColor ReadableColour(const QColor &ink, const QColor &ground, double least = 4.5);

class QWidget;

// Gives a widget's text (a label's error or hint) the ink, or the nearest
// shade of it that reads on the widget's ground, and keeps it so when the
// skin changes. A label that lies over a list reads on the list's ground,
// QPalette::Base.
void KeepTextReadable(QWidget *widget, const QColor &ink,
                      QPalette::ColorRole ground = QPalette::Window);
