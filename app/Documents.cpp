// The document: Open, Save, Save As, reading and writing a file whole, reopening a recent
// file, and the question whether to save changes on closing.
#include "app/App.h"

#include "app/DivivMabo.h"
#include "app/DocumentLineBreaks.h"
#include "app/DocumentText.h"
#include "app/FileTypes.h"
#include "app/MW.h"
#include "app/MainMenuBar.h"
#include "localisation/DivivBasic.h"
#include "localisation/LanguageTexts.h"
#include "localisation/ModMenuRecents20140124.h"
#include "platform/seams/FileDialogSeam.h"
#include "platform/seams/MessageBoxSeam.h"
#include "platform/system/Exceptions.h"

#include <QAction>
#include <QPlainTextEdit>

namespace Velantoris {

namespace {
QPlainTextEdit *documentArea()
{
    return notNil(notNil(::MW())->TA());
}
} // namespace

bool App::_MenuOpen_Action()
{
    const std::optional<FolderItem> f = FileDialogSeam::GetOpenFolderItem({MyTextFiles::Text().filter()});
    if (!f)
        return true;
    if (!SaveChangesFirst())
        return true;
    // A file that cannot be read leaves the text as it was, changes and all: say why, and
    // keep the changed state, so that quitting still asks before the text is thrown away.
    const qint32 code = ReadFile(*f);
    if (code != FolderItem::NoError)
        TrouveFileErreur(*f, code);
    ModMenuRecents20140124::AddInRecents(*f);
    if (code == FolderItem::NoError)
        SomeThingHasChanged = false;
    WritePreferences();
    return true;
}

qint32 App::ReadFile(const FolderItem &f)
{
    FolderItem file = f;
    std::optional<QByteArray> bytes = file.ReadAll();
    if (!bytes)
        return file.LastErrorCode != FolderItem::NoError ? file.LastErrorCode : -1;
    DocumentText::Decoded decoded = DocumentText::decode(*bytes);
    QPlainTextEdit *ta = documentArea();
    delete m_lineBreaks;
    ta->setPlainText(decoded.text);
    m_lineBreaks = new DocumentLineBreaks(ta->document(), DocumentText::lineBreaksOf(decoded.text));
    ta->document()->setModified(false);
    m_documentBytes = std::move(*bytes);
    m_documentIsLatin1 = decoded.latin1;
    DivivMabo::CurrentFileName = f.name();
    // The item as read: Save writes to the file it stood for then.
    DivivMabo::CurrentFolderItem = file;
    DivivMabo::InitialDirectory = f.parent();
    SomeThingHasChanged = false;
    notNil(::MW())->ApplyTextSize();
    return FolderItem::NoError;
}

bool App::_MenuSave_Action()
{
    if (documentArea()->document()->isEmpty())
        return true;
    if (DivivMabo::CurrentFolderItem)
        WriteFile(*DivivMabo::CurrentFolderItem);
    else
        WriteFileAs();
    return true;
}

bool App::_MenuSaveAs_Action()
{
    WriteFileAs();
    return true;
}

void App::WriteFileAs()
{
    FileDialogSeam::SaveRequest request;
    request.filter = MyTextFiles::Text().filter();
    request.title = DivivMabo::StrSaveText;
    request.prompt = DivivMabo::StrGiveSaveName;
    request.startFolder = DivivMabo::InitialDirectory ? DivivMabo::InitialDirectory->path() : QString();
    request.suggestedName = DivivMabo::CurrentFileName;
    if (const std::optional<FolderItem> f = FileDialogSeam::ShowSaveDialog(request))
        WriteFile(*f);
}

void App::WriteFile(const FolderItem &f)
{
    QPlainTextEdit *ta = documentArea();
    // An unchanged document goes back byte for byte as it was read; a changed one with
    // every line break the edits left as it was read, and those typed as the first one.
    const DocumentText::LineBreak typed = DocumentText::typedLineBreakFor(m_documentBytes);
    QByteArray data = m_documentBytes;
    if (ta->document()->isModified() || m_documentBytes.isNull()) {
        const QString text = DocumentText::withLineBreaks(
            ta->document()->toRawText(), m_lineBreaks ? m_lineBreaks->breaks() : QList<DocumentText::LineBreak>(),
            typed);
        data = DocumentText::encode(text, m_documentIsLatin1, m_documentBytes);
    }
    FolderItem file = f;
    // A document in a folder that refuses new files can still be saved over itself.
    if (!file.WriteAll(data, true) || file.LastErrorCode != FolderItem::NoError) {
        // Where the file was left torn, the user learns where its old text is whole; where
        // copies of older texts take the room the save needed, which they are.
        const QString kept = file.KeptCopyPath();
        const QStringList takingRoom = file.CopiesTakingRoom();
        QString message = LanguageTexts::SaveFailed;
        if (!kept.isEmpty())
            message += QStringLiteral("\n\n") + LanguageTexts::OldTextKeptIn.arg(kept);
        else if (!takingRoom.isEmpty())
            message += QStringLiteral("\n\n") + LanguageTexts::CopiesTakeRoom.arg(takingRoom.join(u'\n'));
        MessageBoxSeam::MsgBox(message);
        m_lastWriteFailed = true;
        return;
    }
    m_lastWriteFailed = false;
    m_documentBytes = data;
    if (m_lineBreaks)
        m_lineBreaks->settle(typed);
    ta->document()->setModified(false);
    SomeThingHasChanged = false;
    notNil(::MenuSave())->setVisible(false);
    ModMenuRecents20140124::AddInRecents(f);
    DivivMabo::CurrentFileName = f.name();
    DivivMabo::CurrentFolderItem = file;
    DivivMabo::InitialDirectory = f.parent();
    WritePreferences();
}

void App::ReadThisFile(const FolderItem &f)
{
    if (f.exists()) {
        if (!SaveChangesFirst())
            return;
        // As for Open: a file that cannot be read leaves the document as it was, and says why.
        const qint32 code = ReadFile(f);
        if (code != FolderItem::NoError)
            TrouveFileErreur(f, code);
        return;
    }
    ModMenuRecents20140124::DeleteRecent(f);
    WritePreferences();
    MessageBoxSeam::MsgBox(DivivBasic::StrFileNotFound + QStringLiteral(" (") + f.displayName()
                           + QStringLiteral(")."));
}

bool App::SaveChangesFirst()
{
    bool goOn = true;
    if (SomeThingHasChanged) {
        MessageBoxSeam::DialogRequest question;
        question.caution = true;
        question.actionCaption = DivivBasic::StrSave;
        question.cancelCaption = DivivBasic::StrCancel;
        question.alternateCaption = DivivBasic::StrNoSave;
        question.message = DivivBasic::LastWarningBeforeLiving;
        question.explanation = DivivBasic::StrNoSaveWarning;
        switch (MessageBoxSeam::MessageDialog(question)) {
        case MessageBoxSeam::DialogAnswer::Action:
            m_lastWriteFailed = true;
            if (DivivMabo::CurrentFolderItem)
                WriteFile(*DivivMabo::CurrentFolderItem);
            else
                WriteFileAs();
            // A save that did not happen (the dialog cancelled, the write failed) keeps the
            // text where it is, rather than losing it.
            if (m_lastWriteFailed)
                goOn = false;
            else
                SomeThingHasChanged = false;
            break;
        case MessageBoxSeam::DialogAnswer::Alternate:
            // The changes are dropped only once the text is really replaced or the
            // application quits: a file that then cannot be read leaves them unsaved.
            break;
        case MessageBoxSeam::DialogAnswer::Cancel:
            goOn = false;
            break;
        }
    }
    return goOn;
}

bool App::DoClose()
{
    const bool cancel = !SaveChangesFirst();
    UpdateMenus();
    Quitter = !cancel;
    if (!cancel) {
        SomeThingHasChanged = false;
        QuitDone = true;
        RequestQuit(0);
    }
    return cancel;
}

} // namespace Velantoris
