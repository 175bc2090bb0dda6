#pragma once

// The decisions of the designer window that need no widget: captions, the
// name a new diagram file or page is offered, the zoom combo's texts, the
// steps of the reverse-engineering progress and the window's messages.

#include "appcore/vDBDModelOptions.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

// "Visual Database Designer [alias] [file]" (the full path), or with Short
// "VDBD [file]"; "Untitled" stands for a diagram without file; without a
// database (or withDatabase off) only the file part follows the title.
QString BuildVDBDCaption(bool isShort, bool withDatabase, bool fileNameOnly, const QString &alias,
                         const QString &fileName);
// "Diagram" and the smallest number from 1 whose file "DiagramN.<ext>" is not
// in the folder (without the extension).
QString NextDiagramName(const QString &folder, const QString &extension);
// The picture types of Save as Picture, in the order of its filters:
// bitmap, JPEG, PNG, SVG drawing and "All Files", which writes a bitmap.
enum { PictureTypeBmp, PictureTypeJpeg, PictureTypePng, PictureTypeSvg, PictureTypeAll };
// ".bmp", ".jpg", ".png", ".svg"; ".bmp" for any other type.
QString PictureExtension(int type);
// The chosen type decides the picture: the name's extension (its last
// one) is replaced by the type's, or the type's is added.
QString NameWithPictureExtension(const QString &name, int type);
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

// The kinds of database objects a diagram shows, by their images: 2
// tables, 28 views, 26 procedures, 27 functions. The diagram's kind of an
// image (vdbdPage for any other) and the object-type code of the metadata
// model (1, 30, 8, 9; -1 for any other).
TvDBDObjectType DiagramKindOfImage(int image);
int ObjectTypeOfImage(int image);
int ImageOfDiagramKind(TvDBDObjectType kind);
// The kinds reverse engineering reads: those of the window's list that are
// also chosen, in the window's order.
QList<int> ReverseEngineeringKinds(const QList<int> &supported, const QList<int> &chosen);

// Where a double-clicked object goes on the visible part of a page: the
// first spot, row by row from one grid step right of and below the corner,
// whose 100 x 50 box meets none of the boxes; on an empty page, or when no
// spot is free, that first point. snap aligns a point to the page's grid
// (the identity when the page does not snap).
QPoint PlacementPoint(const QRect &viewL, int gridX, int gridY,
                      const std::function<QPoint(QPoint)> &snap, const QList<QRect> &boxes);
// The next drop point after a box whose right edge is at right: at least 10
// units further, on the page's grid (alignX).
int NextDropX(int right, const std::function<int(int)> &alignX);

// "Rename Page", "Enter new page name".
QString RenamePageCaption();
QString RenamePagePrompt();
// "Cannot find object '%s' in the diagram".
QString CannotFindObjectText(const QString &name);
