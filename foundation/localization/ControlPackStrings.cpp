/*
 * Keeps a fixed table of control texts and, beside it, a lock-guarded hash of the replacements now
 * in force, keyed by resource name. LocalizeDevExpressStrings walks the table, asks the message
 * lookup for each row's key and stores the answer in the hash. Readers go through
 * ResourceStringText, which falls back to a text the caller supplies; ControlPackText and the
 * toolkit button translator build on that read and use the table row to settle what happens
 * without a proper translation. Until something has been registered the hash is empty, so early
 * reads give the fallback texts.
 */
#include "foundation/localization/ControlPackStrings.h"

#include "foundation/localization/VantixCommonFunx.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QReadWriteLock>
#include <QTranslator>

namespace {
// One lock guards the hash that table() returns: writers take it exclusively, ResourceStringText
// takes it shared, so lookups can run side by side. It is not recursive (the QReadWriteLock
// default), so code that holds it must not call a function below that takes it again, or the
// thread can block on itself.
QReadWriteLock &tableLock() {
  static QReadWriteLock lock;
  return lock;
}
// Hands out the hash without locking, so the caller must already hold tableLock(), for reading to
// look up and for writing to change it. An iterator or reference into the hash must not be used
// after the lock is released, because a later insert can move the entries.
QHash<QString, QString> &table() {
  static QHash<QString, QString> t;
  return t;
}

// The key goes to the lookup exactly as written, so the trailing blank of "sSBarDELETE " and the
// tail of "sSBarTOOLBARS&ars:" belong to what is searched for. A resource name used twice keeps
// one replacement, the later row's, which is why differing rows need their own names and the two
// "blank" rows must stay identical. The strings are read with fromLatin1, so a character outside
// Latin-1 would come out garbled. Placeholders such as '%s' are stored as they are; nothing here
// fills them in.
const TControlPackString Rows[] = {
    // Filter condition words of column filters and the filter builder.
    {"Filter.sFB_Blank", "sFB_Blank", "blank", nullptr},
    {"Filter.sCF_All", "sCF_All", "(All)", nullptr},
    {"Filter.sCF_Custom", "sCF_Custom", "(Custom...)", nullptr},
    {"Filter.sCF_Between", "sCF_Between", "between", nullptr},
    {"Filter.sCF_Equal", "sCF_Equal", "equals", nullptr},
    {"Filter.sCF_Greater", "sCF_Greater", "is greater than", nullptr},
    {"Filter.sCF_GreaterEqual", "sCF_GreaterEqual", "is greater than or equal to", nullptr},
    {"Filter.sCF_InList", "sCF_InList", "in", nullptr},
    {"Filter.sCF_NonBlanks", "sCF_NonBlanks", "is not blank", nullptr},
    {"Filter.sCF_Blanks", "sCF_Blanks", "is blank", nullptr},
    {"Filter.sCF_LastMonth", "sCF_LastMonth", "is last month", nullptr},
    {"Filter.sCF_LastWeek", "sCF_LastWeek", "is last week", nullptr},
    {"Filter.sCF_LastYear", "sCF_LastYear", "is last year", nullptr},
    {"Filter.sCF_Less", "sCF_Less", "is less than", nullptr},
    {"Filter.sCF_LessEqual", "sCF_LessEqual", "is less than or equal to", nullptr},
    {"Filter.sCF_Like", "sCF_Like", "like", nullptr},
    {"Filter.sCF_NextMonth", "sCF_NextMonth", "is next month", nullptr},
    {"Filter.sCF_NextWeek", "sCF_NextWeek", "is next week", nullptr},
    {"Filter.sCF_NextYear", "sCF_NextYear", "is next year", nullptr},
    {"Filter.sCF_NotBetween", "sCF_NotBetween", "not between", nullptr},
    {"Filter.sCF_NotEqual", "sCF_NotEqual", "does not equal", nullptr},
    {"Filter.sCF_NotInList", "sCF_NotInList", "not in", nullptr},
    {"Filter.sCF_NotLike", "sCF_NotLike", "not like", nullptr},
    {"Filter.sCF_ThisMonth", "sCF_ThisMonth", "is this month", nullptr},
    {"Filter.sCF_ThisWeek", "sCF_ThisWeek", "is this week", nullptr},
    {"Filter.sCF_ThisYear", "sCF_ThisYear", "is this year", nullptr},
    {"Filter.sCF_Tomorrow", "sCF_Tomorrow", "is tomorrow", nullptr},
    {"Filter.sCF_Today", "sCF_Today", "is today", nullptr},
    {"Filter.sCF_Yesterday", "sCF_Yesterday", "is yesterday", nullptr},
    {"Filter.sFB_And", "sFB_And", "and", nullptr},
    {"Filter.sFB_Or", "sFB_Or", "or", nullptr},
    // Applied a second time among the filter builder's words; same result.
    {"Filter.sFB_Blank", "sFB_Blank", "blank", nullptr},
    // The custom filter dialog and the filter builder.
    {"FilterDialog.sCF_Capt", "sCF_Capt", "Custom Filter", nullptr},
    {"FilterDialog.sCF_Lbl", "sCF_Lbl", "Show rows where:", nullptr},
    {"FilterDialog.sCF_Use", "sCF_Use", "Use", nullptr},
    {"FilterDialog.sCF_Info1", "sCF_Info1", "to represent any single character", nullptr},
    {"FilterDialog.sCF_Info2", "sCF_Info2", "to represent any series of characters", nullptr},
    {"FilterDialog.sCF_Invalid", "sCF_Invalid", "Invalid value", nullptr},
    {"FilterDialog.sFB_ApplyBtn", "sFB_ApplyBtn", "&Apply", nullptr},
    {"FilterDialog.sCF_OKBtn", "sCF_OKBtn", "OK", nullptr},
    {"FilterDialog.sCF_CancelBtn", "sCF_CancelBtn", "Cancel", nullptr},
    {"FilterDialog.sFB_OpenBtn", "sFB_OpenBtn", "&Open...", nullptr},
    {"FilterDialog.sFB_SaveBtn", "sFB_SaveBtn", "&Save As...", nullptr},
    {"FilterDialog.sFB_Capt", "sFB_Capt", "Filter builder", nullptr},
    {"FilterDialog.sFB_ODCapt", "sFB_ODCapt", "Open an existing filter", nullptr},
    {"FilterDialog.sFB_SDCapt", "sFB_SDCapt", "Save the active filter to file", nullptr},
    {"FilterDialog.sFB_AddCondition", "sFB_AddCondition", "Add &Condition", nullptr},
    {"FilterDialog.sFB_AddGroup", "sFB_AddGroup", "Add &Group", nullptr},
    {"FilterDialog.sFB_ClearAll", "sFB_ClearAll", "Clear &All", nullptr},
    {"FilterDialog.sFB_Empty", "sFB_Empty", "<empty>", nullptr},
    {"FilterDialog.sFB_ErrorBuilding", "sFB_ErrorBuilding", "Can't build filter from source",
     nullptr},
    {"FilterDialog.sFB_AddNewCondition", "sFB_AddNewCondition",
     "press the button to add a new condition", nullptr},
    {"FilterDialog.sFB_AppliesTo", "sFB_AppliesTo", "applies to the following conditions", nullptr},
    {"FilterDialog.sFB_RemoveRow", "sFB_RemoveRow", "&Remove Row", nullptr},
    {"FilterDialog.sFB_Filter", "sFB_Filter", "Filter", nullptr},
    {"FilterDialog.sFB_Root", "sFB_Root", "<root>", nullptr},
    // The data grid.
    {"Grid.sFB_CustomizeBtn", "sFB_CustomizeBtn", "Customize...", nullptr},
    {"Grid.sFB_GridNoDataInfoText", "sFB_GridNoDataInfoText", "<No data to display>", nullptr},
    {"Grid.sTV_GroupPrompt", "sTV_GroupPrompt", "Drag a column header here to group by that column",
     nullptr},
    // The pop-up of the date edits.
    {"DatePopup.sC_DatePopupToday", "sC_DatePopupToday", "Today", nullptr},
    {"DatePopup.sC_DatePopupClear", "sC_DatePopupClear", "Clear", nullptr},
    {"DatePopup.sC_DatePopupNow", "sC_DatePopupNow", "Now", nullptr},
    // The navigation bar.
    {"NavBar.sShowMoreButtons", "sShowMoreButtons", "Show &More Buttons", nullptr},
    {"NavBar.sShowFewerButtons", "sShowFewerButtons", "Show &Fewer Buttons", nullptr},
    {"NavBar.sAddRemoveButtons", "sAddRemoveButtons", "&Add or Remove Buttons", nullptr},
    // Toolbars and menus: colour names, the value, date, tree and image choosers, the
    // customization dialog with its questions and messages, the toolbar button
    // pop-up menu and the options page.
    {"Bars.sCustomize", "sCustomize", "Customize...", "&Customize..."},
    {"Bars.sAddRemoveButtons", "sAddRemoveButtons", "&Add or Remove Buttons", nullptr},
    {"Bars.sSBarLOOKUPDIALOGCAPTION", "sSBarLOOKUPDIALOGCAPTION", "Select value", nullptr},
    {"Bars.sOK", "sOK", "OK", nullptr},
    {"Bars.sCancel", "sCancel", "Cancel", nullptr},
    {"Bars.sOK#2", "sOK", "OK", nullptr},
    {"Bars.sCancel#2", "sCancel", "Cancel", nullptr},
    {"Bars.sSBarCOLOR_STR_0", "sSBarCOLOR_STR_0", "Black", nullptr},
    {"Bars.sSBarCOLOR_STR_1", "sSBarCOLOR_STR_1", "Maroon", nullptr},
    {"Bars.sSBarCOLOR_STR_2", "sSBarCOLOR_STR_2", "Green", nullptr},
    {"Bars.sSBarCOLOR_STR_3", "sSBarCOLOR_STR_3", "Olive", nullptr},
    {"Bars.sSBarCOLOR_STR_4", "sSBarCOLOR_STR_4", "Navy", nullptr},
    {"Bars.sSBarCOLOR_STR_5", "sSBarCOLOR_STR_5", "Purple", nullptr},
    {"Bars.sSBarCOLOR_STR_6", "sSBarCOLOR_STR_6", "Teal", nullptr},
    {"Bars.sSBarCOLOR_STR_7", "sSBarCOLOR_STR_7", "Gray", nullptr},
    {"Bars.sSBarCOLOR_STR_8", "sSBarCOLOR_STR_8", "Silver", nullptr},
    {"Bars.sSBarCOLOR_STR_9", "sSBarCOLOR_STR_9", "Red", nullptr},
    {"Bars.sSBarCOLOR_STR_10", "sSBarCOLOR_STR_10", "Lime", nullptr},
    {"Bars.sSBarCOLOR_STR_11", "sSBarCOLOR_STR_11", "Yellow", nullptr},
    {"Bars.sSBarCOLOR_STR_12", "sSBarCOLOR_STR_12", "Blue", nullptr},
    {"Bars.sSBarCOLOR_STR_13", "sSBarCOLOR_STR_13", "Fuchsia", nullptr},
    {"Bars.sSBarCOLOR_STR_14", "sSBarCOLOR_STR_14", "Aqua", nullptr},
    {"Bars.sSBarCOLOR_STR_15", "sSBarCOLOR_STR_15", "White", nullptr},
    {"Bars.sSBarCOLORAUTOTEXT", "sSBarCOLORAUTOTEXT", "(automatic)", nullptr},
    {"Bars.sSBarCOLORCUSTOMTEXT", "sSBarCOLORCUSTOMTEXT", "(custom)", nullptr},
    {"Bars.sSBarDATETODAY", "sSBarDATETODAY", "Today", nullptr},
    {"Bars.sSBarDATECLEAR", "sSBarDATECLEAR", "Clear", nullptr},
    {"Bars.sSBarDATEDIALOGCAPTION", "sSBarDATEDIALOGCAPTION", "Select the date", nullptr},
    {"Bars.sSBarTREEVIEWDIALOGCAPTION", "sSBarTREEVIEWDIALOGCAPTION", "Select item", nullptr},
    {"Bars.sSBarIMAGEDIALOGCAPTION", "sSBarIMAGEDIALOGCAPTION", "Select item", nullptr},
    {"Bars.sSBarIMAGEINDEX", "sSBarIMAGEINDEX", "Image Index", nullptr},
    {"Bars.sSBarIMAGETEXT", "sSBarIMAGETEXT", "Text", nullptr},
    {"Bars.sSBarPLACEFORCONTROL", "sSBarPLACEFORCONTROL", "The place for the ", nullptr},
    {"Bars.sSBarCANTASSIGNCONTROL", "sSBarCANTASSIGNCONTROL",
     "You cannot assign the same control to more than one TdxBarControlContainerItem.",
     "You cannot assign the same control to more than one TdxBarControlContainerItem"},
    {"Bars.sSBarWANTTORESETTOOLBAR", "sSBarWANTTORESETTOOLBAR",
     "Are you sure you want to reset the changes made to the '%s' toolbar?", nullptr},
    {"Bars.sSBarWANTTORESETUSAGEDATA", "sSBarWANTTORESETUSAGEDATA",
     "This will delete the record of the commands you've used in this application and restore the "
     "default set of visible commands to the menus and toolbars. It will not undo any explicit "
     "customizations.   Are you sure you want to proceed?",
     nullptr},
    {"Bars.sSBarBARMANAGERBADOWNER", "sSBarBARMANAGERBADOWNER",
     "TdxBarManager should have as its Owner - TForm (TCustomForm)",
     "TdxBarManager should have TWinControl as its Owner"},
    {"Bars.sSBarNOBARMANAGERS", "sSBarNOBARMANAGERS", "There are no TdxBarManagers available",
     nullptr},
    {"Bars.sSBarWANTTODELETETOOLBAR", "sSBarWANTTODELETETOOLBAR",
     "Are you sure you want to delete the '%s' toolbar?", nullptr},
    {"Bars.sSBarWANTTODELETECATEGORY", "sSBarWANTTODELETECATEGORY",
     "Are you sure you want to delete the '%s' category?", nullptr},
    {"Bars.sSBarWANTTOCLEARCOMMANDS", "sSBarWANTTOCLEARCOMMANDS",
     "Are you sure you want to delete all commands in the '%s' category?", nullptr},
    {"Bars.sSBarCOMMANDNAMECANNOTBEBLANK", "sSBarCOMMANDNAMECANNOTBEBLANK",
     "A command name cannot be blank. Please enter a name.", nullptr},
    {"Bars.sSBarTOOLBAREXISTS", "sSBarTOOLBAREXISTS",
     "A toolbar named '%s' already exists. Type another name.", nullptr},
    {"Bars.sSBarRECURSIVEGROUPS", "sSBarRECURSIVEGROUPS", "You cannot create recursive groups",
     nullptr},
    {"Bars.sSBarDEFAULTCATEGORYNAME", "sSBarDEFAULTCATEGORYNAME", "Default", nullptr},
    {"Bars.sSBarCP_ADDSUBITEM", "sSBarCP_ADDSUBITEM", "Add &SubItem", nullptr},
    {"Bars.sSBarCP_ADDBUTTON", "sSBarCP_ADDBUTTON", "Add &Button", nullptr},
    {"Bars.sSBarCP_RESET", "sSBarCP_RESET", "&Reset", nullptr},
    {"Bars.sSBarCP_DELETE", "sSBarCP_DELETE", "&Delete", nullptr},
    {"Bars.sSBarCP_NAME", "sSBarCP_NAME", "&Name:", nullptr},
    {"Bars.sSBarCP_CAPTION", "sSBarCP_CAPTION", "&Caption:", nullptr},
    {"Bars.sSBarCP_DEFAULTSTYLE", "sSBarCP_DEFAULTSTYLE", "Defa&ult style", nullptr},
    {"Bars.sSBarCP_TEXTONLYALWAYS", "sSBarCP_TEXTONLYALWAYS", "&Text Only (Always)", nullptr},
    {"Bars.sSBarCP_TEXTONLYINMENUS", "sSBarCP_TEXTONLYINMENUS", "Text &Only (in Menus)", nullptr},
    {"Bars.sSBarCP_IMAGEANDTEXT", "sSBarCP_IMAGEANDTEXT", "Image &and Text", nullptr},
    {"Bars.sSBarCP_BEGINAGROUP", "sSBarCP_BEGINAGROUP", "Begin a &Group", nullptr},
    {"Bars.sSBarCP_VISIBLE", "sSBarCP_VISIBLE", "&Visible", nullptr},
    {"Bars.sSBarCP_MOSTRECENTLYUSED", "sSBarCP_MOSTRECENTLYUSED", "&Most recently used", nullptr},
    {"Bars.sSBarADDEX", "sSBarADDEX", "Add...", nullptr},
    {"Bars.sSBarRENAMEEX", "sSBarRENAMEEX", "Rename...", nullptr},
    {"Bars.sSBarDELETE", "sSBarDELETE ", "Delete", nullptr},
    {"Bars.sSBarCLEAR", "sSBarCLEAR", "Clear", nullptr},
    {"Bars.sSBarVISIBLE", "sSBarVISIBLE", "Visible", nullptr},
    {"Bars.sOK#3", "sOK", "OK", nullptr},
    {"Bars.sCancel#3", "sCancel", "Cancel", nullptr},
    {"Bars.sSBarSUBMENUEDITOR", "sSBarSUBMENUEDITOR", "SubMenu Editor...", nullptr},
    {"Bars.sSBarSUBMENUEDITORCAPTION", "sSBarSUBMENUEDITORCAPTION", "ExpressBars SubMenu Editor",
     nullptr},
    {"Bars.sSBarINSERTEX", "sSBarINSERTEX", "Insert...", nullptr},
    {"Bars.sSBarMOVEUP", "sSBarMOVEUP", "Move Up", nullptr},
    {"Bars.sSBarMOVEDOWN", "sSBarMOVEDOWN", "Move Down", nullptr},
    {"Bars.sSBarPOPUPMENUEDITOR", "sSBarPOPUPMENUEDITOR", "PopupMenu Editor...", nullptr},
    {"Bars.sSBarTABSHEET1", "sSBarTABSHEET1", " Toolbars ", nullptr},
    {"Bars.sSBarTABSHEET2", "sSBarTABSHEET2", " Commands ", nullptr},
    {"Bars.sSBarTABSHEET3", "sSBarTABSHEET3", " Options ", nullptr},
    {"Bars.sSBarTOOLBARS", "sSBarTOOLBARS&ars:", "Toolb&ars:", nullptr},
    {"Bars.sSBarTNEW", "sSBarTNEW", "&New...", nullptr},
    {"Bars.sSBarTRENAME", "sSBarTRENAME", "R&ename...", nullptr},
    {"Bars.sSBarTDELETE", "sSBarTDELETE", "&Delete", nullptr},
    {"Bars.sSBarTRESET", "sSBarTRESET", "&Reset...", nullptr},
    {"Bars.sSBarCLOSE", "sSBarCLOSE", "Close", nullptr},
    {"Bars.sSBarCAPTION", "sSBarCAPTION", "Customize", nullptr},
    {"Bars.sSBarCATEGORIES", "sSBarCATEGORIES", "Cate&gories:", nullptr},
    {"Bars.sSBarCOMMANDS", "sSBarCOMMANDS", "Comman&ds:", nullptr},
    {"Bars.sSBarDESCRIPTION", "sSBarDESCRIPTION", "Description  ", nullptr},
    {"Bars.sSBarMOREBUTTONS", "sSBarMOREBUTTONS", "More Buttons", nullptr},
    {"Bars.sSBarRESETTOOLBAR", "sSBarRESETTOOLBAR", "&Reset Toolbar", nullptr},
    {"Bars.sSBarEXPAND", "sSBarEXPAND", "Expand (Ctrl-Down)", nullptr},
    {"Bars.sSBarDRAGTOMAKEMENUFLOAT", "sSBarDRAGTOMAKEMENUFLOAT", "Drag to make this menu float",
     nullptr},
    {"Bars.sSBarTOOLBARNEWNAME", "sSBarTOOLBARNEWNAME", "Custom ", nullptr},
    {"Bars.sSBarCATEGORYADD", "sSBarCATEGORYADD", "Add Category", nullptr},
    {"Bars.sSBarCATEGORYINSERT", "sSBarCATEGORYINSERT", "Insert Category", nullptr},
    {"Bars.sSBarCATEGORYRENAME", "sSBarCATEGORYRENAME", "Rename Category", nullptr},
    {"Bars.sSBarTOOLBARADD", "sSBarTOOLBARADD", "Add Toolbar", nullptr},
    {"Bars.sSBarTOOLBARRENAME", "sSBarTOOLBARRENAME", "Rename Toolbar", nullptr},
    {"Bars.sSBarCATEGORYNAME", "sSBarCATEGORYNAME", "&Category name:", nullptr},
    {"Bars.sSBarTOOLBARNAME", "sSBarTOOLBARNAME", "&Toolbar name:", nullptr},
    {"Bars.sSBarCUSTOMIZINGFORM", "sSBarCUSTOMIZINGFORM", "Customization Form...", nullptr},
    {"Bars.sSBarMODIFY", "sSBarMODIFY", "... modify", nullptr},
    {"Bars.sSBarPERSMENUSANDTOOLBARS", "sSBarPERSMENUSANDTOOLBARS",
     "Personalized Menus and Toolbars  ", nullptr},
    {"Bars.sSBarMENUSSHOWRECENTITEMS", "sSBarMENUSSHOWRECENTITEMS",
     "Me&nus show recently used commands first", nullptr},
    {"Bars.sSBarSHOWFULLMENUSAFTERDELAY", "sSBarSHOWFULLMENUSAFTERDELAY",
     "Show f&ull menus after a short delay", nullptr},
    {"Bars.sSBarRESETUSAGEDATA", "sSBarRESETUSAGEDATA", "&Reset my usage data", nullptr},
    {"Bars.sSBarOTHEROPTIONS", "sSBarOTHEROPTIONS", "Other  ", nullptr},
    {"Bars.sSBarLARGEICONS", "sSBarLARGEICONS", "&Large icons", nullptr},
    {"Bars.sSBarHINTOPT1", "sSBarHINTOPT1", "Show Tool&Tips on toolbars", nullptr},
    {"Bars.sSBarHINTOPT2", "sSBarHINTOPT2", "Show s&hortcut keys in ToolTips", nullptr},
    {"Bars.sSBarMENUANIMATIONS", "sSBarMENUANIMATIONS", "&Menu animations:", nullptr},
    {"Bars.sSBarMENUANIM1", "sSBarMENUANIM1", "(None)", nullptr},
    {"Bars.sSBarMENUANIM2", "sSBarMENUANIM2", "Random", nullptr},
    {"Bars.sSBarMENUANIM3", "sSBarMENUANIM3", "Unfold", nullptr},
    {"Bars.sSBarMENUANIM4", "sSBarMENUANIM4", "Slide", nullptr},
    {"Bars.sSBarMENUANIM5", "sSBarMENUANIM5", "Fade", nullptr},
    // Message boxes: the button and box captions of the two message box kinds (our
    // message dialog shows the second kind and the box captions).
    {"MsgBox.sOK", "sOK", "OK", nullptr},
    {"MsgBox.sCancel", "sCancel", "Cancel", nullptr},
    {"MsgBox.sYes", "sYes", "Yes", "&Yes"},
    {"MsgBox.sNo", "sNo", "No", "&No"},
    {"MsgBox.sHelp", "sHelp", "&Help", nullptr},
    {"MsgBox.sClose", "sClose", "Close", "&Close"},
    {"MsgBox.sIgnore", "sIgnore", "&Ignore", nullptr},
    {"MsgBox.sRepeat", "sRepeat", "&Repeat", nullptr},
    {"MsgBox.sAbort", "sAbort", "&Abort", "A&bort"},
    {"MsgBox.sAll", "sAll", "&All", nullptr},
    {"SMsgDlgWarning", "sWarning", "Warning", nullptr},
    {"SMsgDlgError", "sError", "Error", nullptr},
    {"SMsgDlgInformation", "sInformation", "Information", nullptr},
    {"SMsgDlgConfirm", "sQuestion", "Question", nullptr},
    {"SMsgDlgYes", "sYes", "Yes", "&Yes"},
    {"SMsgDlgNo", "sNo", "No", "&No"},
    {"SMsgDlgOK", "sOK", "OK", nullptr},
    {"SMsgDlgCancel", "sCancel", "Cancel", nullptr},
    {"SMsgDlgHelp", "sHelp", "&Help", nullptr},
    {"SMsgDlgDetails", "sDetails", "Details", "&Details >>"},
    {"SMsgDlgHelpNone", "sHelpFileNotDefined", "Help file is not defined", nullptr},
    {"SMsgDlgHelpHelp", "sHelp", "&Help", "Help"},
    {"SMsgDlgAbort", "sAbort", "&Abort", "A&bort"},
    {"SMsgDlgRetry", "sRetry", "&Retry", "&Repeat"},
    {"SMsgDlgIgnore", "sSkip", "&Skip", "S&kip"},
    {"SMsgDlgAll", "sAll", "&All", nullptr},
    {"SMsgDlgNoToAll", "sNoForAll", "No &for all", nullptr},
    {"SMsgDlgYesToAll", "sYesForAll", "Yes &for all", "Yes for a&ll"},
};

// Resource name -> row, for the controls' own texts.
const QHash<QString, const TControlPackString *> &RowsByResource() {
  // Built on the first call and not changed afterwards, so reading it needs no lock, unlike the
  // replacement hash. The language lets one thread construct a local static while others wait for
  // it.
  static const QHash<QString, const TControlPackString *> map = [] {
    QHash<QString, const TControlPackString *> m;
    // The loop variable has to be a reference: the map keeps &row, which must be the address of
    // the array element that lives as long as the program. A copy would be gone after each pass.
    // For "Filter.sFB_Blank", which occurs twice, the second insert replaces the first pointer,
    // and both rows hold the same texts.
    for (const TControlPackString &row : Rows)
      m.insert(QString::fromLatin1(row.Resource), &row);
    return m;
  }();
  return map;
}
} // namespace

