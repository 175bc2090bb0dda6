/*
 * Stores an office font under one section of a settings file and reads it back, with both
 * functions using the same key names. The character set is neither written nor read.
 */
#include "exportlib/package/OfficeFont.h"

#include "exportlib/core/Outfeed4IniFiles.h"

void WriteOfficeFont(TQIniFile &ini, const QString &section, const TOfficeFont &font,
                     bool strikeOut) {
  ini.WriteString(section, QStringLiteral("FontName"), font.Name);
  ini.WriteInteger(section, QStringLiteral("FontSize"), font.Size);
  ini.WriteInteger(section, QStringLiteral("FontColor"), font.Color);
  ini.WriteBool(section, QStringLiteral("FontBold"), font.Bold());
  ini.WriteBool(section, QStringLiteral("FontItalic"), font.Italic());
  ini.WriteBool(section, QStringLiteral("FontUnderline"), font.Underline());
  if (strikeOut)
    ini.WriteBool(section, QStringLiteral("FontStrikeOut"), font.StrikeOut());
}

void ReadOfficeFont(TQIniFile &ini, const QString &section, TOfficeFont &font,
                    const TOfficeFont &defaults, bool strikeOut) {
  font.Name = ini.ReadString(section, QStringLiteral("FontName"), defaults.Name);
  font.Size = ini.ReadInteger(section, QStringLiteral("FontSize"), defaults.Size);
  font.Color = ini.ReadInteger(section, QStringLiteral("FontColor"), defaults.Color);
  // Cleared first because the loop sets only the flags it reads: without strikeOut, a strike-out
  // left in the font from before would otherwise survive.
  font.Style = {};
  const struct {
    const char *key;
    Graphics::TFontStyle flag;
  } flags[] = {{"FontBold", Graphics::fsBold},
               {"FontItalic", Graphics::fsItalic},
               {"FontUnderline", Graphics::fsUnderline},
               {"FontStrikeOut", Graphics::fsStrikeOut}};
  // The strike-out key is skipped unless the caller asks for it, matching WriteOfficeFont, which
  // leaves the key out in the same case.
  for (const auto &f : flags)
    if (strikeOut || f.flag != Graphics::fsStrikeOut)
      font.Style.setFlag(f.flag, ini.ReadBool(section, QString::fromLatin1(f.key), false));
}
