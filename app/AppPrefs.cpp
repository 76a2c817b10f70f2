// The application's side of the preferences dialog: what it is given, and what Ok applies
// or Cancel undoes once it has closed.
#include "app/App.h"

#include "app/DivivMabo.h"
#include "app/MW.h"
#include "localisation/DivivBasic.h"
#include "localisation/PrefsDlg.h"
#include "platform/system/Exceptions.h"
#include "platform/widgets/ListBox.h"
#include "update/SparkleModule.h"

#include <QCheckBox>

namespace Velantoris {

void App::DoPrefs()
{
    Velantoris::PrefsDlg *dlg = notNil(::PrefsDlg());
    dlg->Ok = false;
    dlg->Longueur = Longueur;
    dlg->Unit = Unit;
    dlg->Orientation = Orientation;
    const qint32 rememberedLangage = DivivBasic::Langage;
    const qint32 rememberedRow = DivivMabo::LangageIndex;
    notNil(dlg->CBUpdAtStart())->setChecked(SparkleModule::CheckAtStart);
    dlg->SpeechIndex = DivivMabo::LangageIndex;

    dlg->exec();

    if (!dlg->Ok) {
        // The language is the one setting the dialog applied while open. The voice row is
        // put back too: opening the dialog raises "no voice chosen" (-1) to row 0, which
        // Cancel must not leave behind for the next opening's Ok to store as the user's choice.
        DivivBasic::Langage = rememberedLangage;
        DivivBasic::SetLangage();
        DivivMabo::LangageIndex = rememberedRow;
        return;
    }

    Longueur = dlg->Longueur;
    Scale = Longueur / 500.0;
    Unit = dlg->Unit;
    SparkleModule::CheckAtStart = notNil(dlg->CBUpdAtStart())->isChecked();
    Orientation = dlg->Orientation;

    // The page geometry for that orientation: the page setup's, turned as asked; without a
    // page setup, fixed sizes at 72 dots per inch.
    if (PrinterExist)
        DefaultPrinter();
    else
        defaultPageSetupFallBack();

    DivivMabo::LangageIndex = dlg->SpeechIndex;
    if (DivivMabo::LangageIndex == rememberedRow) {
        WritePreferences();
    } else {
        Velantoris::MW *mw = notNil(::MW());
        mw->SetTheLangage(DivivMabo::LangageIndex, true);
        notNil(mw->LBVoice())->SetScrollPosition(qMax(0, DivivMabo::LangageIndex));
        // Selecting the row from code runs none of the list's own handling, which would
        // have saved the choice: save it here, so that the voice chosen is there at the
        // next start.
        WritePreferences();
    }

    HPixelsPerMM = HorizontalResolution / 25.4;
    VPixelsPerMM = VerticalResolution / 25.4;
}

} // namespace Velantoris
