#pragma once

// The two numberings of object kinds: the object-type codes of the metadata
// collections and the image indexes of the shared image list that explorer
// nodes carry. Pure maps over fixed tables; 19 is the image of no kind.

// The image of an object-type code (19 for an unknown code); with
// treeImage the image tree lists show for the kind (its folder image).
int GetObjectTypeImageIndex(int objectType, bool treeImage = false);
// The object-type code of an item or folder image; -1 for an image of no kind.
int ImageIndexToObjectType(int imageIndex);
// Variant images of a kind give the kind's standard image; others unchanged.
int GetBaseImageIndex(int imageIndex);
bool IsHostImageIndex(int imageIndex);
bool IsDatabaseImageIndex(int imageIndex);
// The folder image of an item image (the inverse of FolderIconToItemIcon);
// -1 for a kind without folders.
int ItemIconToFolderIcon(int itemImage);
// 31 and 32 keep their image, other report types give 19.
int ReportTypeImageIndex(int reportType);
// 31 for the image 31, 32 otherwise.
int ObjTypeToReportType(int imageIndex);