const QList<TControlPackString> &ControlPackStringTable() {
  // Copied once, in array order and with both "blank" rows; later calls return the same list. The
  // copies share the string literals of Rows but have other addresses than the rows in
  // RowsByResource, so rows must be matched by name and not by pointer.
  static const QList<TControlPackString> list(std::begin(Rows), std::end(Rows));
  return list;
}

// A name that is already registered gets the new text, which is how a language change takes effect
// without clearing the hash first. The name is not checked against the table: ResourceStringText
// finds the text of an unknown name too, while ControlPackText still answers empty for it.
void SetResourceStringReplacement(const QString &resourceName, const QString &text) {
  QWriteLocker locker(&tableLock());
  table().insert(resourceName, text);
}

// Lookups of this name give the caller's fallback again; a name that was not registered leaves the
// hash as it is. For a name of the table this lasts until the next LocalizeDevExpressStrings,
// which registers every row anew.
void RemoveResourceStringReplacement(const QString &resourceName) {
  QWriteLocker locker(&tableLock());
  table().remove(resourceName);
}

// Also drops replacements under names outside the table, which LocalizeDevExpressStrings does not
// bring back. Afterwards ControlPackText gives the controls' own texts, and an installed button
// translator finds no text and leaves the toolkit's buttons alone.
void ClearResourceStringReplacements() {
  QWriteLocker locker(&tableLock());
  table().clear();
}

