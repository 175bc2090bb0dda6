// Saving and loading the settings of the export component and its branches.

#include "exportlib/core/Outfeed4.h"

void TOutfeed4::SaveProperties(TQIniFile *) {}
void TOutfeed4::LoadProperties(TQIniFile *) {}
void TOutfeed4Text::SaveProperties(TQIniFile *iniFile) {
  TOutfeed4::SaveProperties(iniFile);
}
void TOutfeed4Text::LoadProperties(TQIniFile *iniFile) {
  TOutfeed4::LoadProperties(iniFile);
}
void TOutfeed4AdvancedText::SaveProperties(TQIniFile *iniFile) {
  TOutfeed4Text::SaveProperties(iniFile);
}
void TOutfeed4AdvancedText::LoadProperties(TQIniFile *iniFile) {
  TOutfeed4Text::LoadProperties(iniFile);
}
void TOutfeed4FormatText::SaveProperties(TQIniFile *iniFile) {
  TOutfeed4AdvancedText::SaveProperties(iniFile);
}
void TOutfeed4FormatText::LoadProperties(TQIniFile *iniFile) {
  TOutfeed4AdvancedText::LoadProperties(iniFile);
}
void TOutfeed4FormatTextSQL::SaveProperties(TQIniFile *iniFile) {
  TOutfeed4AdvancedText::SaveProperties(iniFile);
}
void TOutfeed4FormatTextSQL::LoadProperties(TQIniFile *iniFile) {
  TOutfeed4AdvancedText::LoadProperties(iniFile);
}
void TOutfeed4::SavePropertiesToFile(const QString &) {}
void TOutfeed4::SavePropertiesToStream(TStream *) {}
void TOutfeed4::LoadPropertiesFromFile(const QString &) {}
void TOutfeed4::LoadPropertiesFromStream(TStream *) {}
