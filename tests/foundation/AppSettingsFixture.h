/*
 * Supplies a settings root for tests: a storable object that creates four option groups, publishes
 * them as properties and keeps the same four objects throughout. Reading a property gives the live
 * group, while writing one hands the value to that group's Assign.
 */
#pragma once

#include "foundation/core/AppSettingsClasses.h"
#include "foundation/storage/StoringPersistent.h"

// A settings root holding the option groups as its published objects, as
// the application settings tree does.
class TTestAppSettingsRoot : public TRegStoringPersistent {
  Q_OBJECT
  Q_PROPERTY(TAppFonts *Fonts READ Fonts WRITE SetFonts)
  Q_PROPERTY(TAppLocalization *Localization READ Localization WRITE SetLocalization)
  Q_PROPERTY(TExternalTools *Tools READ Tools WRITE SetTools)
  Q_PROPERTY(TPluginTools *Plugins READ Plugins WRITE SetPlugins)
public:
  // The groups are built with this root as parent, and the pointers are set nowhere else.
  explicit TTestAppSettingsRoot(QObject *parent = nullptr)
      : TRegStoringPersistent(parent), FFonts(new TAppFonts(this)),
        FLocalization(new TAppLocalization(this)), FTools(new TExternalTools(this)),
        FPlugins(new TPluginTools(this)) {}

  TAppFonts *Fonts() const { return FFonts; }
  // Assigns into the existing group instead of taking the pointer, so results of Fonts() fetched
  // earlier stay valid.
  void SetFonts(TAppFonts *Value) { FFonts->Assign(Value); }
  TAppLocalization *Localization() const { return FLocalization; }
  void SetLocalization(TAppLocalization *Value) { FLocalization->Assign(Value); }
  TExternalTools *Tools() const { return FTools; }
  void SetTools(TExternalTools *Value) { FTools->Assign(Value); }
  TPluginTools *Plugins() const { return FPlugins; }
  void SetPlugins(TPluginTools *Value) { FPlugins->Assign(Value); }

private:
  TAppFonts *FFonts;
  TAppLocalization *FLocalization;
  TExternalTools *FTools;
  TPluginTools *FPlugins;
};
