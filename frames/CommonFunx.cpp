/*
 * Collects free helpers used across the program: wait cursor and error display, unique object and
 * file names, text transforms and escapes, registry and folder access, picture lookups, the
 * single-instance channel, and work on bars, combo boxes and trees. Most are independent and
 * tolerate null controls by doing nothing. State kept between calls is limited to the wait cursor
 * depth, the scramble key, the two instance hooks and the listening server. StartWaitCursor needs
 * a matching StopWaitCursor, and encoded text needs decoding with the tags and set it was written
 * with.
 */
#include "frames/CommonFunx.h"

#include "appcore/BaseServer.h"
#include "appcore/RegistrationSync.h"
#include "appcore/ServObjServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "frames/controls/cxTreeListComboBox.h"
#include "metadata/BaseMeta.h"
#include "metadata/ServObjMeta.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ComponentTag.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/AdvancedImageComboBox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Number of StartWaitCursor calls not yet matched by a stop. Only the first and the last of a nest
// touch Qt's stack of override cursors.
int gWaitCursorDepth = 0;

// Returns a reference so that SetScrambleTextKey can replace the key. As a static inside a
// function it is built on first use, whatever the order of static initialization.
QString &scrambleKey() {
  static QString key = QStringLiteral("K7q");
  return key;
}

const QString NumForDup = QStringLiteral("[num_for_dup]");

