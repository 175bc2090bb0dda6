#pragma once

// The decisions of the designer window that need no widget: captions, the
// name a new diagram file or page is offered, the zoom combo's texts, the
// steps of the reverse-engineering progress and the window's messages.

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
// "New page" when no page has that name, else "New page - N" with the
// smallest N from 1 that is free.
QString NewPageName(const QStringList &names);
// "100%".
QString ZoomText(int zoom);
// The zoom a typed text asks for: digits with blanks around and an optional
// "%"; false for anything else (the window then shows its zoom again).
bool ParseZoomText(const QString &text, int &zoom);
// How many objects go by between two progress updates of a reverse
// engineering of total objects: one hundredth, at least 1 and at most 10.
int ReverseProgressStep(int total);
// "%d object(s) added".
QString ObjectsAddedText(int count);
// "Object '%s' not found in database '%s'".
QString ObjectNotFoundText(const QString &name, const QString &database);
// "The diagram has been changed. Save changes?"
QString DiagramChangedText();
