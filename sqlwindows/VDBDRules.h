#pragma once

// The decisions of the designer window that need no widget: captions, the
// name a new diagram file or page is offered, the zoom combo's texts, the
// steps of the reverse-engineering progress and the window's messages.

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

// "Visual Database Designer [alias] [file]" (the full path), or with Short
// "VDBD [file]"; "Untitled" stands for a diagram without file; without a
// database (or withDatabase off) only the file part follows the title.
QString BuildVDBDCaption(bool isShort, bool withDatabase, bool fileNameOnly, const QString &alias,
                         const QString &fileName);
// "Diagram" and the smallest number from 1 whose file "DiagramN.<ext>" is not
// in the folder (without the extension).
QString NextDiagramName(const QString &folder, const QString &extension);
// The name of a page just added: it carries the default name "New page"
// itself, so it becomes "New page - N" with the smallest N from 1 that no
// other page carries.
QString NewPageName(const QStringList &names);
// "100%".
QString ZoomText(int zoom);
// The zoom combo's entries: "10%" ... "1000%" and the text of the last
// one, "Fit model".
QStringList ZoomComboItems();
// The zoom a typed text asks for: the part before the first "%" (all of it
// without one), trimmed, as a positive integer; false for anything else
// (the window then shows its zoom again).
bool ParseZoomText(const QString &text, int &zoom);

// The alignment palette's commands.
enum TVDBDAlignCommand {
  acAlignLeft,
  acAlignRight,
  acAlignTop,
  acAlignBottom,
  acAlignHorzCenter,
  acAlignVertCenter,
  acSpaceEquallyHorz,
  acSpaceEquallyVert
};
// A box to align: its base point (top left), size and the width of its
// frame (the box without a caption area or shadow beside it).
struct TVDBDAlignBox {
  QPoint Base;
  int Width = 0;
  int Height = 0;
  int FrameWidth = 0;
};
// The base points after a command, in the boxes' order. Aligning follows
// the anchor and needs two boxes, spacing keeps the outermost two and
// needs three; with fewer the points stay. Spacing leaves equal gaps
// between the frames of neighbours.
QList<QPoint> AlignBoxes(TVDBDAlignCommand command, const QList<TVDBDAlignBox> &boxes, int anchor);
// How many objects go by between two progress updates of a reverse
// engineering of total objects: one hundredth, at least 1 and at most 10.
int ReverseProgressStep(int total);
// "%d object(s) added".
QString ObjectsAddedText(int count);
// "Object '%s' not found in database '%s'".
QString ObjectNotFoundText(const QString &name, const QString &database);
// "The diagram has been changed. Save changes?"
QString DiagramChangedText();
