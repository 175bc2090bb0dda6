#pragma once

#include "platform/rtl/IniFiles.h"

// An INI reader for hints: a section lists at most its first five key names,
// followed by "..." once five were listed, so that a hint of a service
// template stays short however many tables the template holds.
class TRestIniFile : public TIniFile {
public:
  using TIniFile::TIniFile;

  // The first five key names of the section, then "..." when five were added.
  void ReadSection(const QString &Section, TStrings *Strings) override;
  // The names of ReadSection as "name=value" lines; the "..." line stays.
  void ReadSectionValues(const QString &Section, TStrings *Strings) override;
};