bool NameTaken(const QString &path) {
  // A dangling link still takes its name.
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

[[noreturn]] void RaiseOSError(int code) {
  throw EOSError(GetSystemErrorText(code), code);
}

bool IsHexUpper(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Valid only for characters that passed IsHexUpper: 'B' gives 66 - 65 + 10 = 11, but a lower-case
// letter would give a wrong value.
int HexValue(QChar c) {
  return c <= QLatin1Char('9') ? c.unicode() - '0' : c.unicode() - 'A' + 10;
}

// The code of an escape that starts at pos, or -1. The first character of
// the opening tag counts as escapable whatever the set: the encoder writes
// it so when the text already reads as an escape.
int EscapeAt(const QString &text, qsizetype pos, const QString &openTag, const QString &closeTag,
             const TEscapeCharSet &charSet) {
  // An escape is the opening tag, two upper-case hex digits and the closing tag. With <~ and ~> as
  // tags, <~0A~> is 6 characters long and yields 10.
  const qsizetype length = openTag.size() + 2 + closeTag.size();
  // The length test must come first, as the two at() calls below need both digits to lie inside
  // the text.
  if (openTag.isEmpty() || pos + length > text.size())
    return -1;
  if (QStringView(text).mid(pos, openTag.size()) != openTag)
    return -1;
  const QChar hi = text.at(pos + openTag.size());
  const QChar lo = text.at(pos + openTag.size() + 1);
  if (!IsHexUpper(hi) || !IsHexUpper(lo))
    return -1;
  if (QStringView(text).mid(pos + openTag.size() + 2, closeTag.size()) != closeTag)
    return -1;
  const int code = HexValue(hi) * 16 + HexValue(lo);
  if (!charSet.test(code) && code != openTag.at(0).unicode())
    return -1;
  return code;
}

// Writes exactly two digits, so the code has to be below 256. They are upper case because EscapeAt
// accepts no others.
void AppendEscape(QString &out, ushort code, const QString &openTag, const QString &closeTag) {
  static const char digits[] = "0123456789ABCDEF";
  out += openTag;
  out += QLatin1Char(digits[(code >> 4) & 0xF]);
  out += QLatin1Char(digits[code & 0xF]);
  out += closeTag;
}

TEscapeCharSet CtrlCharSet() {
  TEscapeCharSet set = EscapeCharRange(0, 31);
  // With the quote character in the set, encoded text has no quote inside it, and the outer pair
  // can be removed without ambiguity.
  set.set('"');
  return set;
}

bool IsCaptionDelimiter(QChar c) {
  return c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
         c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

// Removes the entries of a folder; entries that are links are unlinked.
void ClearFolderEntries(const QString &folder, bool clearReadOnly) {
  if (clearReadOnly) {
    // Deleting an entry needs write access to the folder that holds it.
    const QByteArray path = QFile::encodeName(folder);
    struct stat st;
    // Only a folder whose owner cannot write is changed, and its other permission bits stay: 0555
    // becomes 0755. Search permission is added as well, because entries cannot be reached without
    // it. A failure here surfaces later, when an entry cannot be deleted.
    if (::stat(path.constData(), &st) == 0 && !(st.st_mode & S_IWUSR))
      ::chmod(path.constData(), (st.st_mode & 07777) | S_IWUSR | S_IXUSR);
  }
  // Hidden and system entries, which include dangling links, have to be listed too, since rmdir
  // refuses a folder that still holds something.
  const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo &entry : entries) {
    const QString entryPath = folder + QLatin1Char('/') + entry.fileName();
    const QByteArray native = QFile::encodeName(entryPath);
    // A link to a folder is not entered, as that would delete the contents of its target; it falls
    // through to unlink.
    if (entry.isDir() && !entry.isSymLink()) {
      ClearFolderEntries(entryPath, clearReadOnly);
      // An entry that vanished in the meantime is as good as deleted, so ENOENT is no error here
      // or below.
      if (::rmdir(native.constData()) != 0 && errno != ENOENT)
        RaiseOSError(errno);
      continue;
    }
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
      RaiseOSError(errno);
  }
}

// One row ties a picture position to an object kind and to that kind's image. Kind and image
// numbers overlap, so they must not be mixed up: 3 is the kind of an index but the image of a
// user-defined function.
struct TNewObjectPicture {
  int Picture;
  int ObjectType;
  int Image;
};

// The pictures of the new-object list in list order, each with its kind.
constexpr TNewObjectPicture NewObjectPictures[] = {
    {0, 1, 2},      // table
    {1, 2, 3},      // user-defined function
    {2, 8, 26},     // procedure
    {3, 9, 27},     // function
    {4, 30, 28},    // view
    {5, 39, 60},    // trigger
    {6, 85, 137},   // event
    {7, 3, 5},      // index
    {8, 7, 7},      // foreign key
    {9, 4, 4},      // column
    {10, 0, 0},     // database
    {11, 43, 65},   // tablespace
    {12, 169, 363}, // log-file group
    {13, 160, 343}, // federated server
    {14, 159, 345}, // partition
};

} // namespace

// --- Wait cursor and errors --------------------------------------------------

void StartWaitCursor(bool sqlWait) {
  const QCursor cursor(sqlWait ? Qt::BusyCursor : Qt::WaitCursor);
  // A nested start changes the cursor in place instead of pushing another, so the single restore
  // at depth 0 is enough. The shape of the latest start stays until then, even after the inner
  // stop.
  if (gWaitCursorDepth == 0)
    QGuiApplication::setOverrideCursor(cursor);
  else
    QGuiApplication::changeOverrideCursor(cursor);
  ++gWaitCursorDepth;
}

void StopWaitCursor() {
  // A stop without a start is ignored; otherwise the depth would go negative and the next start
  // would not set a cursor.
  if (gWaitCursorDepth <= 0)
    return;
  if (--gWaitCursorDepth == 0)
    QGuiApplication::restoreOverrideCursor();
}

int WaitCursorDepth() {
  return gWaitCursorDepth;
}

void ShowErrorBox(const QString &text, const QString &details) {
  ShowErrorMessage(text, details);
}

QString ExceptionMessage(std::exception_ptr error) {
  if (!error)
    return QString();
  // Rethrowing is the way to get at the type behind an exception_ptr. Exception is tried before
  // std::exception so that Message() is used instead of the bytes of what().
  try {
    std::rethrow_exception(error);
  } catch (const Exception &e) {
    return e.Message();
  } catch (const std::exception &e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

// The object is deleted before the error is looked at, so this happens with no error and ahead of
// a rethrow too. Callers must not touch obj afterwards when freeObj is set.
void HandleObjectException(std::exception_ptr error, QObject *obj, bool freeObj, bool reraise) {
  if (obj && freeObj)
    delete obj;
  if (!error)
    return;
  try {
    // ETransactionRollback ends quietly, even when reraise is set. Any other error is either
    // thrown on to the caller or shown in a box, never both.
    std::rethrow_exception(error);
  } catch (const ETransactionRollback &) {
    return;
  } catch (...) {
    if (reraise)
      throw;
  }
  ShowErrorBox(ExceptionMessage(error));
}

bool ExecuteFile(const QString &fileName, const QString &parameters) {
  const QFileInfo info(fileName);
  // An executable file is started detached with the parameters split into arguments. Everything
  // else goes to the desktop's handler, and the parameters are then ignored. The result tells only
  // whether the start or hand-over worked.
  if (info.isFile() && info.isExecutable())
    return QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(parameters));
  const QUrl url =
      info.exists() ? QUrl::fromLocalFile(info.absoluteFilePath()) : QUrl::fromUserInput(fileName);
  return url.isValid() && QDesktopServices::openUrl(url);
}

// --- Unique names ------------------------------------------------------------

namespace {
// The names of a collection from the server when needed, unless its owner
// holds changes: refreshing would drop what an editor added but did not
// commit yet.
void RefreshNamesUnlessEdited(TMetaNamedItemCollection *collection) {
  // The cast gives null for a null collection and for one that cannot refresh, so both pass
  // through untouched.
  if (auto *refreshable = qobject_cast<TRefreshableMetaCollection *>(collection)) {
    TMetaObject *owner = refreshable->OwnerObject();
    if (!(owner && owner->Modified()))
      refreshable->RefreshNamesIfNeed();
  }
}
} // namespace

QString GenerateUniqueObjectName(TCollection *collection, const QString &nameTemplate,
                                 const TNameLookup &lookup) {
  // A template without the placeholder is returned as it is, without asking whether the name is
  // taken.
  if (!nameTemplate.contains(NumForDup))
    return nameTemplate;
  auto *named = qobject_cast<TMetaNamedItemCollection *>(collection);
  // Counts up from 1 until a name is free: idx[num_for_dup] with idx1 and idx2 present gives idx3.
  // A named collection is asked directly and lookup serves only for others; with neither, number 1
  // is accepted.
  for (int n = 1;; ++n) {
    QString candidate = nameTemplate;
    candidate.replace(NumForDup, QString::number(n), Qt::CaseInsensitive);
    bool taken = false;
    if (named)
      taken = named->FindByName(candidate, -1) != nullptr;
    else if (lookup)
      taken = lookup(collection, candidate);
    if (!taken)
      return candidate;
  }
}

QString GenerateUniqueObjectNameInAll(const QList<TMetaNamedItemCollection *> &collections,
                                      const QString &nameTemplate) {
  for (TMetaNamedItemCollection *collection : collections)
    RefreshNamesUnlessEdited(collection);
  // The null collection is deliberate: it makes GenerateUniqueObjectName use the lookup, which
  // counts a name as taken when at least one of the collections has it.
  return GenerateUniqueObjectName(nullptr, nameTemplate,
                                  [&collections](TCollection *, const QString &name) {
                                    for (TMetaNamedItemCollection *collection : collections)
                                      if (collection && collection->FindByName(name, -1))
                                        return true;
                                    return false;
                                  });
}

QString GenerateUniqueSubObjectName(TCollection *collection, const QString &nameTemplate,
                                    const QString &ownerName) {
  QString name = nameTemplate;
  // The owner's name goes in before the number is sought: fk_[OwnerName]_[num_for_dup] for orders
  // first becomes fk_orders_[num_for_dup], then fk_orders_1 if that is free.
  name.replace(QStringLiteral("[OwnerName]"), ownerName, Qt::CaseInsensitive);
  return GenerateUniqueObjectName(collection, name);
}

QString GenerateIterativeObjectName(TMetaNamedItemCollection *collection, const QString &startName,
                                    int startNumber, bool hashSearch, int *resultIndex, int subType,
                                    bool caseInsensitive, bool takeNameSpace) {
  if (!collection)
    return startName;
  // The names are refreshed before the search so that objects created on the server in the
  // meantime count as taken, except when the owner has uncommitted changes.
  RefreshNamesUnlessEdited(collection);
  return collection->GenerateIterativeName(startName, startNumber, hashSearch, resultIndex, nullptr,
                                           subType, caseInsensitive, takeNameSpace);
}

QString GenerateIterativeItemName(TMetaNamedItemCollection *collection, const QString &startName,
                                  const TMetaNamedItem *itemToSkip, bool hashSearch) {
  if (!collection)
    return startName;
  RefreshNamesUnlessEdited(collection);
  return collection->GenerateIterativeName(startName, -2, hashSearch, nullptr, itemToSkip, -1, true,
                                           false);
}

// Checks the name against reports of the same type and appends a number when it is taken: sales
// becomes sales1, then sales2. A blank name starts as report1. Without a database nothing is
// checked. False means the user declined, and name is then left unchanged.
bool MakeUniqueReportName(QString &name, TMetaDatabase *database, int reportType, bool ask,
                          const TReportNameQuestion &question) {
  QString candidate = name;
  QString pattern;
  if (!candidate.trimmed().isEmpty()) {
    pattern = candidate + QStringLiteral("%1");
  } else {
    candidate = QStringLiteral("report1");
    pattern = QStringLiteral("report%1");
  }
  if (database) {
    TMetaReports *reports = database->Reports();
    reports->RefreshNames();
    if (reports->FindByName(candidate, reportType)) {
      if (ask) {
        const QString text = GetMessageStringFmt(
            QStringLiteral("sReportNameExists"),
            QStringLiteral("The report '%s' already exists in the database '%s'.\n"
                           "Generate the unique report name automatically?"),
            {candidate, database->Alias()});
        // A question callback, when given, replaces the message box and decides by itself.
        const bool yes = question ? question(text) : ConfirmYesNo(text);
        if (!yes)
          return false;
      }
      // The condition assigns the next candidate and tests it, so the empty loop ends with the
      // first free name in candidate.
      for (int n = 1; reports->FindByName(candidate = pattern.arg(n), reportType); ++n) {
      }
    }
  }
  name = candidate;
  return true;
}

QString MakeUniqueFileName(const QString &fileName, bool addTimestamp) {
  const QFileInfo info(fileName);
  const QString folder = IncludeTrailingPathDelimiter(info.absolutePath());
  const QString name = info.fileName();
  // Cut at the first dot, so compound extensions stay whole: dump.tar.gz becomes dump_1.tar.gz.
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  QString base = dot < 0 ? name : name.left(dot);
  const QString ext = dot < 0 ? QString() : name.mid(dot);
  if (addTimestamp) {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // The parts are not padded with zeros: 9:07:02 is written as 9.7.2.
    base += QStringLiteral("_%1.%2.%3_%4.%5.%6")
                .arg(d.year())
                .arg(d.month())
                .arg(d.day())
                .arg(t.hour())
                .arg(t.minute())
                .arg(t.second());
  }
  // The name without a number is tried first. Nothing is created, so the name is free only at the
  // moment of the check.
  QString candidate = folder + base + ext;
  for (int n = 1; NameTaken(candidate); ++n)
    candidate = folder + base + QLatin1Char('_') + QString::number(n) + ext;
  return candidate;
}

// Returns the name with one more than the highest number in use, whatever the extension of the
// files found. For log.txt beside log3.txt and log7.bak the result is log8.txt; if nothing starts
// with log, the name comes back unchanged.
QString NextNumberedFileName(const QString &fileName) {
  const QString withoutExt = ChangeFileExt(fileName, QString());
  const QString ext = ExtractFileExt(fileName);
  const QFileInfo info(withoutExt);
  const QString base = info.fileName();
  qint64 highest = -1;
  const QStringList entries =
      QDir(info.absolutePath())
          .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString &entry : entries) {
    if (!entry.startsWith(base))
      continue;
    QString rest = entry.mid(base.size());
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot >= 0)
      rest.truncate(dot);
    // An entry with nothing after the base counts as number 0, so a lone log.txt leads to
    // log1.txt.
    qint64 number = 0;
    if (!rest.isEmpty()) {
      bool allDigits = true;
      // toLongLong also accepts a sign, so the digits are checked separately; logbook.txt and
      // log-5.txt do not count. A number too large for 64 bits is passed over as well.
      for (QChar c : rest)
        allDigits = allDigits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
      bool ok = false;
      number = rest.toLongLong(&ok);
      if (!allDigits || !ok)
        continue;
    }
    highest = std::max(highest, number);
  }
  if (highest < 0)
    return fileName;
  return withoutExt + QString::number(highest + 1) + ext;
}

