/*
 * Builds the preferences dialog by hand at a fixed size and opens it through one shared instance
 * that the PrefsDlg() function creates on demand. Every opening and every activation runs Init.
 * Init refills the voice popup from the main window's voice list, reloads the texts, hides the
 * paper-orientation controls, then centres and fits the controls left of the icon. A language
 * choice sets DivivBasic::Langage and reapplies the texts at once through FixeLangage. A voice
 * choice switches the speech voice and speaks a greeting. Ok and Cancel only hide the dialog and
 * record the outcome in Ok.
 */
#include "localisation/PrefsDlg.h"

#include "controls/TextStyle.h"
#include "app/BundleResources.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/MyNSSpeechSynthesizerMBS.h"
#include "localisation/AutoLangModule.h"
#include "localisation/DivivBasic.h"
#include "platform/system/Exceptions.h"
#include "platform/system/GuardedApplication.h"
#include "platform/widgets/ListBox.h"
#include "platform/system/NumberFormat.h"
#include "platform/widgets/PopupMenu.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QFontMetrics>

namespace {
// QPointer turns null if the dialog is destroyed, so the next call to PrefsDlg() builds a new one.
QPointer<Velantoris::PrefsDlg> theDialog;

// A popup has a fixed width: a row longer than that ("Automatique" in the 120 pixels of the
// language popup, a large desktop font) is shown in a smaller size rather than under the arrow.
void fitRows(PopupMenu *popup, int pointSize, const QStringList &rows)
{
    TextStyle::ShrinkToFit(popup, pointSize, [popup, rows](const QFont &font) {
        // Gives the width a popup needs at a given font: the widest row plus the style's frame and
        // arrow for a combo box of that content.
        const QFontMetrics fm(font);
        int widest = 0;
        for (const QString &row : rows)
            widest = qMax(widest, fm.horizontalAdvance(row));
        QStyleOptionComboBox option;
        option.initFrom(popup);
        return popup->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, fm.height()), popup).width();
    });
}

QStringList rowsOf(const PopupMenu *popup)
{
    QStringList rows;
    for (int i = 0; i < popup->count(); ++i)
        rows.append(popup->itemText(i));
    return rows;
}

// The fixed-size texts that change with the language, fitted to their controls.
void fitTexts(QPushButton *ok, QPushButton *cancel, QLabel *langage, QLabel *voice, QCheckBox *update)
{
    TextStyle::FitButton(ok, 11);
    TextStyle::FitButton(cancel, 11);
    TextStyle::FitLabel(langage, 11);
    TextStyle::FitLabel(voice, 0);
    TextStyle::FitButton(update, 0);
}

// Centred in the strip left of the icon.
void centreLeftOf(QWidget *w, const QWidget *icon)
{
    // Example: the language popup, resized to 120 pixels, with the icon at x 376, moves to x 128.
    // The strip's left edge is x 0.
    w->move(NumberFormat::ToInt32((icon->x() - w->width()) / 2.0), w->y());
}
} // namespace

Velantoris::PrefsDlg *PrefsDlg()
{
    // Event_Open runs only on creation; later calls return the same hidden dialog.
    if (!theDialog) {
        theDialog = new Velantoris::PrefsDlg;
        theDialog->Event_Open();
    }
    return theDialog;
}

namespace Velantoris {

PrefsDlg::PrefsDlg()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // Every child below is placed by absolute geometry inside this size.
    setFixedSize(539, 209);

    m_PBOk = new QPushButton(QStringLiteral("Ok"), this);
    m_PBOk->setObjectName(QStringLiteral("PBOk"));
    m_PBOk->setGeometry(133, 169, 80, 20);
    // Enter triggers Ok. Cancel is kept from becoming the default when it takes focus.
    m_PBOk->setDefault(true);
    m_PBCancel = new QPushButton(QStringLiteral("Annuler"), this);
    m_PBCancel->setObjectName(QStringLiteral("PBCancel"));
    m_PBCancel->setGeometry(309, 169, 80, 20);
    m_PBCancel->setAutoDefault(false);

    m_PPLangage = new PopupMenu(this);
    m_PPLangage->setObjectName(QStringLiteral("PPLangage"));
    m_PPLangage->setGeometry(245, 68, 80, 20);
    m_STLangage = new QLabel(QStringLiteral("Choix du langage"), this);
    m_STLangage->setObjectName(QStringLiteral("STLangage"));
    m_STLangage->setGeometry(214, 44, 143, 20);
    m_STLangage->setAlignment(Qt::AlignCenter);

    m_STOrientation = new QLabel(QStringLiteral("Orientation du papier"), this);
    m_STOrientation->setObjectName(QStringLiteral("STOrientation"));
    m_STOrientation->setGeometry(35, 44, 132, 20);
    m_STOrientation->setAlignment(Qt::AlignCenter);
    m_CBPortrait = new QCheckBox(QStringLiteral("Portrait"), this);
    m_CBPortrait->setObjectName(QStringLiteral("CBPortrait"));
    m_CBPortrait->setGeometry(51, 68, 100, 20);
    m_CBLandscape = new QCheckBox(QStringLiteral("Paysage"), this);
    m_CBLandscape->setObjectName(QStringLiteral("CBLandscape"));
    m_CBLandscape->setGeometry(51, 93, 100, 20);

