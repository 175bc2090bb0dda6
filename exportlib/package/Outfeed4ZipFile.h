#pragma once

#include <QString>

// The package folder of one export and the step that zips it into the
// target file.

// A private folder (owner-only) under the system's temporary folder, named
// by a new GUID, that holds the parts of one package while they are
// written. It is removed with everything in it when the object goes, so no
// copy of the exported data stays behind, also when the export fails.
class TPackageFolder {
public:
  // Raises EOutfeedError naming the folder when it cannot be made.
  TPackageFolder();
  ~TPackageFolder();
  TPackageFolder(const TPackageFolder &) = delete;
  TPackageFolder &operator=(const TPackageFolder &) = delete;

  // The folder, without a trailing separator.
  const QString &Path() const { return FPath; }
  // Path() + "/" + the relative path.
  QString FilePath(const QString &relative) const;
  // Creates the sub-folder and its missing parents; raises EOutfeedError
  // naming it when it cannot be made.
  void ForceDirectory(const QString &relative) const;
  // Removes the folder now (the destructor does it otherwise).
  void Remove();

private:
  QString FPath;
};

class TOutfeed4ZipFile {
public:
  // Packs every file below APath into the archive AZipFileName, entry names
  // relative to APath with "/", deflated; folders get no entries. A file
  // named "mimetype" directly in APath goes first and stored, as the
  // OpenDocument packages need. The archive is written beside the target
  // and replaces it only when complete.
  static void Compress(const QString &AZipFileName, const QString &APath);
};