// Gives a folder named after the effective user id, with a trailing slash, or an empty string when
// it cannot be had. Callers have to test for the empty string.
QString GetPrivateTempDir() {
  const QString dir = GetTempDir() + QStringLiteral("tessaly-") + QString::number(::geteuid());
  const QByteArray native = QFile::encodeName(dir);
  // A folder left from an earlier run is fine at this point; what actually stands there is checked
  // next.
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
    return QString();
  struct stat st;
  // Not followed: a link or another user's folder in its place is refused.
  if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return QString();
  // An existing folder open to the group or others is closed to them: mode 0755 has 055 in the
  // masked bits and is set to 0700.
  if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
    return QString();
  return dir + QLatin1Char('/');
}

QString GetTempFileNameExt(const QString &prefix, const QString &extension) {
  const QString dir = GetPrivateTempDir();
  if (dir.isEmpty())
    return QString();
  QString ext = extension;
  // Slashes are removed from the extension and the prefix so that neither can lead out of the
  // folder.
  ext.remove(QLatin1Char('/'));
  if (!ext.isEmpty() && !ext.startsWith(QLatin1Char('.')))
    ext.prepend(QLatin1Char('.'));
  QString cleanPrefix = prefix;
  cleanPrefix.remove(QLatin1Char('/'));
  const QByteArray nativeExt = QFile::encodeName(ext);
  QByteArray name = QFile::encodeName(dir + cleanPrefix) + "XXXXXX" + nativeExt;
  // mkstemps replaces the six X and creates the file, so the name is taken from then on and the
  // caller has to delete the file. The suffix length counts encoded bytes, not characters, which
  // differ for a non-ASCII extension.
  const int fd = ::mkstemps(name.data(), static_cast<int>(nativeExt.size()));
  if (fd < 0)
    return QString();
  ::close(fd);
  return QFile::decodeName(name);
}

// --- Text transforms ---------------------------------------------------------

QString PrefixLines(const QString &text, const QString &prefix) {
  if (text.isEmpty())
    return QString();
  QString result = prefix + text;
  // Only CR LF pairs begin a new line here; a lone line feed gets no prefix. A final CR LF is
  // followed by one more prefix.
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\r\n") + prefix);
  return result;
}

QString LineBreaksToSpaces(const QString &text) {
  QString result;
  result.reserve(text.size());
  bool inBreak = false;
  for (QChar c : text) {
    const bool isBreak = c == QLatin1Char('\r') || c == QLatin1Char('\n');
    if (isBreak) {
      // A run of breaks gives one space, so a CR LF pair or several blank lines do not leave a row
      // of them.
      if (!inBreak)
        result += QLatin1Char(' ');
    } else {
      result += c;
    }
    inBreak = isBreak;
  }
  return result;
}

QString RemoveTrailingDots(const QString &text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) == QLatin1Char('.'))
    --end;
  return text.left(end);
}

