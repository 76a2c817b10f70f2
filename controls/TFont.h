#pragma once
// The text style that the numeric entry controls' font setters take as one record. The
// application styles no control through a record: only the tests make one.
#include <QColor>
#include <QString>
#include <QtGlobal>

class TFont {
public:
    virtual ~TFont() = default;

    // Sets the record to the controls' plain style: "System", default size, black.
    virtual void Init();

    QString Name;
    qint32 Size = 0; // points; 0 lets a control use its default size
    bool Bold = false;
    bool Italic = false;
    bool UnderLine = false;
    QColor Colour = QColor(0, 0, 0);

private:
    // A note box when this class is older than its family; nothing runs it but the tests.
    void CheckVersion();
    friend class FamilyVersionTest;

    static constexpr char kVersion[] = "2.0.5";
};
