#pragma once
// The one shape of the interface texts: a table of rows, each naming where its text goes and
// giving that text in English, French and German. A language routine hands its table to
// ApplyTexts, which sets the rows one after the other in the table's order.
//
// To add a text, add a row to its routine's table (localisation/LanguageTexts.cpp) at its
// place in the order, with one of the targets below:
//     {Global(DivivBasic::StrNew), "New", "Nouveau", "Neu"},           // a global QString
//     {MenuItem("MenuNew"), "New", "Nouveau", "Neu"},                   // a menu item's caption
//     {WindowTitle<::PrefsDlg>(), "Preferences", "Préférences", "Einstellungen"},
//     {Caption<::PrefsDlg>("PBApply"), "Apply", "Appliquer", "Anwenden"}, // a control, by name
//     {Call(setSomething), "x", "y", "z"},                              // anything else
// A text that is the same in every language is a named constant of LanguageTexts.h, not a row.
#include <QString>
#include <QtGlobal>

#include <span>

class QObject;
class QWidget;

namespace TextTable {

struct TextTarget {
    enum class Kind { Global, MenuItem, MenuItemIfAny, WindowTitle, Caption, Property, Call };
    using Window = QWidget *(*)();
    using Function = void (*)(const QString &text);

    Kind kind = Kind::Call;
    QString *global = nullptr;  // Global
    const char *name = nullptr; // the menu item, control or property
    Window window = nullptr;    // WindowTitle, Caption
    Function function = nullptr;

    // Puts the text in place; owner is the object a Property row belongs to. A menu item,
    // window or control that cannot be found raises NilObjectException.
    void set(const QString &text, QObject *owner) const;
};

// One text in the three interface languages (UTF-8). A Call row may carry no text: it is a
// step of the order, run with an empty text.
struct TextRow {
    TextTarget target;
    const char *english = nullptr;
    const char *french = nullptr;
    const char *german = nullptr;
};

constexpr TextTarget Global(QString &global)
{
    return {TextTarget::Kind::Global, &global};
}

// The caption of the menu-bar item of that name; raises NilObjectException when there is none.
constexpr TextTarget MenuItem(const char *name)
{
    return {TextTarget::Kind::MenuItem, nullptr, name};
}

// The same, skipped when the menu bar holds no such item.
constexpr TextTarget MenuItemIfAny(const char *name)
{
    return {TextTarget::Kind::MenuItemIfAny, nullptr, name};
}

// The title of the window that Accessor returns (creating it, hidden, on first use).
template <auto Accessor>
constexpr TextTarget WindowTitle()
{
    return {TextTarget::Kind::WindowTitle, nullptr, nullptr, []() -> QWidget * { return Accessor(); }};
}

// The caption of the control of that object name in the window that Accessor returns: the
// text of a label, button, check box or line edit, the title of a group box.
template <auto Accessor>
constexpr TextTarget Caption(const char *control)
{
    return {TextTarget::Kind::Caption, nullptr, control, []() -> QWidget * { return Accessor(); }};
}

// The Qt property of that name of the object the table is applied to (ApplyTexts' owner).
constexpr TextTarget Property(const char *name)
{
    return {TextTarget::Kind::Property, nullptr, name};
}

constexpr TextTarget Call(TextTarget::Function function)
{
    return {TextTarget::Kind::Call, nullptr, nullptr, nullptr, function};
}

// The row's text in a language: 0 English, 1 French, 2 German; empty for a row without text.
QString TextIn(const TextRow &row, qint32 langage);

// Sets every row, in order, to its text in DivivBasic::Langage; for any other language it
// sets nothing. A row that fails raises its exception there: the rows after it keep their
// texts.
void ApplyTexts(std::span<const TextRow> rows, QObject *owner = nullptr);

} // namespace TextTable