// Makes a caption in sentence case and then restores listed words to the list's own spelling. With
// ID in the list, &Customer ID... becomes customer id, then Customer id, then Customer ID.
QString MakeCaptionFromName(const QString &identifier, const QString &skipLowerCase) {
  QString result = RemoveTrailingDots(identifier.toLower());
  if (result.isEmpty())
    return result;
  if (result.startsWith(QLatin1Char('&')))
    result.remove(0, 1);
  if (result.isEmpty())
    return result;
  result[0] = result.at(0).toUpper();
  TStringList words;
  words.SetCommaText(skipLowerCase);
  for (int i = 0; i < words.Count(); ++i) {
    const QString word = words.Strings(i);
    if (word.isEmpty())
      continue;
    qsizetype pos = 0;
    while ((pos = result.indexOf(word, pos, Qt::CaseInsensitive)) >= 0) {
      const qsizetype end = pos + word.size();
      // Only whole words are replaced: ID is left alone inside Width. An underscore is no
      // delimiter, so parts of names joined by one are not matched. The replacement is as long as
      // the match, which keeps the positions valid.
      const bool startOk = pos == 0 || IsCaptionDelimiter(result.at(pos - 1));
      const bool endOk = end == result.size() || IsCaptionDelimiter(result.at(end));
      if (startOk && endOk)
        result.replace(pos, word.size(), word);
      pos = end;
    }
  }
  return result;
}

QString MakeCaptionFromName(const QString &identifier) {
  TBaseServer *server = GetServerKind();
  return MakeCaptionFromName(identifier, server ? server->SkipLowerCase() : QString());
}

QString UpperCaseOutsideQuotes(const QString &text) {
  QString result;
  result.reserve(text.size());
  // Holds the character that ends the current quoted part; null means outside quotes. A doubled
  // quote closes and reopens at once, so the text after it stays quoted. An unclosed quote
  // protects the rest of the text.
  QChar closing;
  for (QChar c : text) {
    if (!closing.isNull()) {
      if (c == closing)
        closing = QChar();
      result += c;
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
      closing = c;
    result += c.toUpper();
  }
  return result;
}

QString LowerCaseOutsideQuotes(const QString &text) {
  bool outsideBmp = false;
  // Text with characters beyond the 16-bit range is not lowered at all and loses only its trailing
  // dots.
  for (QChar c : text)
    outsideBmp = outsideBmp || c.isSurrogate();
  if (outsideBmp || text.isEmpty())
    return RemoveTrailingDots(text);
  QString result;
  result.reserve(text.size());
  // The first character keeps its case: Drop TABLE [My T]. becomes Drop table [My T]. Brackets
  // protect text as quotes do, but backticks do not here.
  result += text.at(0);
  QChar closing;
  for (qsizetype i = 1; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (!closing.isNull()) {
      result += c;
      if (c == closing)
        closing = QChar();
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
      closing = c;
    else if (c == QLatin1Char('['))
      closing = QLatin1Char(']');
    result += c.toLower();
  }
  return RemoveTrailingDots(result);
}

// Takes folders out of the middle and puts three dots in their place. At a limit of 20,
// /home/user/projects/file.txt loses user, home and projects in turn and becomes /.../file.txt.
// One part always stays, so the result may still exceed the limit.
QString ShortenPath(const QString &path, int maxLength) {
  if (maxLength >= path.size())
    return path;
  const QChar delimiter = path.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
  QStringList parts = path.split(delimiter);
  if (parts.size() > 1 && parts.last().isEmpty())
    parts.removeLast();
  if (parts.size() <= 1)
    return path;
  const auto fits = [&parts, maxLength] {
    // The length the path would have with the dots in it: one delimiter for each part left, three
    // dots, and the parts themselves.
    qsizetype length = parts.size() + 3;
    for (const QString &part : parts)
      length += part.size();
    return length <= maxLength;
  };
  qsizetype removedAt = 0;
  do {
    removedAt = (parts.size() - 1) / 2;
    parts.removeAt(removedAt);
  } while (parts.size() > 1 && !fits());
  parts.insert(removedAt, QStringLiteral("..."));
  const QString result = parts.join(delimiter);
  // Replacing a very short folder by three dots can gain nothing, and then the original is
  // returned.
  return result.size() < path.size() ? result : path;
}

// The unit follows the size: 999 gives 999 ms and 1500 gives 1.500 sec. From a minute on it is a
// clock time with days in front when there are some, so 90061000 gives 1 days 01:01:01 and the
// milliseconds are dropped.
QString FormatDuration(qint64 milliseconds) {
  if (milliseconds < 1000)
    return GetMessageStringFmt(QStringLiteral("sMillisecondsShort"), QStringLiteral("%d ms"),
                               {milliseconds});
  if (milliseconds < 60000)
    return GetMessageStringFmt(QStringLiteral("sSecondsShort"), QStringLiteral("%.3f sec"),
                               {milliseconds / 1000.0});
  constexpr qint64 msPerDay = 24 * 60 * 60 * 1000;
  const qint64 days = milliseconds / msPerDay;
  const qint64 rest = milliseconds % msPerDay;
  QString result;
  if (days >= 1)
    result = GetMessageStringFmt(QStringLiteral("sNDays"), QStringLiteral("%d days"), {days}) +
             QLatin1Char(' ');
  result += QStringLiteral("%1:%2:%3")
                .arg(rest / 3600000, 2, 10, QLatin1Char('0'))
                .arg(rest / 60000 % 60, 2, 10, QLatin1Char('0'))
                .arg(rest / 1000 % 60, 2, 10, QLatin1Char('0'));
  return result;
}

QString ScrambleText(const QString &text) {
  const QString key = ScrambleTextKey();
  if (key.isEmpty())
    return text;
  QString result = text;
  // The key repeats along the text. XOR is its own inverse, so the same call restores what it
  // scrambled, provided the key was not changed in between.
  for (qsizetype i = 0; i < result.size(); ++i)
    result[i] = QChar(result.at(i).unicode() ^ key.at(i % key.size()).unicode());
  return result;
}

QString ScrambleTextKey() {
  return scrambleKey();
}

void SetScrambleTextKey(const QString &key) {
  scrambleKey() = key;
}

QString DequoteText(const QString &text, QChar quote) {
  // The size test keeps a single quote character from being taken as both its opening and closing
  // quote.
  if (text.size() >= 2 && text.startsWith(quote) && text.endsWith(quote))
    return text.mid(1, text.size() - 2);
  return text;
}

TEscapeCharSet EscapeCharRange(int first, int last) {
  TEscapeCharSet set;
  // The bounds are clipped to the 256 codes the set can hold; a range with first above last gives
  // an empty set.
  for (int c = std::max(first, 0); c <= std::min(last, 255); ++c)
    set.set(c);
  return set;
}

// Escapes the characters of escapeSet and wraps the result in quotes when asked to or when a
// character requires it. Empty text stays empty, without quotes even when alwaysQuote is set.
QString EncodeEscapedChars(const QString &text, const QString &openTag, const QString &closeTag,
                           bool alwaysQuote, QChar quoteChar, const TEscapeCharSet &escapeSet,
                           const TEscapeCharSet &quoteTriggers) {
  if (text.isEmpty())
    return QString();
  const qsizetype escapeLength = openTag.size() + 2 + closeTag.size();
  QString result;
  result.reserve(text.size() + 8);
  bool quote = alwaysQuote;
  for (qsizetype i = 0; i < text.size();) {
    const QChar c = text.at(i);
    const ushort code = c.unicode();
    // The sets cover codes below 256 only, so other characters are copied before any test.
    if (code >= 256) {
      result += c;
      ++i;
      continue;
    }
    if (escapeSet.test(code)) {
      AppendEscape(result, code, openTag, closeTag);
      ++i;
      continue;
    }
    if (escapeSet.any() && EscapeAt(text, i, openTag, closeTag, escapeSet) >= 0) {
      // Text that already reads as an escape: its first character is
      // escaped so that decoding leaves the rest as it is.
      AppendEscape(result, code, openTag, closeTag);
      // The text <~0A~> becomes <~3C~>~0A~>, which decodes to the original because ~0A~> alone is
      // no escape. All of it is consumed at once, so the tail is not examined again.
      result += QStringView(text).mid(i + 1, escapeLength - 1);
      i += escapeLength;
      continue;
    }
    // A quote character inside the text is doubled and forces the outer quotes; the other triggers
    // only force the quotes.
    if (quoteTriggers.test(code) || (!quoteChar.isNull() && c == quoteChar)) {
      quote = true;
      if (c == quoteChar)
        result += c;
    }
    result += c;
    ++i;
  }
  if (quote && !quoteChar.isNull())
    return quoteChar + result + quoteChar;
  return result;
}

QString DecodeEscapedChars(const QString &text, const QString &openTag, const QString &closeTag,
                           const TEscapeCharSet &charSet) {
  const qsizetype escapeLength = openTag.size() + 2 + closeTag.size();
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    // A sequence that is no valid escape for this set is copied character by character, so stray
    // tags survive.
    const int code = EscapeAt(text, i, openTag, closeTag, charSet);
    if (code >= 0) {
      result += QChar(code);
      i += escapeLength;
    } else {
      result += text.at(i);
      ++i;
    }
  }
  return result;
}

QString EncodeCtrlChars(const QString &text) {
  // The quote character is in the set and is escaped before the doubling step could see it: a"b
  // becomes "a<~22~>b".
  return EncodeEscapedChars(text, QStringLiteral("<~"), QStringLiteral("~>"), true,
                            QLatin1Char('"'), CtrlCharSet());
}

QString DecodeCtrlChars(const QString &text) {
  // The outer quotes go first, as they were added after the escaping and belong to no escape.
  return DecodeEscapedChars(DequoteText(text, QLatin1Char('"')), QStringLiteral("<~"),
                            QStringLiteral("~>"), CtrlCharSet());
}

// --- Registry and files ------------------------------------------------------

void WriteRegBool(const QString &keyPath, const QString &valueName, bool value) {
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  if (!registry.OpenKey(keyPath, true))
    return;
  // An existing value is removed first, so the write starts afresh whatever type was stored under
  // the name. If the key cannot be opened or created, nothing is written and no error is reported.
  if (registry.ValueExists(valueName))
    registry.DeleteValue(valueName);
  registry.WriteBool(valueName, value);
}

bool AppKeyExists(const QString &keyPath) {
  // Opened for reading, so asking about a key needs no write access.
  TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_CURRENT_USER);
  return registry.KeyExists(keyPath);
}

