#pragma once

// Maps between the numeric kind codes of database objects and explorer
// folders and the image indexes of the program's shared image list; -1
// means no image (or no kind). The image positions follow the shared image
// list, so the window code that builds that list may register further kinds
// with RegisterObjectKindImages; the rows below are the built-in ones.

// Variant 0 the object itself, 1 its New, 2 its Edit, 3 its Drop command.
int GetObjectKindImageIndex(int Kind, int Variant);
// The kind behind an object or command image (the inverse of the above).
int GetObjectKindFromImageIndex(int ImageIndex);
int GetObjectKindTreeImageIndex(int Kind);
// The kind of the single objects inside a folder node.
int FolderIconToItemIcon(int FolderKind);

// Adds or replaces the images of a kind (-1 for none).
void RegisterObjectKindImages(int Kind, int ObjectImage, int NewImage, int EditImage, int DropImage,
                              int TreeImage);
