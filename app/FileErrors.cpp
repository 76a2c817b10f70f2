// Telling the user that a file operation failed: the file's name and what went wrong, in
// the interface language.
#include "app/App.h"

#include "localisation/DivivBasic.h"
#include "platform/seams/MessageBoxSeam.h"

namespace Velantoris {

// Shows the file's last error, if it has one, and returns true only when there was none.
bool App::AfficheFileError(const FolderItem &f)
{
    const qint32 code = f.LastErrorCode;
    if (code != FolderItem::NoError)
        TrouveFileErreur(f, code);
    return code == FolderItem::NoError;
}

// Works like the overload above, but alsoSuccess also counts as no error: it returns true and
// shows nothing.
bool App::AfficheFileError(const FolderItem &f, qint32 alsoSuccess)
{
    const qint32 code = f.LastErrorCode;
    if (code == FolderItem::NoError || code == alsoSuccess)
        return true;
    TrouveFileErreur(f, code);
    return false;
}

// Each known code puts the file's name above its own text; any other code gets the generic
// input/output text, the name, the unknown-error text and the code's number in brackets.
void App::TrouveFileErreur(const FolderItem &f, qint32 code)
{
    const QString eol = QStringLiteral("\n");
    QString message;
    switch (code) {
    case FolderItem::DestDoesNotExist: message = f.displayName() + eol + DivivBasic::StrDestDoesNotExistError; break;
    case FolderItem::FileNotFound: message = f.displayName() + eol + DivivBasic::StrFileNotFound; break;
    case FolderItem::AccessDenied: message = f.displayName() + eol + DivivBasic::StrAccessDenied; break;
    case FolderItem::NotEnoughMemory: message = f.displayName() + eol + DivivBasic::StrNotEnoughMemory; break;
    case FolderItem::FileInUse: message = f.displayName() + eol + DivivBasic::StrFileInUse; break;
    case FolderItem::InvalidName: message = f.displayName() + eol + DivivBasic::StrInvalidName; break;
    default:
        message = DivivBasic::StrIOError + f.displayName() + eol + DivivBasic::UnKnownError
                  + QStringLiteral(" (") + QString::number(code) + QStringLiteral(").");
        break;
    }
    MessageBoxSeam::MsgBox(message, MessageBoxSeam::IconCaution, DivivBasic::Warning + QStringLiteral(" !"));
}

} // namespace Velantoris