// What counts is whether the name is registered, not what its text is: a name registered with an
// empty text gives that empty text and not the fallback.
QString ResourceStringText(const QString &resourceName, const QString &builtIn) {
  // Held until the function returns. The result is copied out of the hash entry before the locker
  // goes away, so a writer cannot replace or remove the entry during the copy.
  QReadLocker locker(&tableLock());
  // The hash is not const here, and find on a non-const QHash may detach its data, which would be
  // a write under a shared lock. constFind and constEnd only read.
  const auto it = table().constFind(resourceName);
  return it == table().constEnd() ? builtIn : *it;
}

// With nothing registered, "SMsgDlgYes" gives the control text "&Yes". Once
// LocalizeDevExpressStrings has run for a language without the key sYes, the built-in "Yes" is
// registered as the replacement, and the same call gives "Yes".
QString ControlPackText(const QString &resourceName) {
  // A missing name yields a null pointer, which must be caught before the row is read below. The
  // replacements are not consulted in that case.
  const TControlPackString *row = RowsByResource().value(resourceName);
  if (!row)
    return QString();
  // The control text comes first and the built-in text stands in where it is null: the fallback
  // for "Bars.sCustomize" is "&Customize...", the one for "Grid.sFB_CustomizeBtn" is
  // "Customize...".
  return ResourceStringText(
      resourceName, QString::fromLatin1(row->ControlText ? row->ControlText : row->BuiltIn));
}

