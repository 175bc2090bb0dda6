#pragma once

// The awkward values that every office writer must carry through to a
// reader unchanged: runs of blanks, line breaks, tabs, markup characters,
// non-Latin text and emoji, an integer beyond 2^53, a NULL, numbers and
// dates.

#include "MemoryDataSet.h"

#include "exportlib/core/Outfeed4.h"

#include <QStringList>

#include <vector>

// Fills the dataset: columns Text, Count, Big, Amount, Day, Stamp.
void FillOfficeAwkward(MemoryDataSet &ds);
// Formats that a reader shows without locale surprises.
void SetOfficeAwkwardFormats(TOutfeedFormats &formats);
// The cell texts a reader gives back (caption row first), line breaks as LF.
std::vector<QStringList> OfficeAwkwardGrid();
// The same cells as a reader's raw values: numbers in their shortest form,
// dates in the formats SetOfficeAwkwardFormats sets, which their cells'
// number styles carry.
std::vector<QStringList> OfficeAwkwardRawGrid();
// The texts of the Text column alone.
QStringList OfficeAwkwardTexts();
