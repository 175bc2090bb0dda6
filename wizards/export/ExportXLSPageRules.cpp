/*
 * Decisions and ini file transfers that keep no state between calls. Pattern and background are
 * settled as a pair, each function answering the new value of one from the choice just made for
 * the other. The two style file functions agree on the section prefix below, so changing it makes
 * style files saved earlier unreadable.
 */
#include "wizards/export/ExportXLSPageRules.h"

#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/xls/Outfeed4XLS.h"

#include <QFileInfo>

#include <memory>

using namespace Outfeed4Xls;

namespace {
const QString kStylePrefix = QStringLiteral("XLS_STYLE_");
}

int XLSPatternAfterBackground(int background, int pattern) {
  // A pattern already chosen stays, whatever the colour; only ptNone gives way to ptSolid.
  return background != clrWhite && pattern == ptNone ? int(ptSolid) : pattern;
}

int XLSBackgroundAfterPattern(int pattern, int background) {
  return pattern == ptNone ? int(clrWhite) : background;
}

void SaveXLSStyleFile(const QString &fileName, const TxlsFormats *styles) {
  std::unique_ptr<TQIniFile> ini = TQIniFile::CreateWritingVersion(fileName, 1);
  // Without this, saving three styles over a file of five would leave sections 3 and 4 behind, and
  // the next load would bring them back.
  EraseAllIniSections(ini.get());
  for (int i = 0; i < styles->Count(); ++i)
    styles->Item(i)->SaveToIniFile(ini.get(), kStylePrefix + QString::number(i));
  ini->UpdateFile();
}

bool LoadXLSStyleFile(const QString &fileName, TxlsFormats *styles, QStringList &suffixes) {
  TQIniFile ini(fileName);
  QStringList sections;
  for (const QString &name : ini.ReadSections())
    if (name.left(kStylePrefix.size()).compare(kStylePrefix, Qt::CaseInsensitive) == 0)
      sections << name;
  suffixes.clear();
  if (sections.isEmpty())
    return false;
  // Cleared only once a matching section is known, so a wrong file does not cost the user the
  // current styles.
  styles->Clear();
  for (const QString &name : sections) {
    styles->Add()->LoadFromIniFile(&ini, name);
    // The suffix comes from the file, not the position: a lone "xls_style_7" becomes item 0 with
    // suffix "7".
    suffixes << name.mid(kStylePrefix.size());
  }
  return true;
}

int NextFreeItemNumber(const QStringList &captions, const std::function<QString(int)> &pattern) {
  // With numbers 1 and 3 taken the answer is 2. The pattern must give a different caption for each
  // number, or the loop may not end.
  int n = 1;
  while (captions.contains(pattern(n), Qt::CaseSensitive))
    ++n;
  return n;
}

bool XLSHyperlinkTargetToOpen(const QString &target, QUrl &url) {
  const QString text = target.trimmed();
  if (text.isEmpty())
    return false;
  const QUrl parsed = QUrl(text, QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  if (parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
    if (parsed.host().isEmpty())
      return false;
    url = parsed;
    return true;
  }
  if (parsed.isValid() && scheme == QLatin1String("mailto") && !parsed.path().isEmpty()) {
    url = parsed;
    return true;
  }
  // Anything else must name a plain file that exists: "file:" addresses and
  // paths. A program, a script or a desktop entry would run, so they stay.
  QString path = text;
  // A one-letter scheme is a drive letter, as in "C:/a.txt", and goes on as a path; longer unknown
  // schemes are refused.
  if (scheme == QLatin1String("file"))
    path = parsed.toLocalFile();
  else if (!scheme.isEmpty() && scheme.size() > 1)
    return false;
  const QFileInfo info(path);
  if (!info.isAbsolute() || !info.exists() || !info.isFile() || info.isExecutable())
    return false;
  if (info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
    return false;
  url = QUrl::fromLocalFile(info.absoluteFilePath());
  return true;
}

int XLSNumberFromText(const QString &text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  // "12a" and numbers beyond the int range also give 0.
  return ok ? value : 0;
}