    m_ImageWell1 = new QLabel(this);
    m_ImageWell1->setObjectName(QStringLiteral("ImageWell1"));
    m_ImageWell1->setGeometry(376, 14, 128, 128);
    m_ImageWell1->setAlignment(Qt::AlignCenter);
    if (const QPixmap *icon = IconeVelantoris128x128())
        m_ImageWell1->setPixmap(*icon);

    m_CBUpdAtStart = new QCheckBox(QStringLiteral("Vérifier les mises à jour au démarrage"), this);
    m_CBUpdAtStart->setObjectName(QStringLiteral("CBUpdAtStart"));
    m_CBUpdAtStart->setGeometry(45, 14, 306, 20);

    m_LabelVoice = new QLabel(QStringLiteral("Voix"), this);
    m_LabelVoice->setObjectName(QStringLiteral("LabelVoice"));
    m_LabelVoice->setGeometry(45, 131, 83, 20);
    m_LabelVoice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_PPVoice = new PopupMenu(this);
    m_PPVoice->setObjectName(QStringLiteral("PPVoice"));
    m_PPVoice->setGeometry(139, 131, 179, 20);

    for (QWidget *w : std::initializer_list<QWidget *>{m_PBOk, m_PBCancel, m_STLangage, m_STOrientation,
                                                       m_CBPortrait, m_CBLandscape})
        TextStyle::SetFontSize(w, 11);
    // The popup builds its list anew at each change of font: it takes its own when shown.
    {
        QFont f = m_PPLangage->font();
        f.setPointSize(11);
        TextStyle::SetFontWhenShown(m_PPLangage, f);
    }

    // Tab order as laid out.
    const QList<QWidget *> order = {m_PBOk, m_PBCancel, m_PPLangage, m_CBPortrait, m_CBLandscape,
                                    m_CBUpdAtStart, m_PPVoice};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    connect(m_PBOk, &QPushButton::clicked, this, Guard::wrap([this](bool) { PBOk_Action(); }));
    connect(m_PBCancel, &QPushButton::clicked, this, Guard::wrap([this](bool) { PBCancel_Action(); }));
    // Only the user's choices: the popups report no change made by code, and a check box
    // reports clicks, not values set by code.
    connect(m_PPLangage, &PopupMenu::Change, this, Guard::wrap([this] { PPLangage_Change(); }));
    connect(m_PPVoice, &PopupMenu::Change, this, Guard::wrap([this] { PPVoice_Change(); }));
    // The closed voice popup shows one name, set by code or chosen: that one is fitted (the
    // longest voice names fit no size in this width).
    connect(m_PPVoice, &QComboBox::currentTextChanged, this,
            [this](const QString &name) { fitRows(m_PPVoice, 0, {name}); });
    connect(m_CBPortrait, &QCheckBox::clicked, this, Guard::wrap([this](bool) { CBPortrait_Action(); }));
    connect(m_CBLandscape, &QCheckBox::clicked, this, Guard::wrap([this](bool) { CBLandscape_Action(); }));
}

bool PrefsDlg::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        Guard::call([this] { Event_Activate(); });
    return QDialog::event(event);
}

void PrefsDlg::reject()
{
    // Escape and the close path go through Cancel, which hides the dialog instead of closing it.
    Guard::call([this] { PBCancel_Action(); });
}

void PrefsDlg::Event_Open() { Init(); }
// Every activation reruns Init, so the voice list and texts are reloaded each time the dialog
// comes to the front.
void PrefsDlg::Event_Activate() { Init(); }
void PrefsDlg::SelectUnit() {}