bool RegValueExists(const QString &keyPath, const QString &valueName) {
  TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_CURRENT_USER);
  return registry.OpenKeyReadOnly(keyPath) && registry.ValueExists(valueName);
}

// A missing folder, or a path that is no folder, counts as already cleared. Failures are raised as
// EOSError, so whenever the call returns at all it returns true.
bool ClearDirectory(const QString &folder, bool clearReadOnly, bool removeFolder) {
  const QString path = ExcludeTrailingPathDelimiter(folder);
  if (path.isEmpty() || !QFileInfo(path).isDir())
    return true;
  ClearFolderEntries(path, clearReadOnly);
  if (removeFolder) {
    const QByteArray native = QFile::encodeName(path);
    // A folder named through a link: the link goes, its target stays.
    const int rc =
        QFileInfo(path).isSymLink() ? ::unlink(native.constData()) : ::rmdir(native.constData());
    if (rc != 0)
      RaiseOSError(errno);
  }
  return true;
}

QString GetExeDir() {
  return GetAppDir();
}

qint64 GetFileSizeByName(const QString &fileName) {
  struct stat st;
  // Links are followed, so the size is that of the target. A folder or a file that cannot be
  // queried gives -1, which sets it apart from an empty file with 0.
  if (::stat(QFile::encodeName(fileName).constData(), &st) != 0 || S_ISDIR(st.st_mode))
    return -1;
  return st.st_size;
}

// --- Object kinds and images ---------------------------------------------------

int ImageIndexToNewObjectImage(int imageIndex) {
  // The image itself is tried in the whole table before its base image, so a row of its own wins
  // over the one it derives from.
  for (int image : {imageIndex, GetBaseImageIndex(imageIndex)})
    for (const TNewObjectPicture &row : NewObjectPictures)
      if (row.Image == image)
        return row.Picture;
  return -1;
}

int NewObjectImageToObjectType(int pictureIndex) {
  for (const TNewObjectPicture &row : NewObjectPictures)
    if (row.Picture == pictureIndex)
      return row.ObjectType;
  return -1;
}

int ObjectTypeToNewObjectImage(int objectType) {
  return ImageIndexToNewObjectImage(GetObjectTypeImageIndex(objectType));
}

int NewObjectImageCount() {
  return static_cast<int>(std::size(NewObjectPictures));
}

// --- Single instance -----------------------------------------------------------

