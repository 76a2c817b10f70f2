#pragma once
// The interface language and the shared texts of the current language, with the
// language-independent values set alongside them: the maker's web and mail endpoints, the
// message-box answer codes and the standard heights.
#include <QString>
#include <QtGlobal>

namespace DivivBasic {

// 0 English, 1 French, 2 German; any other value passes unchanged and sets no text.
extern qint32 Langage;

// Texts of the current language (their values: localisation/LanguageTexts.cpp).
extern QString AboutDlgTitle;
extern QString PrefsDlgTitle;
extern QString STLangageText;
extern QString AutomaticLangage;
extern QString EnglishLangage;
extern QString FrenchLangage;
extern QString GermanLangage;
extern QString STVersionText;
extern QString STLocalIPText;
extern QString STUpdateText;
extern QString STOrientationText;
extern QString CBOrientationPortrait;
extern QString CBOrientationLandscape;
extern QString AboutStr;
extern QString StrDestDoesNotExistError; // file error 100
extern QString StrFileNotFound;          // 101
extern QString StrAccessDenied;          // 102
extern QString StrNotEnoughMemory;       // 103
extern QString StrFileInUse;             // 104
extern QString StrInvalidName;           // 105
extern QString Warning;
extern QString ReadFileError;
extern QString UnKnownError;
extern QString StrOk;
extern QString StrCancel;
extern QString LastWarningBeforeLiving;
extern QString StrWelcome;
extern QString StrToStart;
extern QString StrSave;
extern QString StrNoSave;
extern QString StrNoSaveWarning;
extern QString StrNoHelp;
extern QString StrIOError;
extern QString StrVeryBadError;

// Texts of the current language that nothing shows; set with the others.
extern QString GBScalingCaption;
extern QString STAskLenghtText;
extern QString MMUnits;
extern QString InchesUnits;
extern QString InMMUnits;
extern QString InInchesUnits;
extern QString UnableToOpenFile;
extern QString LookFileOnTheWeb;
extern QString WriteFileError;
extern QString StrYes;
extern QString StrNo;
extern QString StrAbort;
extern QString StrRetry;
extern QString StrIgnore;
extern QString StrEditNumMax;
extern QString StrEditNumMin;
extern QString ToolsTitle;
extern QString StrFonte;

// The same in every language.
extern QString STCopyrightText; // the About box's rights notice
extern QString KetvoSiteURL;    // the maker's web page
extern QString KetvoSiteMail;   // "mailto:" and the author's address
extern QString WebFolder;       // the product's folder in the maker's web tree
extern QString HelpFileName;
extern QString URLHelpFileName;

// Message-box answer codes; 0 until the first SetLangage.
extern qint32 OKPressed;
extern qint32 CancelPressed;
extern qint32 AbortPressed;
extern qint32 RetryPressed;
extern qint32 IgnorePressed;
extern qint32 YesPressed;
extern qint32 NoPressed;

// Standard heights; 0 until the first SetLangage.
extern qint32 PBHeight;      // a push button
extern qint32 ProgBarHeight; // a progress bar

// Copies kept for the application shell: the main window's geometry, and whether the
// preferences dialog keeps its buttons and height as laid out.
extern bool PaperScaling;
extern qint32 MWTop;
extern qint32 MWLeft;
extern qint32 MWWidth;
extern qint32 MWHeight;

// Applies Langage: sets the endpoints, the texts of the language and the menu captions,
// the answer codes and heights, then has the application module set its own texts.
// Nothing is shown or refreshed here: windows read the texts when they open or are
// activated. A language other than 0, 1 or 2 changes no text. A menu item missing from
// the menu bar raises NilObjectException at that point; the items after it keep their
// texts.
void SetLangage();

} // namespace DivivBasic
