#include "localisation/DivivBasic.h"

#include "localisation/AboutDlg.h"
#include "localisation/LanguageTexts.h"
#include "localisation/ModMenuRecents20140124.h"
#include "localisation/PrefsDlg.h"
#include "localisation/QtTranslations.h"

#include "app/DivivMabo.h"
#include "platform/system/Exceptions.h"
#include "platform/widgets/Label.h"
#include "update/SparkleModule.h"

#include <QPushButton>

namespace DivivBasic {

qint32 Langage = 0;

QString AboutDlgTitle;
QString PrefsDlgTitle;
QString STLangageText;
QString AutomaticLangage;
QString EnglishLangage;
QString FrenchLangage;
QString GermanLangage;
QString STVersionText;
QString STLocalIPText;
QString STUpdateText;
QString STOrientationText;
QString CBOrientationPortrait;
QString CBOrientationLandscape;
QString AboutStr;
QString StrDestDoesNotExistError;
QString StrFileNotFound;
QString StrAccessDenied;
QString StrNotEnoughMemory;
QString StrFileInUse;
QString StrInvalidName;
QString Warning;
QString ReadFileError;
QString UnKnownError;
QString StrOk;
QString StrCancel;
QString LastWarningBeforeLiving;
QString StrWelcome;
QString StrToStart;
QString StrSave;
QString StrNoSave;
QString StrNoSaveWarning;
QString StrNoHelp;
QString StrIOError;
QString StrVeryBadError;

QString GBScalingCaption;
QString STAskLenghtText;
QString MMUnits;
QString InchesUnits;
QString InMMUnits;
QString InInchesUnits;
QString UnableToOpenFile;
QString LookFileOnTheWeb;
QString WriteFileError;
QString StrYes;
QString StrNo;
QString StrAbort;
QString StrRetry;
QString StrIgnore;
QString StrEditNumMax;
QString StrEditNumMin;
QString ToolsTitle;
QString StrFonte;

QString STCopyrightText;
QString KetvoSiteURL;
QString KetvoSiteMail;
QString WebFolder;
QString HelpFileName;
QString URLHelpFileName;

qint32 OKPressed = 0;
qint32 CancelPressed = 0;
qint32 AbortPressed = 0;
qint32 RetryPressed = 0;
qint32 IgnorePressed = 0;
qint32 YesPressed = 0;
qint32 NoPressed = 0;

qint32 PBHeight = 0;
qint32 ProgBarHeight = 0;

bool PaperScaling = false;
qint32 MWTop = 0;
qint32 MWLeft = 0;
qint32 MWWidth = 0;
qint32 MWHeight = 0;

namespace {

const char *const AuthorName = "Tobrel Brunelvast";

// The maker's site and mail address on two hosting services and on its own domain; the
// own domain is the one in force.
struct Site {
    const char *root; // no trailing slash
    const char *mail;
};
const Site Sites[] = {
    {"https://brunelvast.freehost.example", "brunelvast@freehost.example"},
    {"https://brunelvast.webspace.example", "brunelvast@webspace.example"},
    {"https://www.brunelvast.example", "tobrel@brunelvast.example"},
};
const int SiteInForce = 2;

} // namespace

void SetLangage()
{
    const Site &site = Sites[SiteInForce];
    const QString siteRoot = QString::fromUtf8(site.root);
    KetvoSiteMail = QStringLiteral("mailto:") + QString::fromUtf8(site.mail);
    WebFolder = LanguageTexts::ProductName;
    HelpFileName = QStringLiteral("MacHelp");
    URLHelpFileName = siteRoot + QStringLiteral("/Contents/") + WebFolder + QStringLiteral("/MacHelp");
    SparkleModule::StrUrlBase = siteRoot + QStringLiteral("/Contents/") + WebFolder + QStringLiteral("/");
    KetvoSiteURL = siteRoot + QStringLiteral("/index.html");
    // The first thing touched: on the first run this creates the About box, hidden.
    notNil(notNil(::AboutDlg())->STmailName())->setText(QString::fromUtf8(AuthorName));
    STCopyrightText = QStringLiteral("© 2012-2016 ") + QString::fromUtf8(AuthorName)
        + QStringLiteral(". All rights reserved.");

    // The texts of the language, in the order of their table.
    TextTable::ApplyTexts(LanguageTexts::Basic);
    // Qt's own buttons and dialogs speak the same language.
    QtTranslations::Apply(Langage);

    OKPressed = 1;
    CancelPressed = 2;
    AbortPressed = 3;
    RetryPressed = 4;
    IgnorePressed = 5;
    YesPressed = 6;
    NoPressed = 7;
    // The values these texts hold now: the new language's, or the previous ones when no
    // language block ran. On the first run this creates the preferences dialog, hidden.
    Velantoris::PrefsDlg *prefs = notNil(::PrefsDlg());
    notNil(prefs->PBOk())->setText(StrOk);
    notNil(prefs->PBCancel())->setText(StrCancel);
    PBHeight = 20;
    ProgBarHeight = 20;

    SparkleModule::SetLangageSparkle();
    ModMenuRecents20140124::SetLangageRecent();
    DivivMabo::SetMaboLangage();
}

} // namespace DivivBasic