namespace {

constexpr int ConnectTimeoutMs = 1000;
constexpr int ReplyTimeoutMs = 5000;
// The line feed marks the end of the request, so the receiver can tell a complete message from one
// that has arrived in part.
const QByteArray ActivateRequest = QByteArrayLiteral("activate\n");

std::function<void()> GActivatedHook;
std::function<void(const QString &)> GMessageHook;
// Clears itself when the server is destroyed along with the application object, so a later release
// finds null and not a dangling pointer.
QPointer<QLocalServer> GServer;

// The first instance comes forward: minimized windows are restored, the
// active dialog (else the first visible window) is raised and activated.
void BringForward() {
  QWidget *first = nullptr;
  for (QWidget *w : QApplication::topLevelWidgets()) {
    if (!w->isWindow() || !w->isVisible())
      continue;
    if (w->isMinimized())
      w->showNormal();
    if (!first)
      first = w;
  }
  // An active dialog is preferred because it blocks input to the windows behind it.
  QWidget *popup = QApplication::activeModalWidget();
  QWidget *target = popup && popup->isVisible() && popup->isEnabled() ? popup : first;
  if (target) {
    target->raise();
    target->activateWindow();
  }
  if (GActivatedHook)
    GActivatedHook();
}

void Answer(QLocalSocket *socket) {
  // Called on connecting and on each arrival of data; until a whole line is there it just waits
  // for the next call.
  if (!socket->canReadLine())
    return;
  const QByteArray request = socket->readLine(ActivateRequest.size() + 1);
  // One request per connection: further data must not start a second answer.
  QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
  if (request == ActivateRequest) {
    // The reply is sent before the windows are raised, so the other process need not wait for
    // that.
    socket->write(QByteArray::number(ApplicationHandle()) + '\n');
    socket->flush();
    BringForward();
  }
  socket->disconnectFromServer();
}

void AcceptConnections(QLocalServer *server) {
  while (QLocalSocket *socket = server->nextPendingConnection()) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!IsSameUserPeer(*socket)) {
      socket->abort();
      continue;
    }
    // One byte more than the request is all the socket will buffer, so a peer cannot pile up data.
    socket->setReadBufferSize(ActivateRequest.size() + 1);
    // Drops a peer that is still connected after the time limit. The socket is the timer's
    // context, so nothing fires once it has been deleted.
    QTimer::singleShot(ReplyTimeoutMs, socket, [socket] { socket->abort(); });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] { Answer(socket); });
    // Data may have arrived before readyRead was connected, and no further signal would announce
    // it.
    Answer(socket);
  }
}

enum TListenResult { lrListening, lrNameInUse, lrFailed };

TListenResult Listen(const QString &path) {
  // No socket options: with them the socket is made elsewhere and renamed
  // onto the name, silently taking it from a running instance. The folder
  // is the user's only, and every peer's user is checked.
  auto *server = new QLocalServer(qApp);
  if (!server->listen(path)) {
    // The error is read before the server is deleted. A name in use is worth a second look by the
    // caller; other failures are final.
    const bool inUse = server->serverError() == QAbstractSocket::AddressInUseError;
    delete server;
    return inUse ? lrNameInUse : lrFailed;
  }
  QObject::connect(server, &QLocalServer::newConnection, server,
                   [server] { AcceptConnections(server); });
  GServer = server;
  return lrListening;
}

void ShowGuardError() {
  const QString text = QStringLiteral("Error creation of share memory area!");
  if (GMessageHook)
    GMessageHook(text);
  else
    ShowMessageEx(text);
}

} // namespace

TInstanceHandle ApplicationHandle() {
  // The process id serves as the handle, so it has a meaning in the other instance too.
  return QCoreApplication::applicationPid();
}

void SetInstanceActivatedHook(std::function<void()> hook) {
  GActivatedHook = std::move(hook);
}

void SetSingleInstanceMessageHook(std::function<void(const QString &)> hook) {
  GMessageHook = std::move(hook);
}

// Claims the name for this process or turns to the instance that holds it. Returns the own handle
// when the claim succeeds, and the other instance's handle when that one was activated and
// answered, or 0 without a readable answer. On errors a message appears and NilOnError chooses
// between 0 and the own handle.
TInstanceHandle SingleInstanceGuard(const QString &MappingName, bool RestorePrevious,
                                    bool NilOnError) {
  const TInstanceHandle own = ApplicationHandle();
  // A guard held from an earlier call is let go first, or this process would find its own socket
  // and take itself for another instance.
  ReleaseSingleInstanceGuard();
  QString path;
  try {
    path = InstanceChannelFolder() + QLatin1Char('/') + MappingName;
  } catch (const std::exception &) {
    ShowGuardError();
    return NilOnError ? 0 : own;
  }
  // Twice at most: a socket left by an instance that ended is removed and
  // taken over.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const TListenResult listen = Listen(path);
    if (listen == lrListening)
      return own;
    if (listen == lrFailed)
      break;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(ConnectTimeoutMs)) {
      // Refused or not found means the socket file has no listener behind it. Other errors, such
      // as a timeout, may come from a live instance, so its socket is not removed.
      if (socket.error() != QLocalSocket::ConnectionRefusedError &&
          socket.error() != QLocalSocket::ServerNotFoundError)
        break;
      if (!QLocalServer::removeServer(path) || QFileInfo::exists(path))
        break;
      continue;
    }
    if (!IsSameUserPeer(socket))
      break;
    // The running instance is left as it is, and the own handle is returned although the name is
    // not held here.
    if (!RestorePrevious)
      return own;
    socket.write(ActivateRequest);
    socket.flush();
    const QDeadlineTimer deadline(ReplyTimeoutMs);
    // A wait may end with only part of the line received, so it is repeated until the line is
    // complete, the peer closes or 5 seconds are over.
    while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState &&
           !deadline.hasExpired())
      socket.waitForReadyRead(int(deadline.remainingTime()));
    bool ok = false;
    const TInstanceHandle first = socket.readLine(32).trimmed().toLongLong(&ok);
    return ok ? first : 0;
  }
  ShowGuardError();
  return NilOnError ? 0 : own;
}

void ReleaseSingleInstanceGuard() {
  // Deleting the server resets the QPointer, so calling this again, or with no guard held, does
  // nothing.
  if (GServer) {
    GServer->close();
    delete GServer;
  }
}

// --- Bars, navigation bar, image combo boxes, tree lists and grids ------------

void SetActionLinksVisible(TBarItemLinks *links, QAction *action, bool visible) {
  if (!links || !action)
    return;
  // The same action may sit behind several links, so the loop goes on after a match. Links without
  // an item are skipped.
  for (int i = 0; i < links->Count(); ++i)
    if (TBarItemLink *link = links->Items(i); link->Item() && link->Item()->Action() == action)
      link->SetVisible(visible);
}

