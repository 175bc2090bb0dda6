#pragma once

// The program's find and replace windows: the editor's find window with a
// page that hands the search to the metadata search of a registered
// database, and both windows keeping the texts searched for and replaced
// with as lists of recent entries in the registry.

#include "editor/BaseReplaceTextF.h"

class QComboBox;
class QLabel;
class TManagerDatabase;

// Entries each recent-texts list keeps.
constexpr int SearchMruCount = 14;
// The registry keys of the lists (below the server kind's MRU key).
QString FindTextMruKey();
QString ReplaceTextMruKey();
// The server kind's MRU key followed by a list's name ("\FindText").
QString SearchMruKey(const QString &Name);
// The key's list into the box (a broken value gives none); its text stays.
void LoadMruBox(QComboBox *Box, const QString &Key);
// Puts a non-empty text on top of the key's list of 14 entries.
void SaveMruText(const QString &Text, const QString &Key);
// The dialog's answer for a confirmed metadata search.
constexpr int SearchResultMetadata = -1;

class TfmFindText : public TfmBaseFindText {
  Q_OBJECT
public:
  explicit TfmFindText(QWidget *Owner = nullptr);

  QWidget *tsFindInMetadata() const { return FtsFindInMetadata; }
  QComboBox *icbDatabases() const { return FicbDatabases; }
  QLabel *laTextToSearch() const { return FlaTextToSearch; }

  void SetDatabase(TManagerDatabase *Database);
  TManagerDatabase *GetDatabase() const;
  bool FindInMetaData() const;
  void SetFindInMetaData(bool Value);
  void SetFindInMetaDataOnly(bool Value);

  void LoadFromInfo() override;
  void StoreToInfo() override;

  // The message a metadata search without a database shows (tests read it).
  std::function<void(const QString &Text)> OnInformation;

private:
  void Confirm(int Result);
  void PageChanged();
  void NameFindBox();

  QWidget *FtsFindInMetadata = nullptr;
  QComboBox *FicbDatabases = nullptr;
  QLabel *FlaTextToSearch = nullptr;
  QLabel *FlaTextToFind = nullptr;
  QWidget *FpaFindHost = nullptr;
  // The options and the direction sit here while the page is shown, and
  // in their row of the simple page otherwise.
  QWidget *FpaGroupsHost = nullptr;
  bool FFindInMetaDataOnly = false;
};

class TfmReplaceText : public TfmBaseReplaceText {
  Q_OBJECT
public:
  explicit TfmReplaceText(QWidget *Owner = nullptr);

private:
  void Confirm(int Result);
};

// The find window over the shared find record: starts at the cursor when
// the editor option says so. True for Next and All; a confirmed metadata
// search calls OnMetadataSearch (the metadata search window).
bool ShowFindDialog(QWidget *Owner, bool FindTextAtCursor,
                    const std::function<void()> &OnMetadataSearch = nullptr);
// The find window for one search alone, without the other page: the
// metadata search (Search in Metadata) or, with MetadataOnly false, the
// explorer's object search (Find Object). Answers as ShowFindDialog.
bool ShowFindObjectDialog(QWidget *Owner, bool MetadataOnly, bool FindTextAtCursor = false,
                          const std::function<void()> &OnMetadataSearch = nullptr);
// The replace window over the shared replace record with the text to find;
// false when it was cancelled.
bool ShowReplaceDialog(QWidget *Owner, const QString &TextToFind, bool InSelection,
                       bool FindTextAtCursor);
