/*
 * Builds the update framework's dialogs: a progress window, a message window for information or
 * errors, and the alert that offers a newer version. Every constructor calls prepare for the
 * shared title, non-modality and deletion on close, and shows feed texts through labels with
 * plain, selectable text. The alert has a notes view only when the item gives a notes address. Its
 * caller then passes the fetched body to setReleaseNotes, which feeds the text in slices from a
 * zero-interval timer, or to setReleaseNotesUnavailable, which stops that feed and shows the
 * reason.
 */
#include "UpdateWindows.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace SparkleFramework {

namespace {

const char *const WindowTitle = "Software Update";

// What one turn of the event loop shows of the release notes: a few milliseconds of work.
constexpr qsizetype NotesSliceChars = 8 * 1024;
constexpr int NotesSliceLines = 400;

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text format keeps any markup in feed or application texts from being rendered as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel *headingLabel(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setObjectName(QStringLiteral("heading"));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

void prepare(QDialog *dialog, const QString &objectName)
{
    dialog->setObjectName(objectName);
    // Each window frees itself once closed, so a caller must not use its pointer after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QString::fromLatin1(WindowTitle));
    dialog->setModal(false);
}

QPushButton *addButton(QDialogButtonBox *box, const QString &text, QDialogButtonBox::ButtonRole role,
                       const char *name)
{
    QPushButton *button = box->addButton(text, role);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

ProgressWindow::ProgressWindow(const QString &objectName, const QString &heading)
{
    prepare(this, objectName);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(headingLabel(heading, this));
    m_bar = new QProgressBar(this);
    // A 0..0 range turns the bar into a busy indicator until setProgress receives a positive
    // total.
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    m_detail = plainLabel(QString(), this);
    m_detail->setObjectName(QStringLiteral("detail"));
    layout->addWidget(m_detail);
    auto *buttons = new QDialogButtonBox(this);
    addButton(buttons, QStringLiteral("Cancel"), QDialogButtonBox::RejectRole, "cancel");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

void ProgressWindow::setProgress(qint64 received, qint64 total)
{
    const QLocale locale;
    if (total > 0) {
        // Per mille keeps the bar's int range whatever the file's size.
        m_bar->setRange(0, 1000);
        // Example: 300 of 1200 bytes gives 300 * 1000 / 1200 = 250, a quarter of the bar; if more
        // than the total arrives, min caps the value at 1000.
        m_bar->setValue(int(std::min<qint64>(1000, received * 1000 / total)));
        m_detail->setText(QStringLiteral("%1 of %2")
                              .arg(locale.formattedDataSize(received), locale.formattedDataSize(total)));
    } else {
        // With no known total (zero or negative), only the received size is shown and the bar
        // keeps the range it already had.
        m_detail->setText(locale.formattedDataSize(received));
    }
}

void ProgressWindow::showStep(const QString &detail)
{
    // Returns to the busy indicator even after a measured download, because this step has no
    // measure of its own.
    m_bar->setRange(0, 0);
    m_detail->setText(detail);
}

MessageWindow::MessageWindow(const QString &objectName, Kind kind, const QString &heading,
                             const QString &message)
{
    prepare(this, objectName);
    auto *layout = new QHBoxLayout(this);
    auto *icon = new QLabel(this);
    const QStyle::StandardPixmap pixmap =
        kind == Error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation;
    icon->setPixmap(style()->standardIcon(pixmap).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    auto *column = new QVBoxLayout;
    column->addWidget(headingLabel(heading, this));
    QLabel *text = plainLabel(message, this);
    text->setObjectName(QStringLiteral("message"));
    column->addWidget(text);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = addButton(buttons, QStringLiteral("OK"), QDialogButtonBox::AcceptRole, "ok");
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    column->addWidget(buttons);
    layout->addLayout(column, 1);
    setMinimumWidth(420);
}

UpdateAlert::UpdateAlert(const QString &applicationName, const QString &installedVersion,
                         const UpdaterPlugin::AppcastItem &item)
{
    prepare(this, QStringLiteral("updateAlertWindow"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        headingLabel(QStringLiteral("A new version of %1 is available!").arg(applicationName), this));
    QLabel *versions = plainLabel(
        QStringLiteral("%1 %2 is now available (you have %3). Would you like to download it now?")
            .arg(applicationName, item.displayVersionString, installedVersion),
        this);
    versions->setObjectName(QStringLiteral("versions"));
    layout->addWidget(versions);
    // Without a notes address m_notes stays null, and both release-notes setters return at once.
    if (!item.releaseNotesURL.isEmpty()) {
        layout->addWidget(headingLabel(QStringLiteral("Release notes:"), this));
        // A plain text view lays out only what is on screen, however long the notes.
        m_notes = new QPlainTextEdit(this);
        m_notes->setObjectName(QStringLiteral("releaseNotes"));
        m_notes->setReadOnly(true);
        m_notes->setUndoRedoEnabled(false);
        m_notes->setPlainText(QStringLiteral("Loading the release notes…"));
        // A zero interval fires on each turn of the event loop, so showMoreNotes adds one slice
        // per turn and input is handled in between.
        m_notesTimer.setInterval(0);
        connect(&m_notesTimer, &QTimer::timeout, this, &UpdateAlert::showMoreNotes);
        layout->addWidget(m_notes, 1);
        resize(560, 420);
    }
    auto *buttons = new QDialogButtonBox(this);
    addButton(buttons, QStringLiteral("Later"), QDialogButtonBox::RejectRole, "later");
    QPushButton *install = addButton(buttons, QStringLiteral("Install"), QDialogButtonBox::AcceptRole, "install");
    install->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // installRequested is emitted before accept closes the dialog, so receivers get it while the
    // window still exists.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        emit installRequested();
        accept();
    });
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

void UpdateAlert::setReleaseNotes(const QByteArray &body, bool html)
{
    if (!m_notes)
        return;
    // Clearing the view and replacing the reader lets a later call start over, dropping any notes
    // still being fed.
    m_notes->clear();
    m_pendingNotes = std::make_unique<ReleaseNotesText>(QString::fromUtf8(body), html);
    // The first slice is shown at once, and the timer starts only if text remains after it.
    showMoreNotes();
    if (m_pendingNotes)
        m_notesTimer.start();
}

void UpdateAlert::showMoreNotes()
{
    if (!m_pendingNotes)
        return;
    // Each slice is bounded by both a character count and a line count, so that very long lines
    // and very many short lines both cost little per turn.
    const QString slice = m_pendingNotes->read(NotesSliceChars, NotesSliceLines);
    if (!slice.isEmpty()) {
        // A cursor at the document end appends the slice to what is already shown instead of
        // replacing it.
        QTextCursor end(m_notes->document());
        end.movePosition(QTextCursor::End);
        end.insertText(slice);
    }
    // At the end the timer stops and the reader is freed, so any further timeout returns at the
    // first check.
    if (m_pendingNotes->atEnd()) {
        m_notesTimer.stop();
        m_pendingNotes.reset();
    }
}

void UpdateAlert::setReleaseNotesUnavailable(const QString &reason)
{
    if (!m_notes)
        return;
    // The feed stops before the message is set, so no pending slice can be appended after it.
    m_notesTimer.stop();
    m_pendingNotes.reset();
    m_notes->setPlainText(QStringLiteral("The release notes could not be loaded. %1").arg(reason));
}

} // namespace SparkleFramework