void SetPopupItemVisible(TBarPopupMenu *menu, TBarItem *item, bool visible) {
  // An item that is itself hidden is left alone; only the link in this menu is switched, so the
  // item stays visible elsewhere.
  if (!menu || !item || !item->Visible())
    return;
  const int index = menu->ItemLinks()->IndexOfItem(item);
  if (index >= 0)
    menu->ItemLinks()->Items(index)->SetVisible(visible);
}

int IndexOfTaggedLink(TBarItemLinks *links) {
  if (!links)
    return 0;
  for (int i = 0; i < links->Count(); ++i)
    if (GetTag(links->Items(i)->Item()) == 10000)
      return i;
  // Having no tagged link gives 0 as well, so the result cannot be told apart from a match on the
  // first link.
  return 0;
}

// A group shows when at least one of its items is visible; one without links is hidden.
void UpdateNavBarGroupVisible(TNavBarGroup *group) {
  if (!group)
    return;
  bool visible = false;
  for (int i = 0; i < group->LinkCount() && !visible; ++i)
    visible = group->Links(i)->Item() && group->Links(i)->Item()->Visible();
  group->SetVisible(visible);
}

void FillImageComboBox(TAdvancedImageComboBox *box, const TStrings *strings, int imageIndex,
                       bool useObjectsAsImages, bool clearFirst, bool useObjectsAsValues) {
  if (!box)
    return;
  // Signals are blocked for the whole refill, so handlers do not see the intermediate selections
  // and are not told of the final one either.
  const QSignalBlocker silent(box);
  box->setUpdatesEnabled(false);
  // Read before the box is cleared. The selection is restored by position, not by text, and falls
  // back to the first entry when the position no longer exists.
  const int selected = box->currentIndex();
  if (clearFirst)
    box->clear();
  // Plain values continue from the entries already present: appending two strings to a box of
  // three gives them the values 3 and 4.
  const int start = box->count();
  if (strings) {
    for (int i = 0; i < strings->Count(); ++i) {
      QObject *object = strings->Objects(i);
      // Objects carry image indexes as integers in the program's lists.
      const int image = useObjectsAsImages && !useObjectsAsValues
                            ? int(reinterpret_cast<quintptr>(object))
                            : imageIndex;
      QVariant value;
      // An entry without an object gets the integer 0 as its value, so reading it back as an
      // object yields null.
      if (useObjectsAsValues)
        value = object ? QVariant::fromValue(object) : QVariant(0);
      else
        value = start + i;
      box->AddItem({strings->Strings(i), image, value});
    }
    if (box->count() == 0)
      box->setCurrentIndex(-1);
    else
      box->setCurrentIndex(selected >= 0 && selected < box->count() ? selected : 0);
  }
  box->setUpdatesEnabled(true);
}

TManagerDatabase *GetSelectedComboDatabase(const TAdvancedImageComboBox *box) {
  if (!box || box->currentIndex() < 0)
    return nullptr;
  // The box keeps the registrations it was filled with; one unregistered
  // since is freed and no choice.
  return FindRegisteredDatabase(box->ItemValue(box->currentIndex()).value<QObject *>());
}

void FillHostsCombo(TAdvancedImageComboBox *box) {
  if (!box)
    return;
  TStringList choices;
  for (const THostChoice &choice : HostChoices())
    choices.AddObject(choice.Caption, choice.Host);
  // Each host is stored as its entry's value, which is what GetSelectedComboHost reads back.
  FillImageComboBox(box, &choices, 11, false, true, true);
}

TServObjHost *GetSelectedComboHost(const TAdvancedImageComboBox *box) {
  if (!box || box->currentIndex() < 0)
    return nullptr;
  // Looked up in the list before use: the item may outlive its host.
  return FindListedHost(box->ItemValue(box->currentIndex()).value<QObject *>());
}

int ImageComboIndexOfText(const TAdvancedImageComboBox *box, const QString &text,
                          bool caseSensitive) {
  if (!box)
    return -1;
  for (int i = 0; i < box->count(); ++i)
    if (box->itemText(i).compare(text, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) ==
        0)
      return i;
  return -1;
}

int ImageComboIndexOfValue(const TAdvancedImageComboBox *box, int value) {
  if (!box)
    return -1;
  for (int i = 0; i < box->count(); ++i) {
    const QVariant v = box->ItemValue(i);
    bool ok = false;
    // Entries that hold objects are passed over. Only positive numbers can match, so looking for 0
    // or less always gives -1.
    const qlonglong number = v.typeId() == QMetaType::QObjectStar ? 0 : v.toLongLong(&ok);
    if (ok && number > 0 && number == value)
      return i;
  }
  return -1;
}

bool IsControlShowing(const QWidget *control) {
  return control && control->isVisible() && control->isEnabled() && control->window() &&
         control->window()->isWindow();
}

void SetControlsEnabled(QWidget *container, bool enabled) {
  if (!container)
    return;
  // The search covers all levels below the container, and widgets without a name keep their state.
  for (QWidget *child : container->findChildren<QWidget *>()) {
    const QString name = child->objectName();
    // The widgets' own inner parts are named by the toolkit.
    if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
      child->setEnabled(enabled);
  }
}

void SetTreeListEnabled(TTreeList *tree, bool enabled, bool) {
  if (tree)
    tree->setEnabled(enabled);
}

void MoveTreeListNode(TTreeList *tree, TTreeListNode *node, TTreeListNode *target) {
  if (!tree || !node || !target || node == target)
    return;
  // The update's end resets the view, which closes an open editor unsaved.
  tree->BeginUpdate();
  node->MoveTo(target, tlamInsert);
  tree->EndUpdate();
}

bool IsTreeListHitAtNode(const TTreeList *tree) {
  return tree && tree->IsHitAtNode();
}

bool IsGridHitAtCell(const QAbstractItemView *view) {
  // The cursor is mapped to the viewport because indexAt expects its coordinates; those of the
  // view itself would be off by headers and frame.
  return view && view->indexAt(view->viewport()->mapFromGlobal(QCursor::pos())).isValid();
}

int GetTreeListMaxLevel(const TTreeList *tree) {
  int level = 0;
  if (!tree)
    return level;
  for (TTreeListNode *node = tree->Root()->GetFirstChild(); node; node = node->GetNext())
    level = std::max(level, node->Level());
  return level;
}

