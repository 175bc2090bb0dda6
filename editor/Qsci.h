#pragma once

// QScintilla's headers use Qt's keyword macros, which this program switches
// off; they get them back for the length of the includes.

#include <QObject>

#ifndef slots
#define slots Q_SLOTS
#define TESSALY_QSCI_SLOTS
#endif
#ifndef signals
#define signals Q_SIGNALS
#define TESSALY_QSCI_SIGNALS
#endif

#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexercustom.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qscimacro.h>
#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#ifdef TESSALY_QSCI_SLOTS
#undef slots
#undef TESSALY_QSCI_SLOTS
#endif
#ifdef TESSALY_QSCI_SIGNALS
#undef signals
#undef TESSALY_QSCI_SIGNALS
#endif
