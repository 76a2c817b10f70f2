#include "localisation/WTextSize.h"

#include "app/App.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "controls/TextStyle.h"
#include "controls/CombiEditNumStd.h"
#include "localisation/DivivBasic.h"
#include "localisation/LanguageTexts.h"
#include "platform/system/Exceptions.h"
#include "platform/system/GuardedApplication.h"
#include "platform/system/NumberFormat.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QPointer>
#include <QPushButton>

namespace {
QPointer<Velantoris::WTextSize> theDialog;
} // namespace

Velantoris::WTextSize *WTextSize()
{
    if (!theDialog)
        theDialog = new Velantoris::WTextSize;
    return theDialog;
}

namespace Velantoris {

WTextSize::WTextSize()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(LanguageTexts::TextSizeTitle);
    resize(509, 278);
    setMinimumSize(64, 64);

    // Starting places only: Resize arranges everything before the window is first seen.
    m_CombiEditNumStd1 = new CombiEditNumStd(this);
    m_CombiEditNumStd1->setObjectName(QStringLiteral("CombiEditNumStd1"));
    m_CombiEditNumStd1->setGeometry(172, 28, 100, 50);
    m_CombiEditNumStd1->DispoLeg = 0;
    m_CombiEditNumStd1->DispoArrow = 0;

    m_PBOk = new QPushButton(QStringLiteral("Sans_titre"), this);
    m_PBOk->setObjectName(QStringLiteral("PBOk"));
    m_PBOk->setGeometry(30, 90, 120, 20);
    m_PBCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_PBCancel->setObjectName(QStringLiteral("PBCancel"));
    m_PBCancel->setGeometry(335, 98, 120, 20);
    // Neither button answers Return or Escape on the dialog's behalf.
    for (QPushButton *b : {m_PBOk, m_PBCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    setTabOrder(m_CombiEditNumStd1, m_PBOk);
    setTabOrder(m_PBOk, m_PBCancel);

    connect(m_CombiEditNumStd1, &CombiEditNumStd::CValueChanged, this,
            Guard::wrap([this](double v) { CombiEditNumStd1_CValueChanged(m_CombiEditNumStd1, v); }));
    connect(m_PBOk, &QPushButton::clicked, this, Guard::wrap([this](bool) { PBOk_Action(); }));
    connect(m_PBCancel, &QPushButton::clicked, this, Guard::wrap([this](bool) { PBCancel_Action(); }));
}

bool WTextSize::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        // The size box's own message (a value beyond a bound) takes the focus for a moment;
        // coming back from it is not a new activation, or the stored size would replace
        // what the user is typing ("1" on the way to "12") and no size could be typed.
        m_ownMessageOpen = false;
        for (QWidget *w = QApplication::activeModalWidget(); w; w = w->parentWidget()) {
            if (w == this) {
                m_ownMessageOpen = QApplication::activeModalWidget() != this;
                break;
            }
        }
    } else if (event->type() == QEvent::WindowActivate) {
        if (m_ownMessageOpen)
            m_ownMessageOpen = false;
        else
            Guard::call([this] { Event_Activate(); });
    }
    return QDialog::event(event);
}

void WTextSize::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // Closed by its close box (or Escape): this instance ends and the next command makes a
    // new one. Ok and Cancel only hide it. (Deleting on close would also end it after every
    // modal run, since exec() deletes such a dialog.)
    if (event->isAccepted())
        deleteLater();
}

void WTextSize::Event_Activate()
{
    // Whatever brought the window to the front, it shows the stored size again: an entry
    // not confirmed with Ok does not survive.
    Resize();
    Size = DivivMabo::TailleDuTexte;
    notNil(m_CombiEditNumStd1)->SetValue(Size);
}

void WTextSize::Resize()
{
    CombiEditNumStd *box = notNil(m_CombiEditNumStd1);
    QPushButton *ok = notNil(m_PBOk);
    QPushButton *cancel = notNil(m_PBCancel);

    box->DispoLeg = 3;
    box->DispoArrow = 0;
    box->SetText(DivivMabo::StrTextSize);
    box->Resize(3, 50, QColor(0x7F, 0x7F, 0x7F));
    box->SetValue(DivivMabo::TailleDuTexte);
    box->SetMinValue(MinSize);
    box->SetMaxValue(MaxSize);
    box->SetStep(qint32(1));

    box->move(NumberFormat::ToInt32((width() - box->width()) / 2.0), 14);
    ok->move(20, box->y() + box->height() + 10);
    cancel->move(width() - (cancel->width() + 20), ok->y());
    resize(width(), ok->y() + ok->height() + 20);

    ok->setText(DivivBasic::StrOk);
    cancel->setText(DivivBasic::StrCancel);
    TextStyle::FitButton(ok, 0);
    TextStyle::FitButton(cancel, 0);
}

void WTextSize::CombiEditNumStd1_CValueChanged(CombiEditNumStd *, double value)
{
    Size = NumberFormat::ToInt32(value);
}

void WTextSize::PBOk_Action()
{
    // An emptied field reports 0: such a size would make the text unreadable and would come
    // back at every start, so only a size the box allows is stored.
    if (Size >= MinSize && Size <= MaxSize) {
        DivivMabo::TailleDuTexte = Size;
        notNil(::MW())->ApplyTextSize();
    }
    notNil(::App())->WritePreferences();
    hide();
}

void WTextSize::PBCancel_Action()
{
    hide();
}

} // namespace Velantoris
