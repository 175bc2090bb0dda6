#pragma once

#include "editorcore/EditorOptions.h"

#include "tests/support/SettingsTestSupport.h"

#include "foundation/storage/RegistryStorage.h"

#include <gtest/gtest.h>

// Each editor settings test has a registry store of its own and the
// program's application key path.
class EditorSettingsTest : public ::testing::Test {
protected:
  void SetUp() override { EnsureTestAppConsts(); }

  static QString Editor2Key() {
    return QStringLiteral("Software\\Vantix\\Tessaly\\Preferences\\Editor2");
  }

  static void Save(TEditorProperties &Editor) {
    TRegistryStorage storage;
    storage.SetKeyPath(Editor2Key());
    storage.SetSource(&Editor);
    storage.Save();
  }

  static void Load(TEditorProperties &Editor) {
    TRegistryStorage storage;
    storage.SetKeyPath(Editor2Key());
    storage.SetSource(&Editor);
    storage.Load();
  }

  // The object kinds a server kind offers to completion, then the keyword and
  // function styles, as the application settings fill them.
  static void FillCompletionStyles(TEditorCodeCompletionStyles *Styles) {
    Styles->Clear();
    const std::pair<const char *, int> kinds[] = {
        {"Tables", 2},     {"UDFs", 3},           {"Procedures", 26},
        {"Functions", 27}, {"Views", 28},         {"Triggers", 60},
        {"Events", 137},   {"SQL keywords", 200}, {"SQL functions", 202}};
    for (const auto &[name, image] : kinds) {
      TEditorCodeCompletionStyle *style = Styles->Add();
      style->SetName(QLatin1String(name));
      style->SetImageIndex(image);
    }
  }

  // A tree after Init with the completion styles of the test server kind.
  static void InitEditor(TEditorProperties &Editor) {
    Editor.Schemes()->OnInitCodeCompletionStyles = FillCompletionStyles;
    Editor.Init();
  }

  TRegistryFileScope FRegistry;
};
