#pragma once

// "Input Parameters": the values of the parameters of an SQL text, typed
// into the shared input-parameters frame before the text runs.

#include "shell/DialogF.h"

class TInputParamsFrame;
class TParams;

class TfmInputParams : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmInputParams(QWidget *Owner = nullptr);

  TInputParamsFrame *frmParams() const { return FfrmParams; }
  // The list the frame shows and fills (not owned); builds the rows.
  void SetParams(TParams *Params);

  void done(int Result) override;

protected:
  void wheelEvent(QWheelEvent *Event) override;

private:
  TInputParamsFrame *FfrmParams;
};

// True at once for an empty list; otherwise the dialog over the list, true
// when it closed with OK (the values are then in the list).
bool ShowQueryParamsDialog(TParams &Params);
