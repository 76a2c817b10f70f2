#pragma once
// A canvas that paints its backdrop picture and reports the mouse entering, leaving and
// pressing it.
#include <QPixmap>
#include <QWidget>

#include <functional>

class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget *parent = nullptr);
    void SetBackdrop(const QPixmap *picture);
    // The picture is asked for when the canvas is first painted: a canvas that starts
    // hidden costs no decoding until it is shown.
    void SetBackdrop(std::function<const QPixmap *()> picture);

Q_SIGNALS:
    void MouseEnter();
    void MouseExit();
    void MouseDown(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPixmap m_backdrop;
    std::function<const QPixmap *()> m_pendingBackdrop;
};
