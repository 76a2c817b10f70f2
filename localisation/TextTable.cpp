/*
 * Puts each row of a text table in place. ApplyTexts reads the current language once and TextIn
 * picks the row's column for it. TextTarget::set then sends the text, by kind, to a global string,
 * a menu item, a window title, a control's caption, a declared property or a function. Menu items
 * and windows are looked up at every use, so nothing found is kept between calls.
 */
#include "localisation/TextTable.h"

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "localisation/DivivBasic.h"
#include "platform/system/Exceptions.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QWidget>

namespace TextTable {

namespace {

// Found afresh at every use, like the menu accessors: an item inserted or removed since is seen.
QAction *menuItem(const char *name)
{
    Velantoris::App *app = notNil(::App(), "no application object");
    return notNil(app->MenuBar.data(), "no menu bar")->findItem(QString::fromLatin1(name));
}

void setCaption(QWidget *control, const QString &text, const char *name)
{
    // Check boxes and push buttons both pass as QAbstractButton; a widget of any other type, such
    // as a combo box, raises NilObjectException naming the control.
    if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(text);
    else if (auto *box = qobject_cast<QGroupBox *>(control))
        box->setTitle(text);
    else if (auto *field = qobject_cast<QLineEdit *>(control))
        field->setText(text);
    else
        throw NilObjectException(QStringLiteral("%1 has no caption").arg(QLatin1String(name)));
}

} // namespace

void TextTarget::set(const QString &text, QObject *owner) const
{
    switch (kind) {
    case Kind::Global:
        *global = text;
        break;
    case Kind::MenuItem:
        notNil(menuItem(name), name)->setText(text);
        break;
    case Kind::MenuItemIfAny:
        // Unlike MenuItem, a missing item is no error here: its text is simply dropped.
        if (QAction *item = menuItem(name))
            item->setText(text);
        break;
    case Kind::WindowTitle:
        notNil(window(), "no window")->setWindowTitle(text);
        break;
    case Kind::Caption: {
        QWidget *w = notNil(window(), "no window");
        // findChild searches all descendants of the window by object name, and the first match
        // takes the text.
        setCaption(notNil(w->findChild<QWidget *>(QString::fromLatin1(name)), name), text, name);
        break;
    }
    case Kind::Property:
        // A declared property only: a misspelt name must not pass as a new dynamic one.
        if (notNil(owner, "no owner")->metaObject()->indexOfProperty(name) < 0 || !owner->setProperty(name, text))
            throw NilObjectException(QStringLiteral("no property %1").arg(QLatin1String(name)));
        break;
    case Kind::Call:
        function(text);
        break;
    }
}

QString TextIn(const TextRow &row, qint32 langage)
{
    // A language outside 0 to 2 gets a null pointer, and a null column yields an empty QString; a
    // Call row whose french is null gives "" in language 1.
    const char *text = langage == 0 ? row.english : langage == 1 ? row.french : langage == 2 ? row.german : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

void ApplyTexts(std::span<const TextRow> rows, QObject *owner)
{
    const qint32 langage = DivivBasic::Langage;
    // An out-of-range language leaves every target untouched, and the language read once here
    // serves all rows of the table.
    if (langage < 0 || langage > 2)
        return;
    for (const TextRow &row : rows)
        row.target.set(TextIn(row, langage), owner);
}

} // namespace TextTable
