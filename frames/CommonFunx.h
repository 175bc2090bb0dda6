#pragma once

// Free functions the windows, frames and wizards share: the wait cursor and
// the error box, unique names for new objects, aliases, reports and files,
// text transforms for captions and registry keys, a reversible escaping of
// chosen characters, small registry and file routines, and the maps between
// object-type codes and the images of the shared image list. Everything here
// runs on the GUI thread; the only state is the wait-cursor nesting counter
// and the scrambling key.

#include "appcore/CoreFunx.h"
#include "appcore/ObjectTypeImages.h"

#include <QString>

#include <bitset>
#include <exception>
#include <functional>
#include <memory>

class QAbstractItemView;
class QAction;
class QObject;
class QWidget;
class TAdvancedImageComboBox;
class TBarItem;
class TBarItemLinks;
class TBarManager;
class TBarPopupMenu;
class TCollection;
class TcxCustomTreeListComboBox;
class TExplorerObject;
class TManagerDatabase;
class TManagerDatabases;
class TMetaDatabase;
class TMetaNamedItem;
class TMetaNamedItemCollection;
class TNavBarGroup;
class TPageControl;
class TServObjHost;
class TStrings;
class TTreeList;
class TTreeListNode;

// --- Wait cursor and errors --------------------------------------------------

// The busy cursor over the whole application (the SQL-wait shape when
// sqlWait); calls nest, and only the outermost StopWaitCursor brings the
// normal cursor back. A StopWaitCursor without a start does nothing.
void StartWaitCursor(bool sqlWait = false);
void StopWaitCursor();
// How many StartWaitCursor calls are still open.
int WaitCursorDepth();

