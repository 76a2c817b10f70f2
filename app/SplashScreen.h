#pragma once
// The splash window: a small frameless window centred on the screen, over the main window,
// with the product icon, a welcome text and a hint on a backdrop picture. It never takes the
// keyboard from the main window. It hides itself after three seconds or at the first click.
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

namespace Velantoris {
class SplashScreen;
}

// The single splash window, created hidden on first use.
Velantoris::SplashScreen *SplashScreen();

namespace Velantoris {

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    QLabel *STSplash() const { return m_STSplash; }
    QLabel *STInfos() const { return m_STInfos; }
    QTimer *TimerSplash() const { return m_TimerSplash; }
    QLabel *ImageWell1() const { return m_ImageWell1; }

    void TimerSplash_Action();
    bool Event_MouseDown(int x, int y);
    // Ends the splash: the timer stops, the window hides, the main window is visible.
    void CacheSplashScreen();

    void setVisible(bool visible) override;

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    SplashScreen();
    friend Velantoris::SplashScreen *::SplashScreen();

    QLabel *m_STSplash = nullptr;
    QLabel *m_STInfos = nullptr;
    QTimer *m_TimerSplash = nullptr;
    QLabel *m_ImageWell1 = nullptr;
};

// The part of a picture that fills a window of the given size once scaled: its full height
// with the sides cut, or its full width with the top and bottom cut, about its centre.
// Empty when either size is empty (no proportions to keep).
QRect BackdropCrop(const QSize &picture, const QSize &window);

} // namespace Velantoris
