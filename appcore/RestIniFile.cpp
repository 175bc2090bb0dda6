/*
 * Shortens section listings by overriding TIniFile's reading. ReadSectionValues takes its names
 * from ReadSection, so the limit and the closing mark are decided in one place.
 */
#include "appcore/RestIniFile.h"

namespace {
constexpr int MaxListedKeys = 5;
const QString MoreKeysMark = QStringLiteral("...");
} // namespace

void TRestIniFile::ReadSection(const QString &Section, TStrings *Strings) {
  Strings->Clear();
  TStringList all;
  TIniFile::ReadSection(Section, &all);
  for (int i = 0; i < all.Count() && i < MaxListedKeys; ++i)
    Strings->Add(all.Strings(i));
  if (Strings->Count() == MaxListedKeys)
    Strings->Add(MoreKeysMark);
}

void TRestIniFile::ReadSectionValues(const QString &Section, TStrings *Strings) {
  TStringList names;
  ReadSection(Section, &names);
  Strings->Clear();
  for (int i = 0; i < names.Count(); ++i) {
    const QString name = names.Strings(i);
    // Only a mark in last place is copied bare; elsewhere the same text counts as a key.
    if (name == MoreKeysMark && i == names.Count() - 1)
      Strings->Add(name);
    else
      Strings->Add(name + QLatin1Char('=') + ReadString(Section, name, QString()));
  }
}
