#pragma once
// The text style that the numeric entry controls' font setters take as one record.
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
    static constexpr char kVersion[] = "2.0.5";
    void CheckVersion();
};