// StartWaitCursor for the life of the object.
class TWaitCursor {
public:
  explicit TWaitCursor(bool sqlWait = false) { StartWaitCursor(sqlWait); }
  ~TWaitCursor() { StopWaitCursor(); }
  TWaitCursor(const TWaitCursor &) = delete;
  TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// The program's error box (resets the cursor, error sound, details button
// when details are given).
void ShowErrorBox(const QString &text, const QString &details = QString());

// The common catch block of object windows: deletes obj when freeObj, stays
// silent for a commit the user cancelled (ETransactionRollback), rethrows
// with reraise and shows the message in the error box otherwise. Call it
// with std::current_exception() inside a catch block.
void HandleObjectException(std::exception_ptr error, QObject *obj = nullptr, bool freeObj = false,
                           bool reraise = false);
// The message of an exception: Message() of ours, what() of any other.
QString ExceptionMessage(std::exception_ptr error);

// Opens a document or address with the desktop's default application, or
// starts a program file with the parameters (split as a shell would, never
// passed through a shell). True when it could be started.
bool ExecuteFile(const QString &fileName, const QString &parameters = QString());

// --- Unique names ------------------------------------------------------------

// Answers whether a name is taken in a collection that is not a named-item
// collection of the metadata model.
using TNameLookup = std::function<bool(TCollection *collection, const QString &name)>;

// The template when it lacks "[num_for_dup]"; otherwise the first of 1, 2, ...
// put in place of every "[num_for_dup]" (any case) that is not found. A
// named-item collection is searched by name (any sub-type); another
// collection through the lookup; without a lookup every candidate is free.
QString GenerateUniqueObjectName(TCollection *collection, const QString &nameTemplate,
                                 const TNameLookup &lookup = {});
// As above, the candidate free in every one of the collections (such as
// tables and views, which share one set of names on the server); their names
// are read first when never read, unless their owner holds changes.
QString GenerateUniqueObjectNameInAll(const QList<TMetaNamedItemCollection *> &collections,
                                      const QString &nameTemplate);
// Every "[OwnerName]" (any case) replaced by the owner's name first; used for
// default index, foreign-key and column names.
QString GenerateUniqueSubObjectName(TCollection *collection, const QString &nameTemplate,
                                    const QString &ownerName);
// The start name without a collection; otherwise the collection's own
// iterative name after refreshing its names when needed (unless its owner
// holds changes not committed yet).
QString GenerateIterativeObjectName(TMetaNamedItemCollection *collection, const QString &startName,
                                    int startNumber = 1, bool hashSearch = true,
                                    int *resultIndex = nullptr, int subType = -1,
                                    bool caseInsensitive = true, bool takeNameSpace = false);
// The same with the collection's own numbering, any sub-type, without
// regard to case and name spaces, and itemToSkip not counting as a user.
QString GenerateIterativeItemName(TMetaNamedItemCollection *collection, const QString &startName,
                                  const TMetaNamedItem *itemToSkip, bool hashSearch = true);

// Asks whether to generate a unique report name (Ask set and the name taken);
// the default asks the user with a Yes/No box.
using TReportNameQuestion = std::function<bool(const QString &text)>;
// Makes name unique among the database's reports of that type ("report1",
// "report2", ... for an empty name; name1, name2, ... otherwise). False, with
// the name unchanged, when the name was taken and the question was answered No.
bool MakeUniqueReportName(QString &name, TMetaDatabase *database, int reportType, bool ask,
                          const TReportNameQuestion &question = {});

// A full path that no file has yet: the name, else base_1.ext, base_2.ext ...
// where the extension is everything from the first dot of the file name
// (a.tar.gz -> a_1.tar.gz). With addTimestamp the base first gets
// "_year.month.day_hour.minute.second" of now.
QString MakeUniqueFileName(const QString &fileName, bool addTimestamp = false);
// export.csv when export7.csv is the highest numbered one gives export8.csv;
// the name itself when no file of that base exists.
QString NextNumberedFileName(const QString &fileName);
// A new empty file with the prefix and exactly that extension, created
// atomically (mkstemps) in a folder of the temporary folder that only this
// user may enter (0700); empty when no file could be made.
QString GetTempFileNameExt(const QString &prefix, const QString &extension);
// That private folder with a trailing delimiter, created when missing; empty
// when the place is taken by something not safely ours.
QString GetPrivateTempDir();

// --- Text transforms ---------------------------------------------------------

// The prefix before the first line and after every CR LF; empty stays empty.
QString PrefixLines(const QString &text, const QString &prefix);
// Every run of CR and LF becomes one blank.
QString LineBreaksToSpaces(const QString &text);
QString RemoveTrailingDots(const QString &text);
// An action caption made a link caption: lower case, no trailing dots, no
// leading "&", first letter upper case, and the words of the comma text
// skipLowerCase back in their own spelling where they stand as whole words.
QString MakeCaptionFromName(const QString &identifier, const QString &skipLowerCase);
// The same with the words of the server kind.
QString MakeCaptionFromName(const QString &identifier);
// Lower case outside '...', "..." and [...], first character and texts with
// characters outside the basic plane unchanged; trailing dots removed.
QString LowerCaseOutsideQuotes(const QString &text);
// Upper case outside '...', "..." and `...` (a column type's keywords, not the
// members of its SET or ENUM).
QString UpperCaseOutsideQuotes(const QString &text);
// Middle folders replaced by "..." until the path fits maxLength (or only the
// last part is left); the path itself when that is not shorter. Splits at "/"
// when the path has one, else at "\".
QString ShortenPath(const QString &path, int maxLength);
// "999 ms", "1.500 sec" (the locale's decimal separator), "00:01:00",
// "1 days 01:01:01".
QString FormatDuration(qint64 milliseconds);

// Exclusive-or of every UTF-16 code unit with the scrambling key repeated
// to the text's length; applying it twice gives the text back. It hides a
// text from a glance, nothing more: passwords use the password cipher.
QString ScrambleText(const QString &text);
// The three-character key; the application settings may set another one.
QString ScrambleTextKey();
void SetScrambleTextKey(const QString &key);

// MakeValidFileName comes from metadata/BaseMeta.h.
// The text without its enclosing quote characters, when it has both.
QString DequoteText(const QString &text, QChar quote);

// Characters below 256.
using TEscapeCharSet = std::bitset<256>;
TEscapeCharSet EscapeCharRange(int first, int last);

// Each character of escapeSet written as openTag, two upper-case hex digits
// and closeTag. Text that already reads as an escape has its first character
// escaped, so that decoding gives the text back exactly. The result is put
// in the quote character (doubled inside) with alwaysQuote, or when a
// character of quoteTriggers or the quote character occurs; a null quote
// character means no quoting.
QString EncodeEscapedChars(const QString &text, const QString &openTag, const QString &closeTag,
                           bool alwaysQuote, QChar quoteChar, const TEscapeCharSet &escapeSet,
                           const TEscapeCharSet &quoteTriggers = {});
// Escapes of characters of the set (and of the tag's first character) back
// to their characters; quotes are left as they are.
QString DecodeEscapedChars(const QString &text, const QString &openTag, const QString &closeTag,
                           const TEscapeCharSet &charSet);
// Control characters and the double quote as "<~0D~>" and so on, the whole
// text in double quotes: multi-line texts in the registry and settings files.
QString EncodeCtrlChars(const QString &text);
// The inverse, also of a text still in its enclosing double quotes.
QString DecodeCtrlChars(const QString &text);

// --- Registry and files ------------------------------------------------------

// Opens or creates the key below HKEY_CURRENT_USER and writes the Boolean as
// 0 or 1 in place of any value of that name; nothing when the key cannot be
// opened.
void WriteRegBool(const QString &keyPath, const QString &valueName, bool value);
bool AppKeyExists(const QString &keyPath);
bool RegValueExists(const QString &keyPath, const QString &valueName);

// Deletes everything in the folder, the folder too with removeFolder.
// Symbolic links are deleted as links, never followed. clearReadOnly makes
// write-protected entries writable first. A missing folder gives true; the
// first entry that cannot be deleted raises EOSError with the system's text
// (what was deleted before stays deleted).
bool ClearDirectory(const QString &folder, bool clearReadOnly, bool removeFolder);
// The program's folder with a trailing delimiter.
QString GetExeDir();
// The size of a file in bytes; -1 for a missing file or a folder.
qint64 GetFileSizeByName(const QString &fileName);

// --- Object kinds and images ---------------------------------------------------
// GetObjectTypeImageIndex, ImageIndexToObjectType, GetBaseImageIndex,
// IsHostImageIndex, IsDatabaseImageIndex, ReportTypeImageIndex and
// ObjTypeToReportType come from appcore/ObjectTypeImages.h.

// The position of a kind's picture in the new-object list; -1 for a kind
// without one.
int ImageIndexToNewObjectImage(int imageIndex);
// The object-type code of a new-object picture; -1 outside the list.
int NewObjectImageToObjectType(int pictureIndex);
int ObjectTypeToNewObjectImage(int objectType);
// How many pictures the new-object list has.
int NewObjectImageCount();

// --- Single instance -----------------------------------------------------------

// The handle of a running instance: its process number; 0 is none.
using TInstanceHandle = qint64;

// This process's own handle.
TInstanceHandle ApplicationHandle();

// The single-instance guard that start-up asks before anything else. The
// first instance holds a local socket of that name in the user's runtime
// folder (owner-only) and answers its own handle. A later instance answers
// its own handle when RestorePrevious is off; with it on, it asks the first
// instance to restore its windows and bring its active dialog forward, and
// answers the first instance's handle (0 when it did not reply in time).
// When the guard cannot be set up, "Error creation of share memory area!"
// is shown and the answer is 0 with NilOnError, else the own handle.
TInstanceHandle SingleInstanceGuard(const QString &MappingName, bool RestorePrevious,
                                    bool NilOnError);
// Closes the guard; its name is free again.
void ReleaseSingleInstanceGuard();

// The first instance was asked to come forward: the windows were restored
// and raised (tests watch this).
void SetInstanceActivatedHook(std::function<void()> hook);
// How the guard's error is shown (a plain message box unless replaced).
void SetSingleInstanceMessageHook(std::function<void(const QString &text)> hook);

// --- Bars, navigation bar, image combo boxes, tree lists and grids ------------

// Shows or hides every link whose item is bound to the action.
void SetActionLinksVisible(TBarItemLinks *links, QAction *action, bool visible);
// Shows or hides the item's link in the popup menu, only while the item
// itself is visible.
void SetPopupItemVisible(TBarPopupMenu *menu, TBarItem *item, bool visible);
// The first link whose item has the tag 10000; 0 when there is none.
int IndexOfTaggedLink(TBarItemLinks *links);
// Visible exactly when one of its links has a visible item.
void UpdateNavBarGroupVisible(TNavBarGroup *group);

// Keeps the active page where it shows (unless setDefault), else makes the
// first page that shows active. Nothing without pages.
void CheckActivePage(TPageControl *pages, bool setDefault);

// Adds an item per string: its image is the string's object taken as an
// image index with useObjectsAsImages (and not useObjectsAsValues), else
// imageIndex; its value the string's object with useObjectsAsValues (0
// without one), else the item's position. The change signals stay silent;
// the selection is kept when it still exists, else the first item.
void FillImageComboBox(TAdvancedImageComboBox *box, const TStrings *strings, int imageIndex,
                       bool useObjectsAsImages, bool clearFirst, bool useObjectsAsValues);
// The registered database the selected item refers to; nullptr for none.
TManagerDatabase *GetSelectedComboDatabase(const TAdvancedImageComboBox *box);
// The host choices (HostChoices) with image 11, a listed host as the
// item's value (0 without one); the selection is kept when it still exists.
void FillHostsCombo(TAdvancedImageComboBox *box);
// The listed host of the selected item; nullptr for none, for an item
// without host and for a host that has left the host list.
TServObjHost *GetSelectedComboHost(const TAdvancedImageComboBox *box);
int ImageComboIndexOfText(const TAdvancedImageComboBox *box, const QString &text,
                          bool caseSensitive);
// The first item whose integer value is above 0 and equals value; -1 for none.
int ImageComboIndexOfValue(const TAdvancedImageComboBox *box, int value);

// Shown and enabled with all its parents, inside a window.
bool IsControlShowing(const QWidget *control);
// Every named child control, at any depth.
void SetControlsEnabled(QWidget *container, bool enabled);
// The disabled look comes from the skin's palette; our tree lists have no
// edit buttons to show.
void SetTreeListEnabled(TTreeList *tree, bool enabled, bool showEditButtons);
// Cancels editing and moves the node in front of the target.
void MoveTreeListNode(TTreeList *tree, TTreeListNode *node, TTreeListNode *target);
// Whether the last mouse position lies on a node; double-click handlers ask.
bool IsTreeListHitAtNode(const TTreeList *tree);
// Whether the mouse cursor is over a cell of the view.
bool IsGridHitAtCell(const QAbstractItemView *view);
// The deepest level of any node; 0 for an empty tree.
int GetTreeListMaxLevel(const TTreeList *tree);

// The node of an object in a tree-list combo box: with a database whose
// server kind keeps that kind of object in name spaces, a node of the
// deepest level with the name under a node of the name space; otherwise the
// first node with the name. nullptr when there is none.
// The explorer object an object's title in a window names. A part of a table
// is "part on table"; a title with " on " more than once ("tr x on ch on x")
// is split where the database holds such a part of such a table.
std::unique_ptr<TExplorerObject> ExplorerObjectOfTitle(TManagerDatabase *database, int image,
                                                       const QString &title);
TTreeListNode *FindObjectNodeInCombo(TcxCustomTreeListComboBox *combo, TMetaDatabase *database,
                                     const QString &displayName, int imageIndex);

// Makes the menu's entries (of a menu bar or a menu) bar items of the
// manager, linked in the main-menu bar, which is added when missing. Entries
// bound to an action reuse the manager's button of that action.
void ConvertMainMenuToBar(QWidget *menu, TBarManager *manager);
