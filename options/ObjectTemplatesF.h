#pragma once

#include "options/BaseObjectTemplatesF.h"

class QLineEdit;
class TMyTemplates;
class TPageControl;

// The object templates of this program: the base pages, the pages of the
// MySQL object kinds, and the foreign-key and trigger templates with the
// texts their tags stand for.
class TfmObjectTemplates : public TfmBaseObjectTemplates {
  Q_OBJECT
public:
  // The categories are the object kinds' numbers.
  enum {
    tcViews = 12,
    tcProcedures = 20,
    tcFunctions = 39,
    tcTablespaces = 48,
    tcEvents = 55,
    tcLogFileGroups = 56,
    tcFederatedServers = 57
  };

  explicit TfmObjectTemplates(QWidget *owner = nullptr);

  TBaseTemplates *CreateTmpTemplates() override;
  TMyTemplates *MyTmpSettings() const;
  void LoadTemplatePages() override;
  void SaveTemplatePages() override;
  void ResetCustomCategory(int category) override;

  TPageControl *pcSubObjects() const { return FpcSubObjects; }

protected:
  void CreatePages() override;

private:
  TPageControl *FpcSubObjects = nullptr;
};