// Resolves a title whose names may themselves contain " on ". The usual reading is kept if the
// server finds the object or if there is only one place to split.
std::unique_ptr<TExplorerObject> ExplorerObjectOfTitle(TManagerDatabase *database, int image,
                                                       const QString &title) {
  std::unique_ptr<TExplorerObject> object =
      TExplorerObject::MakeByDisplayName(database, image, title);
  TBaseServer *server = GetServerKind();
  const QString on = QStringLiteral(" on ");
  if (!server || !database || !server->IsSubObject(image) || title.count(on) < 2 ||
      server->FindObject(object.get(), database))
    return object;
  const int type = ImageIndexToObjectType(image);
  // Tries each split from left to right: x on y on z is read as x on table y on z, then as x on y
  // on table z. The first that exists wins; if none does, the usual reading is returned.
  for (int at = int(title.indexOf(on)); at > 0; at = int(title.indexOf(on, at + 1))) {
    const QString part = title.left(at), table = title.mid(at + on.size());
    if (server->GetItemByQDOType(type, database, part, table, object->NameSpace(),
                                 object->GetParentNameSpace()))
      return TExplorerObject::MakeWithInit(database, image, part, table, object->NameSpace(),
                                           object->GetParentNameSpace(), QString(),
                                           object->ParentObjType());
  }
  return object;
}

TTreeListNode *FindObjectNodeInCombo(TcxCustomTreeListComboBox *combo, TMetaDatabase *database,
                                     const QString &displayName, int imageIndex) {
  if (!combo)
    return nullptr;
  QString name = displayName;
  QString nameSpace;
  bool inNameSpace = false;
  // The display name is split into name and name space, since the tree shows the name space as the
  // parent node. Without a server kind the whole display name is compared.
  if (TBaseServer *server = GetServerKind()) {
    const auto object = TExplorerObject::MakeByDisplayName(database, imageIndex, displayName);
    name = object->DisplayNameWONameSpace();
    nameSpace = object->NameSpace();
    inNameSpace = database && server->IsInNameSpace(database, imageIndex, false);
  }
  const TTreeList *tree = combo->PopupTreeList();
  const int deepest = inNameSpace ? GetTreeListMaxLevel(tree) : 0;
  for (TTreeListNode *node = tree->Root()->GetFirstChild(); node; node = node->GetNext()) {
    if (node->Text() != name)
      continue;
    if (!inNameSpace)
      return node;
    // Objects sit at the deepest level, so a name space node bearing the same text is not taken
    // for one. The parent tells equal names in different name spaces apart.
    if (node->Level() == deepest && node->Parent() && node->Parent()->Text() == nameSpace)
      return node;
  }
  return nullptr;
}

namespace {

// Copies a tree of actions into bar items, recursing for submenus. The numbering of action groups
// lasts as long as the converter, so one converter has to handle the whole menu.
class TMenuConverter {
public:
  explicit TMenuConverter(TBarManager *manager) : FManager(manager) {}

  void Convert(const QList<QAction *> &actions, TBarItemLinks *links, int category, bool topLevel) {
    bool beginGroup = false;
    for (QAction *action : actions) {
      if (action->isSeparator()) {
        // A separator creates no item; it marks the next link as the start of a group. Several in
        // a row therefore count as one, and a trailing one has no effect.
        beginGroup = true;
        continue;
      }
      TBarItem *item = nullptr;
      if (QMenu *sub = action->menu()) {
        int subCategory = category;
        // Only menus at the top level get a category, named after their caption without the
        // ampersand. Everything below inherits it.
        if (topLevel) {
          const QString name = QString(action->text()).remove(QLatin1Char('&'));
          subCategory = FManager->IndexOfCategory(name);
          if (subCategory < 0)
            subCategory = FManager->AddCategory(name);
        }
        TBarSubItem *subItem = FManager->CreateSubItem(QStringLiteral("bb") + action->objectName(),
                                                       action->text(), subCategory);
        subItem->SetEnabled(action->isEnabled());
        subItem->SetHint(action->toolTip());
        Convert(sub->actions(), subItem->ItemLinks(), subCategory, false);
        item = subItem;
      } else {
        item = ButtonOf(action, category);
      }
      links->Add(item, beginGroup);
      beginGroup = false;
    }
  }

private:
  TBarItem *ButtonOf(QAction *action, int category) {
    // An action found in more than one menu shares a single button, so its state is kept in one
    // place.
    for (int i = 0; i < FManager->ItemCount(); ++i)
      if (FManager->Items(i)->Kind() == TBarItem::bikButton &&
          FManager->Items(i)->Action() == action)
        return FManager->Items(i);
    TBarButton *button = FManager->CreateActionButton(action, category);
    button->setObjectName(QStringLiteral("bb") + action->objectName());
    SetTag(button, GetTag(action));
    if (action->isCheckable()) {
      button->SetButtonStyle(TBarButton::bsChecked);
      if (QActionGroup *group = action->actionGroup(); group && group->isExclusive()) {
        // Exclusive groups are numbered from 1 in the order they are met, and buttons with the
        // same number exclude each other. Checkable actions outside such a group get no number.
        if (!FGroups.contains(group))
          FGroups.insert(group, static_cast<int>(FGroups.size()) + 1);
        button->SetGroupIndex(FGroups.value(group));
      }
      button->SetDown(action->isChecked());
    }
    return button;
  }

  TBarManager *FManager;
  QHash<QActionGroup *, int> FGroups;
};

} // namespace

void ConvertMainMenuToBar(QWidget *menu, TBarManager *manager) {
  if (!menu || !manager)
    return;
  TBar *mainMenu = nullptr;
  // An existing main menu bar is reused and a new one is added only when none is marked as such;
  // the Menus category is treated the same way.
  for (int i = 0; i < manager->BarCount() && !mainMenu; ++i)
    if (manager->Bars(i)->IsMainMenu())
      mainMenu = manager->Bars(i);
  manager->BeginUpdate();
  if (!mainMenu) {
    mainMenu = manager->AddBar(QStringLiteral("MainMenu"), QStringLiteral("Main Menu"), dsTop);
    mainMenu->SetIsMainMenu(true);
    mainMenu->SetVisible(true);
  }
  int category = manager->IndexOfCategory(QStringLiteral("Menus"));
  if (category < 0)
    category = manager->AddCategory(QStringLiteral("Menus"));
  TMenuConverter(manager).Convert(menu->actions(), mainMenu->ItemLinks(), category, true);
  manager->EndUpdate();
}

void CheckActivePage(TPageControl *pages, bool setDefault) {
  if (!pages)
    return;
  TTabSheet *active = pages->ActivePage();
  // A visible active page is kept unless the default is asked for. Otherwise the first page with a
  // visible tab is chosen, and with none the active page stays as it is.
  if (!setDefault && active && active->TabVisible())
    return;
  for (int i = 0; i < pages->PageCount(); ++i)
    if (pages->Pages(i)->TabVisible()) {
      pages->SetActivePageIndex(i);
      return;
    }
}