namespace {

// The window toolkit's own buttons (of its message boxes, button boxes and
// file dialogs) read as the same buttons of the program's message dialog,
// Close and Ignore as those of the first message box kind; they keep their
// own texts while the language has none of its own for them.
class TToolkitButtonTranslator : public QTranslator {
public:
  using QTranslator::QTranslator;

  // No translation file is loaded, so the base class would report this translator as empty.
  // QCoreApplication::installTranslator returns false for an empty translator and does not send
  // the LanguageChange event.
  bool isEmpty() const override { return false; }

  // Goes from the toolkit's source text to a resource name and from there to the registered
  // replacement, read afresh on each call, so a language change needs no new translator. A null
  // string means "no translation here": Qt then asks the other installed translators and finally
  // uses the source text. The disambiguation and the plural count are ignored.
  QString translate(const char *context, const char *sourceText, const char *, int) const override {
    // Only these two contexts are answered. Without the test, a text such as "Close" from some
    // other context would be replaced as well.
    if (!context || !sourceText ||
        (qstrcmp(context, "QPlatformTheme") != 0 && qstrcmp(context, "QGnomeTheme") != 0))
      return QString();
    // Matching is exact, ampersand included: "&Yes" is found, "Yes" is not, and OK, Cancel and
    // Close are therefore listed in both spellings. "Ignore" goes to MsgBox.sIgnore because the
    // row SMsgDlgIgnore looks up the key sSkip and would put "Skip" on the button.
    static const QHash<QByteArray, const char *> resources = {
        {"OK", "SMsgDlgOK"},           {"&OK", "SMsgDlgOK"},
        {"Cancel", "SMsgDlgCancel"},   {"&Cancel", "SMsgDlgCancel"},
        {"&Yes", "SMsgDlgYes"},        {"&No", "SMsgDlgNo"},
        {"Help", "SMsgDlgHelp"},       {"Abort", "SMsgDlgAbort"},
        {"Retry", "SMsgDlgRetry"},     {"Yes to &All", "SMsgDlgYesToAll"},
        {"N&o to All", "SMsgDlgNoToAll"}, {"Close", "MsgBox.sClose"},
        {"&Close", "MsgBox.sClose"},   {"Ignore", "MsgBox.sIgnore"},
    };
    // The QByteArray makes the lookup compare the characters; a hash keyed by the bare pointer
    // would compare addresses. A text that is not listed gives null and is left to the toolkit.
    const char *resource = resources.value(QByteArray(sourceText));
    if (!resource)
      return QString();
    // The row is needed only for its built-in text. A resource name added to the list above
    // without a row in the table ends as "no translation", since the null row is tested first
    // below.
    const TControlPackString *row = RowsByResource().value(QString::fromLatin1(resource));
    // The fallback is a null string on purpose: before anything is registered, the result is then
    // already "no translation".
    const QString text = ResourceStringText(QString::fromLatin1(resource), QString());
    // A replacement equal to the built-in text counts as no translation of the language's own. For
    // "&OK" with the replacement "OK" the result is null and the button keeps "&OK" with its
    // accelerator; for "&Yes" with the replacement "Ja" the button reads "Ja".
    return !row || text == QLatin1String(row->BuiltIn) ? QString() : text;
  }
};

// Called at the end of every LocalizeDevExpressStrings but installs one translator per application
// object. It has to run in the application object's thread, because the translator becomes its
// child, and the pointer below has no lock of its own.
void InstallToolkitButtonTranslator() {
  // A QPointer turns null by itself when the application object deletes its child, so a later
  // application object in the same process gets a new translator instead of being skipped over a
  // dangling pointer.
  static QPointer<TToolkitButtonTranslator> translator;
  // Without an application object there is nothing to install into. The call then does nothing,
  // and the next LocalizeDevExpressStrings tries again.
  if (translator || !QCoreApplication::instance())
    return;
  // Stored before installing, because installTranslator sends LanguageChange at once; if a handler
  // comes back here, the pointer is already set and no second translator is made.
  translator = new TToolkitButtonTranslator(QCoreApplication::instance());
  // Qt asks the translator installed last first, so this one goes ahead of those installed earlier
  // and behind those installed later.
  QCoreApplication::installTranslator(translator);
}

} // namespace

// Takes whatever GetLocalizedString answers at this moment, so the message lookup must already
// point at the new language. Existing entries are overwritten and not cleared, so replacements
// under names outside the table survive.
void LocalizeDevExpressStrings() {
  // Each text is looked up before SetResourceStringReplacement takes the lock, so the lookup never
  // runs with the table locked. The lock is taken per row, which means that a reader in another
  // thread can meet old and new texts side by side until the loop ends.
  for (const TControlPackString &row : Rows)
    SetResourceStringReplacement(
        QString::fromLatin1(row.Resource),
        GetLocalizedString(QString::fromLatin1(row.Key), QString::fromLatin1(row.BuiltIn)));
  // Must follow the loop: the first installation sends LanguageChange, and buttons that ask for
  // their texts in response should find the new ones registered.
  InstallToolkitButtonTranslator();
}