void PrefsDlg::Init()
{
    // Set on every run, first opening or activation alike.
    InitWasStarted = true;

    // The voices of the main list, in its order, added in one go: with 131 voices the
    // dialog opens without a pause.
    ListBox *voices = notNil(notNil(::MW())->LBVoice());
    PopupMenu *voicePopup = notNil(m_PPVoice);
    QStringList names;
    names.reserve(voices->ListCount());
    for (qint32 i = 0; i < voices->ListCount(); ++i)
        names.append(voices->Cell(i, 0));
    voicePopup->DeleteAllRows();
    // The popup is emptied and filled in the list's order, so popup row i names the voice in the
    // list's row i. PPVoice_Change relies on this.
    voicePopup->AddRows(names);

    // A negative index is raised to 0.
    if (DivivMabo::LangageIndex < 0)
        DivivMabo::LangageIndex = 0;
    // Set by code, so PPVoice_Change is not called. The name shown changes, and currentTextChanged
    // fits it.
    voicePopup->SetListIndex(SpeechIndex);

    notNil(m_CBPortrait)->setText(DivivBasic::CBOrientationPortrait);
    notNil(m_CBLandscape)->setText(DivivBasic::CBOrientationLandscape);
    // The boxes report only clicks, so the one set here brings its partner along, as its
    // own handler would.
    const bool portrait = Orientation == 1;
    m_CBPortrait->setChecked(portrait);
    m_CBLandscape->setChecked(!portrait);

    AutoLangModule::SetPrefsLangage();

    setWindowTitle(DivivBasic::PrefsDlgTitle);
    notNil(m_STLangage)->setText(DivivBasic::STLangageText);
    notNil(m_LabelVoice)->setText(DivivMabo::StrVoiceChoice);

    // The orientation controls are filled with texts and checked above, but stay hidden.
    notNil(m_STOrientation)->hide();
    m_CBPortrait->hide();
    m_CBLandscape->hide();

    PopupMenu *langages = notNil(m_PPLangage);
    // The fixed 120-pixel width is the one fitRows fits the language rows into, and the width the
    // centring below uses.
    langages->resize(120, langages->height());
    fitRows(langages, 11, rowsOf(langages));
    const QLabel *icon = notNil(m_ImageWell1);
    centreLeftOf(m_STLangage, icon);
    centreLeftOf(langages, icon);
    QCheckBox *update = notNil(m_CBUpdAtStart);
    centreLeftOf(update, icon);
    // Only the horizontal centring is kept; the row goes back to y 14.
    update->move(update->x(), 14);
    update->show();
    fitTexts(notNil(m_PBOk), notNil(m_PBCancel), m_STLangage, m_LabelVoice, update);
}

void PrefsDlg::PPLangage_Change()
{
    const qint32 row = notNil(m_PPLangage)->ListIndex();
    // Row 0 is Automatic: the language comes from AutoLangModule. The other rows map to Langage by
    // one less. Example: row 2 gives 1, French.
    if (row == 0) {
        AutoLangModule::Automatic = true;
        DivivBasic::Langage = AutoLangModule::LangageFromText(AutoLangModule::kAutoLangage());
    } else {
        AutoLangModule::Automatic = false;
        DivivBasic::Langage = row - 1;
    }
    FixeLangage();
}

void PrefsDlg::FixeLangage()
{
    // Must come first: every text read below is the one SetLangage has just set.
    DivivBasic::SetLangage();
    setWindowTitle(DivivBasic::PrefsDlgTitle);
    AutoLangModule::SetPrefsLangage();
    // The rows are measured after SetPrefsLangage, so the fit uses them as that call leaves them.
    fitRows(notNil(m_PPLangage), 11, rowsOf(m_PPLangage));
    notNil(m_STOrientation)->setText(DivivBasic::STOrientationText);
    notNil(m_CBPortrait)->setText(DivivBasic::CBOrientationPortrait);
    notNil(m_CBLandscape)->setText(DivivBasic::CBOrientationLandscape);
    notNil(m_STLangage)->setText(DivivBasic::STLangageText);
    notNil(m_LabelVoice)->setText(DivivMabo::StrVoiceChoice);
    fitTexts(notNil(m_PBOk), notNil(m_PBCancel), m_STLangage, m_LabelVoice, notNil(m_CBUpdAtStart));
}

void PrefsDlg::PPVoice_Change()
{
    const qint32 remembered = SpeechIndex;
    SpeechIndex = notNil(m_PPVoice)->ListIndex();
    // Nothing is spoken when the row is unchanged or none is selected.
    if (SpeechIndex == remembered || SpeechIndex < 0)
        return;
    Velantoris::MW *mw = notNil(::MW());
    // The voice identifier is the tag of the same row in the main window's list, which matches
    // because Init fills the popup in that list's order.
    const QString identifier = notNil(mw->LBVoice())->CellTag(SpeechIndex, 0).toString();
    if (notNil(mw->MacSpeech)->setVoice(identifier))
        mw->MacSpeech->startSpeakingString(DivivMabo::StrHello);
}

void PrefsDlg::CBPortrait_Action()
{
    // 1 is portrait and 2 is landscape. The partner box is set to the opposite, so exactly one
    // stays checked.
    Orientation = notNil(m_CBPortrait)->isChecked() ? 1 : 2;
    notNil(m_CBLandscape)->setChecked(!m_CBPortrait->isChecked());
}

void PrefsDlg::CBLandscape_Action()
{
    // Mirrors CBPortrait_Action: unchecking Landscape makes Orientation 1.
    Orientation = notNil(m_CBLandscape)->isChecked() ? 2 : 1;
    notNil(m_CBPortrait)->setChecked(!m_CBLandscape->isChecked());
}

void PrefsDlg::PBOk_Action()
{
    // Hidden, not closed: the dialog and its state live on to the next opening, and Ok tells which
    // button ended this one.
    Ok = true;
    hide();
}

void PrefsDlg::PBCancel_Action()
{
    Ok = false;
    hide();
}

} // namespace Velantoris
