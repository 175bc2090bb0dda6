#pragma once

// The option panel that asks how BLOB values are written when data are
// extracted to a script: not at all, inline as strings, or into a separate
// BLOB data file, optionally compressed. The descendant adds array-type
// values, which go into the same file.

#include "shell/LocFm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class TcxFilenameEdit;

class TBlobFileFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TBlobFileFrame(QWidget *parent = nullptr);

  QGroupBox *gbBlob() const { return FgbBlob; }
  QRadioButton *rbBlobNone() const { return FrbBlobNone; }
  QRadioButton *rbBlobStrings() const { return FrbBlobStrings; }
  QRadioButton *rbBlobFile() const { return FrbBlobFile; }
  QLabel *laBlobFileName() const { return FlaBlobFileName; }
  TcxFilenameEdit *edBlobFileName() const { return FedBlobFileName; }
  QCheckBox *chCompressBlob() const { return FchCompressBlob; }
  QLabel *laCompression() const { return FlaCompression; }
  QComboBox *cbCompression() const { return FcbCompression; }

  // "Don't extract" is not chosen. Setting it leaves the file choice
  // alone; otherwise true chooses strings and false "Don't extract".
  bool ExtractBlob() const;
  void SetExtractBlob(bool Value);
  bool BlobIntoFile() const;
  // False falls back to strings while BLOBs are extracted.
  void SetBlobIntoFile(bool Value);
  bool CompressBlob() const;
  void SetCompressBlob(bool Value);
  QString BlobFileName() const;
  void SetBlobFileName(const QString &Value);
  // 0 none, 1 fastest, 2 default, 3 best.
  int CompressionLevel() const;
  void SetCompressionLevel(int Value);
  QString StringsCaption() const;
  void SetStringsCaption(const QString &Value);
  bool BlobFileSupported() const { return FBlobFileSupported; }
  // Without file support the file choice is off and its options hidden.
  void SetBlobFileSupported(bool Value);

protected:
  // Which controls are enabled for the choice made.
  virtual void rbBlobNoneClick();
  void chCompressBlobClick();
  // The grid of the file options, for a descendant's additions.
  QWidget *FileOptions() const { return FFileOptions; }

  QGroupBox *FgbBlob;

private:
  QRadioButton *FrbBlobNone, *FrbBlobStrings, *FrbBlobFile;
  QLabel *FlaBlobFileName, *FlaCompression;
  TcxFilenameEdit *FedBlobFileName;
  QCheckBox *FchCompressBlob;
  QComboBox *FcbCompression;
  QWidget *FFileOptions;
  bool FBlobFileSupported = true;
};

class TBlobFileWithArrayFrame : public TBlobFileFrame {
  Q_OBJECT
public:
  explicit TBlobFileWithArrayFrame(QWidget *parent = nullptr);

  QCheckBox *cbExtractArrayTypes() const { return FcbExtractArrayTypes; }
  bool ExtractArrayTypes() const;
  void SetExtractArrayTypes(bool Value);

protected:
  void rbBlobNoneClick() override;

private:
  QCheckBox *FcbExtractArrayTypes = nullptr;
};
